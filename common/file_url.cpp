/*
 * Turns a navigation target into a URL: web addresses pass through unchanged, anything else is
 * rewritten byte by byte as a file URL.
 */
#include "common/file_url.h"

namespace zelkor {

bool is_web_url(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

bool is_url_target(std::string_view target) {
    return is_web_url(target);
}

std::string file_url_of_path(std::string_view path) {
    std::string slashed(path);
    for (char& ch : slashed)
        if (ch == '\\') ch = '/';
    std::string_view rest = slashed;
    if (rest.starts_with('/')) rest.remove_prefix(1);

    // The percent sign, # and ? are not kept: a file named a%20b becomes a%2520b, so decoding
    // gives back the real name.
    static constexpr std::string_view kKept = "/:-._~!$&'()*+,;=@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file:///";
    for (char ch : rest) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9');
        if (alnum || kKept.find(ch) != std::string_view::npos) {
            url.push_back(ch);
        } else {
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0xF]);
        }
    }
    return url;
}

std::string navigation_url(std::string_view target) {
    return is_url_target(target) ? std::string(target) : file_url_of_path(target);
}

} // namespace zelkor
