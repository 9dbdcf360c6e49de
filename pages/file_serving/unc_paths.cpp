#include "pages/file_serving/unc_paths.h"

#include <algorithm>

namespace zelkor::file_serving {
namespace {

constexpr std::string_view kScheme = "file://";

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

} // namespace

std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || text.size() - i < 3) {
            out += text[i];
            continue;
        }
        int value = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            const int digit = hex_digit(text[i + k]);
            if (digit < 0) break;
            value = value * 16 + digit;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

bool is_share_path(std::string_view path) {
    if (!path.starts_with("\\\\")) return false;
    const std::string_view rest = path.substr(2);
    const std::size_t server_end = rest.find('\\');
    if (server_end == std::string_view::npos || server_end == 0) return false;
    const std::string_view server = rest.substr(0, server_end);
    if (!std::all_of(server.begin(), server.end(), is_host_char)) return false;
    if (server.find_first_not_of('.') == std::string_view::npos) return false;
    const std::string_view after_server = rest.substr(server_end + 1);
    const std::string_view share = after_server.substr(0, after_server.find('\\'));
    if (share.empty()) return false;
    // Windows drops trailing dots and spaces from a name: "c$." is "c$", "..." is no name.
    const std::size_t last = share.find_last_not_of(". ");
    return last != std::string_view::npos && share[last] != '$';
}

std::optional<std::string> unc_path_of(std::string_view uri) {
    if (!uri.starts_with(kScheme) || uri.size() < kScheme.size() + 1 || uri[kScheme.size()] == '/')
        return std::nullopt;
    std::string path = "\\\\" + percent_decoded(uri.substr(kScheme.size()));
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.find('\0') != std::string::npos || !is_share_path(path)) return std::nullopt;
    return path;
}

} // namespace zelkor::file_serving
