// The application's identity as the shell sees it: the app user model id made
// from the application title, the Start-menu shortcut's name, the values a
// window carries, and whether an existing shortcut still says what it should.
// Plain code: UTF-16 code units in std::wstring, as the platform side hands
// them over. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkor::app_identity {

// "zelkor." and the title's ASCII letters, digits, '-', '.' and '_' (every other
// byte is dropped), or "zelkor.app" when none is left.
std::wstring app_id(std::string_view app_title);

// The app id without its "zelkor." lead.
std::wstring shortcut_name(std::string_view app_title);

// What a browser window carries so that the taskbar groups, pins and
// relaunches it as the app.
struct WindowIdentity {
    std::wstring app_id;
    std::wstring relaunch_command; // the app executable in double quotes
    std::wstring display_name;     // the application title
    std::wstring icon_resource;    // the app executable and ",0"
};
WindowIdentity window_identity(std::string_view app_title, std::wstring_view app_exe);

// An existing shortcut is left alone when its raw target path equals the
// target ignoring (ASCII) case and it carries exactly the app id; a missing id
// (the shell stores none, or not as text) never matches.
bool shortcut_up_to_date(std::wstring_view raw_path, std::optional<std::wstring_view> stored_id,
                         std::wstring_view target, std::wstring_view app_id);

} // namespace zelkor::app_identity
