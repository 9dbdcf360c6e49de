#include "pages/permissions/permission_rules.h"

#include <algorithm>
#include <array>

namespace zelkor::permissions {
namespace {

constexpr std::array<std::string_view, 5> kGranted = {"accessibility", "screen", "notifications",
                                                      "microphone", "camera"};

char lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string lower_text(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool starts_with_file_scheme(std::string_view url) {
    return url.size() >= 7 && lower_text(url.substr(0, 7)) == "file://";
}

// A letter, then letters, digits, "+", "-" or ".".
bool valid_scheme(std::string_view scheme) {
    auto letter = [](char ch) { return ch >= 'a' && ch <= 'z'; };
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (scheme.empty() || !letter(scheme.front())) return false;
    return std::all_of(scheme.begin(), scheme.end(), [&](char ch) {
        return letter(ch) || digit(ch) || ch == '+' || ch == '-' || ch == '.';
    });
}

std::string_view without_query_or_fragment(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

} // namespace

bool is_granted_permission(std::string_view name) {
    return std::find(kGranted.begin(), kGranted.end(), name) != kGranted.end();
}

std::string_view permission_reply(std::string_view name) {
    return is_granted_permission(name) ? "{\"status\":\"granted\"}"
                                       : "{\"status\":\"unsupported\"}";
}

std::optional<std::string> url_origin(std::string_view url) {
    const std::size_t marker = url.find("://");
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    const std::string scheme = lower_text(url.substr(0, marker));
    std::string_view authority = url.substr(marker + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    // A colon inside IPv6 brackets is not a port separator.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || bracket < colon)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // Malformed pieces give no origin, so such a page is never taken for the start page.
    const bool bracketed = host.starts_with('[') && host.ends_with(']');
    if (host.empty() || !valid_scheme(scheme) ||
        (!bracketed && host.find_first_of(":[]") != host.npos) ||
        port.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port = {};
    std::string origin = scheme + "://" + lower_text(host);
    if (!port.empty()) origin += ":" + std::string(port);
    return origin;
}

bool is_start_page_origin(std::string_view start_url, std::string_view request_uri) {
    if (starts_with_file_scheme(start_url)) {
        return starts_with_file_scheme(request_uri) &&
               lower_text(without_query_or_fragment(start_url)) ==
                   lower_text(without_query_or_fragment(request_uri));
    }
    const auto start = url_origin(start_url);
    const auto request = url_origin(request_uri);
    return start && request && *start == *request;
}

} // namespace zelkor::permissions
