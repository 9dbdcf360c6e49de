// The SYS events the main window procedure sends (screens, theme, sleep, wake)
// as texts, and the small state machines behind them: the sleep/wake
// alternation, the remembered theme and the screens-change debounce. Plain
// code; the window procedure feeds in the messages and sends what comes out.
// UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wire/events.h"

namespace zelkor::windows {

// Delays of the screens timer and the deferred-show timer (ids in
// common/ui_ids.h).
inline constexpr unsigned kScreensDebounceMs = 500;
inline constexpr unsigned kDeferredShowMs = 3000;

// AppsUseLightTheme: dark only when the value was read and is 0.
bool theme_is_dark(std::optional<std::uint32_t> apps_use_light_theme);
std::string theme_line(bool dark);

// The theme last announced; a settings change sends only a real change.
class ThemeMemory {
  public:
    // Start-up: remember and always announce.
    std::string announce(bool dark) {
        dark_ = dark;
        return theme_line(dark);
    }
    std::optional<std::string> changed_to(bool dark) {
        if (dark == dark_) return std::nullopt;
        return announce(dark);
    }
    bool dark() const { return dark_; }

  private:
    bool dark_ = false;
};

// Power notices: one "SYS sleep" per suspend, one "SYS wake" per resume after
// it; repeats send nothing.
class SleepWake {
  public:
    static constexpr unsigned kSuspend = 4;          // PBT_APMSUSPEND
    static constexpr unsigned kResumeSuspend = 7;    // PBT_APMRESUMESUSPEND
    static constexpr unsigned kResumeAutomatic = 18; // PBT_APMRESUMEAUTOMATIC

    std::optional<std::string_view> on_power_event(unsigned event) {
        if (event == kSuspend && !asleep_) {
            asleep_ = true;
            return wire::events::kSysSleep;
        }
        if ((event == kResumeSuspend || event == kResumeAutomatic) && asleep_) {
            asleep_ = false;
            return wire::events::kSysWake;
        }
        return std::nullopt;
    }
    bool asleep() const { return asleep_; }

  private:
    bool asleep_ = false;
};

// Whether a message (re)arms the screens timer: a display change, or a
// settings change of the work area. Re-arming restarts the delay, so a burst
// of changes ends in one "SYS screens".
bool arms_screens_timer(unsigned message, std::uintptr_t wparam);

// The one-shot screens timer: armed by changes, sends once when it fires.
class ScreensDebounce {
  public:
    void changed() { armed_ = true; }
    std::optional<std::string_view> fired() {
        if (!armed_) return std::nullopt;
        armed_ = false;
        return wire::events::kSysScreens;
    }
    bool armed() const { return armed_; }

  private:
    bool armed_ = false;
};

} // namespace zelkor::windows
