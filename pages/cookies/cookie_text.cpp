#include "pages/cookies/cookie_text.h"

#include <cmath>

#include "common/json_text.h"
#include "common/text_scan.h"
#include "wire/wire_text.h"

namespace zelkor::cookies {

CookiesOp CookiesRequest::op() const {
    if (op_text == "get") return CookiesOp::get;
    if (op_text == "set") return CookiesOp::set;
    if (op_text == "delete") return CookiesOp::remove;
    return CookiesOp::unknown;
}

const std::string& CookiesRequest::field(std::size_t index) const {
    static const std::string kEmpty;
    if (index == 0) return op_text;
    return index - 1 < args.size() ? args[index - 1] : kEmpty;
}

CookiesRequest parse_cookies_request(std::string_view fields) {
    std::vector<std::string> parts = wire::split_tabs(fields);
    CookiesRequest request;
    if (parts.empty()) return request;
    request.op_text = std::move(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i)
        request.args.push_back(wire::wire_unescape(parts[i]));
    return request;
}

SetRequest set_request_of(const CookiesRequest& r) {
    SetRequest set;
    set.name = r.field(1);
    set.value = r.field(2);
    set.domain = r.field(3);
    set.path = r.field(4);
    // The runtime counts milliseconds; the cookie manager takes seconds.
    if (!r.field(5).empty()) set.expires_seconds = text_atof(r.field(5)) / 1000;
    set.secure = r.field(6) == "1";
    set.http_only = r.field(7) == "1";
    const std::string& same_site = r.field(8);
    if (same_site == "lax") set.same_site = SameSite::lax;
    if (same_site == "strict") set.same_site = SameSite::strict;
    if (same_site == "none") set.same_site = SameSite::none;
    return set;
}

std::optional<long long> expires_ms(const CookieFacts& cookie) {
    if (cookie.session || !(cookie.expires >= 0)) return std::nullopt;
    const double ms = std::trunc(cookie.expires * 1000);
    // 2^63: the first count a long long cannot hold.
    if (!(ms < 9223372036854775808.0)) return std::nullopt;
    return static_cast<long long>(ms);
}

std::string_view same_site_text(int kind) {
    switch (kind) {
    case static_cast<int>(SameSite::lax):
        return "lax";
    case static_cast<int>(SameSite::strict):
        return "strict";
    default:
        return "none";
    }
}

std::string cookie_json(const CookieFacts& c) {
    const auto ms = expires_ms(c);
    std::string out = "{\"name\":" + json_string(c.name);
    out += ",\"value\":" + json_string(c.value);
    out += ",\"domain\":" + json_string(c.domain);
    out += ",\"path\":" + json_string(c.path);
    out += ",\"expires\":" + (ms ? std::to_string(*ms) : std::string("null"));
    out += std::string(",\"secure\":") + (c.secure ? "true" : "false");
    out += std::string(",\"httpOnly\":") + (c.http_only ? "true" : "false");
    out += ",\"sameSite\":" + json_string(same_site_text(c.same_site));
    return out + "}";
}

std::string cookies_reply(const std::vector<CookieFacts>& cookies) {
    std::string out = "{\"ok\":true,\"cookies\":[";
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        if (i) out += ",";
        out += cookie_json(cookies[i]);
    }
    return out + "]}";
}

bool DeleteRequest::matches(const CookieFacts& c) const {
    return c.texts_read && c.name == name && c.domain == domain && c.path == path;
}

DeleteRequest delete_request_of(const CookiesRequest& r) {
    return {r.field(1), r.field(2), r.field(3)};
}

std::string removed_reply(std::size_t removed) {
    return "{\"ok\":true,\"removed\":" + std::to_string(removed) + "}";
}

} // namespace zelkor::cookies
