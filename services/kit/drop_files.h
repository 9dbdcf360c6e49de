// The CF_HDROP block, as the clipboard and drag and drop both write it and
// read it back from other programs, the little-endian fields the shell's
// blocks are made of, and the JSON of a path list, as both report one. Plain
// code; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::shell_data {

// Appends the value as little-endian bytes, as DROPFILES and the bitmap
// headers lay out their fields.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);

// A 20-byte DROPFILES (wide names) and each path as UTF-16 code units with its
// 0, then one more 0.
std::vector<std::uint8_t> drop_files_block(const std::vector<std::wstring>& utf16_paths);

// The names a DROPFILES block holds, as they lie in it: each name's bytes
// without its terminator, UTF-16LE when `wide`, else in the ANSI code page.
struct DropFileNames {
    bool wide = false;
    std::vector<std::string_view> names;
};

// The block comes from another program: every read stays inside `block`.
// Nothing when it is shorter than its 20-byte header or its names start
// outside it (or inside the header); the list ends at its empty name, and a
// name the block ends in before its terminator is left out. One pass.
DropFileNames drop_file_names(std::string_view block);

// The first `max_units` UTF-16 code units of a wide name's bytes (an odd last
// byte is no unit).
std::wstring wide_name(std::string_view name_bytes, std::size_t max_units);

// The JSON array of the paths, each quoted.
std::string paths_json(const std::vector<std::string>& utf8_paths);

} // namespace zelkor::shell_data
