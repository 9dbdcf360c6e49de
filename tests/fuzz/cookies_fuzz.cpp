// Fuzz target for the COOKIES fields and the permission rules: whatever the
// runtime sends, the request is cut without crashing, a reply built from its
// texts is one line of JSON-quoted text, and an origin is already canonical.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pages/cookies/cookie_text.h"
#include "pages/permissions/permission_rules.h"
#include "wire/wire_text.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cookies::CookiesRequest request = cookies::parse_cookies_request(text);
    const cookies::SetRequest set = cookies::set_request_of(request);
    cookies::CookieFacts facts;
    facts.name = set.name;
    facts.value = set.value;
    facts.domain = set.domain;
    facts.path = set.path;
    facts.session = !set.expires_seconds;
    facts.expires = set.expires_seconds.value_or(-1);
    facts.same_site = set.same_site ? static_cast<int>(*set.same_site) : size % 5;
    const std::string reply = cookies::cookies_reply({facts});
    if (wire::has_line_break(reply)) __builtin_trap();
    const cookies::DeleteRequest self{facts.name, facts.domain, facts.path};
    if (!self.matches(facts)) __builtin_trap();

    if (const auto origin = permissions::url_origin(text)) {
        if (permissions::url_origin(*origin) != origin) __builtin_trap();
        if (!permissions::is_start_page_origin(*origin, text) && !origin->starts_with("file://"))
            __builtin_trap();
    }
    (void)permissions::permission_reply(text);
    return 0;
}
