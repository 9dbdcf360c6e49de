/*
 * Writes and reads the byte layout of a dropped-file list: a 20-byte header, the names with their
 * terminators, and an empty name as the end. Writing goes through the little-endian helpers;
 * reading first checks the header and then returns views into the caller's bytes, which must
 * outlive them. wide_name turns one such view into a string, and paths_json reports finished
 * paths.
 */
#include "services/kit/drop_files.h"

#include <algorithm>

#include "common/json_text.h"

namespace zelkor::shell_data {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    // The low byte goes first: 0x1234 is stored as 34 12.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::vector<std::uint8_t> drop_files_block(const std::vector<std::wstring>& utf16_paths) {
    std::vector<std::uint8_t> block;
    put_u32(block, 20); // where the names start
    put_u32(block, 0);  // drop point x
    put_u32(block, 0);  // drop point y
    put_u32(block, 0);  // the point is in the client area
    put_u32(block, 1);  // the names are UTF-16
    for (const std::wstring& path : utf16_paths) {
        for (wchar_t unit : path)
            put_u16(block, static_cast<std::uint16_t>(unit));
        put_u16(block, 0);
    }
    // For the single path C:\a the block is 20 + 5 * 2 + 2 = 32 bytes. With no paths this 0 alone
    // follows the header, which reads back as an empty list.
    put_u16(block, 0);
    return block;
}

namespace {

constexpr std::size_t kDropFilesHeader = 20;

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Runs from the highest byte down, so 14 00 00 00 gives 20. The caller must have checked that
    // four bytes exist at this position.
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

} // namespace

DropFileNames drop_file_names(std::string_view block) {
    DropFileNames found;
    if (block.size() < kDropFilesHeader) return found;
    const std::uint32_t start = u32_at(block, 0);
    if (start < kDropFilesHeader || start > block.size()) return found;
    found.wide = u32_at(block, 16) != 0;
    const std::size_t unit = found.wide ? 2 : 1;
    std::size_t name = start;
    // With wide names a and b starting at 20, the terminators at 22 and 26 yield the two names,
    // and the 0 at 28 equals the start of the next name and ends the list. Stepping by whole units
    // keeps a zero high byte from passing for a terminator.
    for (std::size_t at = start; at + unit <= block.size(); at += unit) {
        const bool terminator = block[at] == 0 && (unit == 1 || block[at + 1] == 0);
        if (!terminator) continue;
        if (at == name) break; // the empty name ends the list
        found.names.push_back(block.substr(name, at - name));
        name = at + unit;
    }
    return found;
}

std::wstring wide_name(std::string_view name_bytes, std::size_t max_units) {
    const std::size_t units = std::min(name_bytes.size() / 2, max_units);
    std::wstring name(units, L'\0');
    for (std::size_t i = 0; i < units; ++i)
        name[i] = static_cast<wchar_t>(static_cast<std::uint8_t>(name_bytes[2 * i]) |
                                       static_cast<std::uint8_t>(name_bytes[2 * i + 1]) << 8);
    return name;
}

std::string paths_json(const std::vector<std::string>& utf8_paths) {
    std::string json = "[";
    for (std::size_t i = 0; i < utf8_paths.size(); ++i) {
        if (i) json += ",";
        json += json_string(utf8_paths[i]);
    }
    return json + "]";
}

} // namespace zelkor::shell_data
