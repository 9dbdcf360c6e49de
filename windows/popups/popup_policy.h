// The popup policy: how a page's request for a new window is sized, put to the
// runtime as a POPUPQ question, answered by POPUPR or by the 400 ms silence,
// and what the answer finally does. Plain code; the platform side feeds it the
// requests, timers and answers and carries out its effects. One instance per
// process, touched on the UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/file_url.h"
#include "windows/screens.h"
#include "windows/window_geometry.h"

namespace zelkor::popups {

inline constexpr unsigned kAnswerWaitMs = 400;
// The popup id of a question without a popup window.
inline constexpr std::string_view kNoWindow = "-";
// The one policy that builds popup windows.
inline constexpr std::string_view kWindowPolicy = "window";

enum class PopupAction { window, external, deny };
std::string_view action_text(PopupAction action);

// The window features a page asked for, as the runtime reports them.
struct RequestedFeatures {
    bool has_position = false;
    bool has_size = false;
    std::uint32_t left = 0; // logical pixels
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

inline constexpr windows::Size kDefaultPopupSize{900, 600};
inline constexpr int kMinPopupWidth = 120;
inline constexpr int kMinPopupHeight = 90;

// The page box in logical pixels: a size below the minimum, or none, gives the
// default in that dimension.
windows::Size popup_size(const RequestedFeatures& features);

// The window size for a client size, given the frame's own size (what the
// frame adds to an empty client area); saturates, so a huge page box cannot
// wrap to a small window.
windows::Size popup_outer_size(windows::Size client, windows::Size frame);

// Scale, pixel position and client size of a popup window. Without a position
// the system places it and the main window's scale counts; with one, the
// screen the point lies on gives both.
struct PopupPlacement {
    double scale = 1.0;
    std::optional<windows::Point> position; // pixels
    windows::Size client;                   // pixels
};
PopupPlacement popup_placement(const RequestedFeatures& features, double main_scale,
                               std::span<const windows::Screen> screens);

// "POPUPQ <query> <popup>\t<opener>\t<url>\t<policy>", fields as they are.
std::string popupq_line(std::string_view query_id, std::string_view popup_id,
                        std::string_view opener, std::string_view url, std::string_view policy);
// "POPUP {"window":<id or null>,"url":<url>,"action":"<action>"}".
std::string popup_line(std::optional<std::string_view> popup_id, std::string_view url,
                       PopupAction action);

// What a decision comes to. Without a window: the decision when it is
// "external" or "deny", else the policy when that is, else external. With a
// window: the decision when it is "external" or "deny", else window.
PopupAction final_action(std::string_view decision, std::string_view policy, bool has_window);

using TimerId = std::uintptr_t;

// The platform side of the queries.
class PopupEffects {
  public:
    virtual ~PopupEffects() = default;
    // A one-shot timer; 0 when none could be started.
    virtual TimerId start_timer(unsigned ms) = 0;
    virtual void kill_timer(TimerId id) = 0;
    virtual void send(const std::string& line) = 0;
    virtual void open_external(const std::string& url) = 0;
    // Shows and foregrounds the popup window, when it still exists.
    virtual void show_window(const std::string& popup_id) = 0;
    // Asks the popup window to close, when it still exists.
    virtual void close_window(const std::string& popup_id) = 0;
};

class PopupQueries {
  public:
    explicit PopupQueries(PopupEffects& effects) : fx_(effects) {}

    // Puts a request to the runtime (popup id kNoWindow without a window) and
    // waits for its answer; returns the query id. Without a timer no answer
    // could be waited for: the policy decides at once, nothing is asked, and
    // the id is empty.
    std::string ask(const std::string& popup_id, std::string_view opener, const std::string& url,
                    const std::string& policy);
    // A request that got no window and no question: it goes to the default
    // browser (when it is a web URL) and is reported at once.
    void decide_now(const std::string& url);
    // The popup window's browser never came or never took the request: a
    // question still open for it is decided "external" now (the window
    // closes, a web URL goes to the browser); a popup already shown is closed
    // and reported again as "external" the same way.
    void browser_failed(const std::string& popup_id);
    // The popup window is gone (its page, the user or WINCLOSE closed it): a
    // question still open for it is decided "deny" at once, as nothing can be
    // shown any more.
    void window_closed(const std::string& popup_id);
    // POPUPR: ids that are not pending (answered, timed out, never asked) do nothing.
    void answer(const std::string& query_id, std::string_view decision);
    // A timer this object started has fired (the caller killed it already).
    void on_timer(TimerId id);

    std::size_t pending() const { return pending_.size(); }
    std::size_t shown() const { return shown_.size(); }
    std::size_t live_timers() const { return timers_.size(); }

  private:
    struct Pending {
        std::string popup_id;
        std::string url;
        std::string policy;
        TimerId timer = 0;
    };

    void resolve(const Pending& query, std::string_view decision);
    void take_and_resolve(const std::string& query_id, std::string_view decision);
    std::optional<Pending> take_for_window(const std::string& popup_id);

    PopupEffects& fx_;
    std::map<std::string, Pending> pending_;
    std::map<TimerId, std::string> timers_;
    // Popups decided "window" whose window is still open, with their URL.
    std::map<std::string, std::string> shown_;
    std::uint32_t counter_ = 0;
};

} // namespace zelkor::popups
