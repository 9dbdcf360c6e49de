#include "services/kit/drop_files.h"

#include "common/json_text.h"

namespace zelkor::shell_data {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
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
    put_u16(block, 0);
    return block;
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
