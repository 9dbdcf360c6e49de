#include "host/seams.h"

#include "common/diagnostics.h"
#include "common/guarded.h"

namespace zelkor::host {
namespace {

// One failing subscriber must not keep the others from their event.
template <class Handlers, class... Args>
void raise(const Handlers& handlers, std::string_view event, const Args&... args) {
    for (const auto& handler : handlers) {
        guarded(event, [&] { handler(args...); });
    }
}

} // namespace

void Seams::owner_window(HWND window) const {
    raise(owner_window_, "owner window", window);
}

void Seams::window_created(const std::string& id, HWND window) const {
    raise(window_created_, "window created", id, window);
}

void Seams::window_destroyed(const std::string& id, HWND window) const {
    raise(window_destroyed_, "window destroyed", id, window);
}

void Seams::menu_bar_changed(const std::string& id, HWND window) const {
    raise(menu_bar_changed_, "menu bar changed", id, window);
}

void Seams::webview_ready(const WebviewReady& ready) const {
    raise(webview_ready_, "webview ready", ready);
}

void Seams::page_started(const std::string& id) const {
    raise(page_started_, "page started", id);
}

void Seams::webview_gone(const std::string& id) const {
    raise(webview_gone_, "webview gone", id);
}

std::optional<LRESULT> Seams::filter_message(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) const {
    for (const auto& filter : filters_) {
        std::optional<LRESULT> answer;
        guarded("message filter", [&] { answer = filter(window, message, wparam, lparam); });
        if (answer) return answer;
    }
    return std::nullopt;
}

bool Seams::timer_fired(HWND owner, UINT_PTR id) const {
    const auto [first, last] = timers_.equal_range(id);
    for (auto at = first; at != last; ++at)
        guarded("timer", [&] { at->second(owner); });
    return first != last;
}

void Seams::started() const {
    raise(started_, "started");
}

void Seams::shutdown() const {
    raise(shutdown_, "shutdown");
}

void Seams::balloon(const Balloon& balloon) const {
    raise(balloon_, "balloon", balloon);
}

void Seams::notification_shown(const std::string& id) const {
    raise(notification_shown_, "notification shown", id);
}

} // namespace zelkor::host
