// Which file URLs the launcher answers itself, and the share path each names.
// Plain code; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkor::file_serving {

// Every "%" followed by at least two more characters becomes the byte those
// two give as hex digits (read up to the first non-digit, 0 when none); a "%"
// near the end stays as it is.
std::string percent_decoded(std::string_view text);

// "\\server\share\..." whose server is a host name (letters, digits, "-", "_"
// and dots, not only dots) and whose share is not empty. Device and
// drive-letter forms ("\\?\C:\...", "\\.\pipe\...") are not shares, nor are
// administrative and hidden shares, whose name ends in "$" ("c$", "ADMIN$").
bool is_share_path(std::string_view path);

// file://nas/music/a%20b.mp3 -> \\nas\music\a b.mp3 (UTF-8): the URL after
// "file://" decoded, "/" turned into "\", with "\\" in front; query and
// fragment stay part of the name. Nothing for a URL without a host
// ("file:///C:/..."), for one whose path is not a share, or whose decoding
// holds a NUL byte (a Windows path would end there, naming another file).
std::optional<std::string> unc_path_of(std::string_view uri);

} // namespace zelkor::file_serving
