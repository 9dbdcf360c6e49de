// The CF_HDROP block, as the clipboard and drag and drop both write it, the
// little-endian fields the shell's blocks are made of, and the JSON of a path
// list, as both report one. Plain code; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkor::shell_data {

// Appends the value as little-endian bytes, as DROPFILES and the bitmap
// headers lay out their fields.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);

// A 20-byte DROPFILES (wide names) and each path as UTF-16 code units with its
// 0, then one more 0.
std::vector<std::uint8_t> drop_files_block(const std::vector<std::wstring>& utf16_paths);

// The JSON array of the paths, each quoted.
std::string paths_json(const std::vector<std::string>& utf8_paths);

} // namespace zelkor::shell_data
