// The demo's application session in browser mode: answers the page's calls,
// forwards the app theme as an event, opens a second window, and saves a
// screenshot of the display once the first answer is on screen.
#pragma once

#include <functional>
#include <string>

namespace demo {

struct WireIo {
    std::function<void(const std::string&)> send;
    // The next line within `ms`, false on silence or a closed pipe.
    std::function<bool(std::string&, unsigned long ms)> read;
    std::function<void(const std::string&, const std::string&)> say;
};

struct AppOptions {
    std::string theme;         // "dark" or "light", from the start-up report
    std::wstring screenshot;   // PNG path; empty for none
    bool keep_running = false; // serve until the launcher goes away
};

// True when the page answered a round trip and the screenshot (if asked for) was saved.
bool run_app_session(WireIo& io, const AppOptions& options);

// Saves the whole screen as a PNG file.
bool save_screenshot(const std::wstring& path);

} // namespace demo
