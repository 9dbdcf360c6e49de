// The COOKIES command's plain side: cutting its fields into a request, the
// set request's property choices, the delete match, and the reply texts.
// Standard C++ only; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::cookies {

inline constexpr std::string_view kNoWebview = "{\"ok\":false,\"error\":\"no webview\"}";
inline constexpr std::string_view kBadOp = "{\"ok\":false,\"error\":\"bad cookies op\"}";
inline constexpr std::string_view kGetFailed = "{\"ok\":false,\"error\":\"GetCookies failed\"}";
inline constexpr std::string_view kInvalidCookie = "{\"ok\":false,\"error\":\"invalid cookie\"}";
inline constexpr std::string_view kOk = "{\"ok\":true}";

enum class CookiesOp { get, set, remove, unknown };

// The fields after the reply id: the operation as sent, every later field
// unescaped. `field(i)` counts the operation as 0; missing fields are empty.
struct CookiesRequest {
    std::string op_text;
    std::vector<std::string> args;

    CookiesOp op() const;
    const std::string& field(std::size_t index) const;
};

CookiesRequest parse_cookies_request(std::string_view fields);

// The cookie manager's same-site kinds, numbered as WebView2 numbers them.
enum class SameSite { none = 0, lax = 1, strict = 2 };

// What "set" asks for: the four texts CreateCookie takes, then the
// properties put on the new cookie. Unset optionals leave WebView2's default.
struct SetRequest {
    std::string name, value, domain, path;
    std::optional<double> expires_seconds; // none: a session cookie
    bool secure = false;
    bool http_only = false;
    std::optional<SameSite> same_site;
};

SetRequest set_request_of(const CookiesRequest& request);

// What a cookie of the manager said about itself.
struct CookieFacts {
    std::string name, value, domain, path;
    bool texts_read = true; // false when one of the texts could not be read
    bool session = true;
    double expires = -1;
    bool secure = false;
    bool http_only = false;
    int same_site = 0; // the raw kind; anything unknown reads as "none"
};

// Milliseconds since the epoch, truncated; none for a session cookie, a
// negative time, or one no 64-bit count of milliseconds can hold.
std::optional<long long> expires_ms(const CookieFacts& cookie);
std::string_view same_site_text(int kind);
// One cookie object, members in their fixed order, no spaces.
std::string cookie_json(const CookieFacts& cookie);
std::string cookies_reply(const std::vector<CookieFacts>& cookies);

// "delete": name, domain and path must each equal the cookie's byte for byte.
struct DeleteRequest {
    std::string name, domain, path;
    bool matches(const CookieFacts& cookie) const;
};

DeleteRequest delete_request_of(const CookiesRequest& request);
std::string removed_reply(std::size_t removed);

} // namespace zelkor::cookies
