// The URL the main window navigates to for a target that is a file path.
#pragma once

#include <string>
#include <string_view>

namespace zelkor {

// An http:// or https:// address (the schemes as WebView2 reports them, lower case).
bool is_web_url(std::string_view url);

// An http:// or https:// target; anything else is a file path.
bool is_url_target(std::string_view target);

// "C:\My App\index.html" -> "file:///C:/My%20App/index.html": backslashes become
// slashes, one leading slash is dropped, and every byte outside the URL-safe set
// is percent-encoded (upper-case hex).
std::string file_url_of_path(std::string_view path);

// The target itself when it is an http(s) URL, else its file URL.
std::string navigation_url(std::string_view target);

} // namespace zelkor
