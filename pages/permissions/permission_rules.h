// Plain rules of the permissions area: which operating-system permission
// names count as granted here, and which pages may read the clipboard without
// a prompt. Standard C++ only; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkor::permissions {

// No permission needs a prompt on this platform: the names other platforms
// gate are reported granted, every other name unsupported. Names are exact.
bool is_granted_permission(std::string_view name);
// The JSON a PERMCHK or PERMREQ for `name` is answered with.
std::string_view permission_reply(std::string_view name);

// scheme://host[:port] of an absolute hierarchical URL, scheme and host in
// lower case, without user info or the scheme's default port; none for a
// URL without "://" or without a host.
std::optional<std::string> url_origin(std::string_view url);

// Whether a page at `request_uri` is the app's own start page's: for a file
// start page the same file (a file URL has no origin of its own to share;
// query and fragment aside, letters in any case, as Windows names files), for
// a web start page the same origin.
bool is_start_page_origin(std::string_view start_url, std::string_view request_uri);

} // namespace zelkor::permissions
