/*
 * Drives the small state holders and decision functions behind system events, close requests and
 * DPI changes with plain numbers, so no real window or message loop is involved. The holders for
 * sleep, theme and screens return a line to send or nothing, and what they return depends on the
 * calls before. The close and scaling functions keep no state and are checked by tables.
 */
#include "windows/system_events.h"
#include "windows/window_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor::windows {
namespace {

// A sleep line opens a pair and the first resume of either kind closes it. Repeated suspends, a
// second resume, or a resume with no sleep before it send nothing. Thus automatic, suspend,
// automatic, resume yields one sleep and one wake.
TEST(SysEvents, SleepAndWakeAlternate) {
    constexpr unsigned suspend = SleepWake::kSuspend;
    constexpr unsigned resume = SleepWake::kResumeSuspend;
    constexpr unsigned automatic = SleepWake::kResumeAutomatic;
    constexpr unsigned other = 10; // PBT_APMPOWERSTATUSCHANGE
    const struct {
        std::vector<unsigned> events;
        std::vector<std::string> sent;
    } cases[] = {
        {{suspend, resume}, {"SYS sleep", "SYS wake"}},
        {{suspend, suspend, resume}, {"SYS sleep", "SYS wake"}},
        {{resume}, {}},
        {{automatic, suspend, automatic, resume}, {"SYS sleep", "SYS wake"}},
        {{suspend, automatic, resume, suspend, resume},
         {"SYS sleep", "SYS wake", "SYS sleep", "SYS wake"}},
        {{other, suspend, other, resume, other}, {"SYS sleep", "SYS wake"}},
    };
    for (const auto& c : cases) {
        // A new object per case, since a sleep left open would change what the next case sends.
        SleepWake state;
        std::vector<std::string> sent;
        for (unsigned e : c.events)
            if (auto line = state.on_power_event(e)) sent.emplace_back(*line);
        EXPECT_EQ(sent, c.sent) << "after " << c.events.size() << " events";
    }
}

// Only a stored value of 0 means dark. The announcement at start is sent whatever the theme is,
// and it also sets the value that later changes are compared with.
TEST(SysEvents, ThemeIsAnnouncedAtStartAndThenOnlyOnChange) {
    EXPECT_TRUE(theme_is_dark(0u));
    EXPECT_FALSE(theme_is_dark(1u));
    EXPECT_FALSE(theme_is_dark(2u));
    EXPECT_FALSE(theme_is_dark(std::nullopt)); // key or value missing: light

    ThemeMemory theme;
    EXPECT_EQ(theme.announce(false), "SYS theme light");
    EXPECT_EQ(theme.changed_to(false), std::nullopt);
    EXPECT_EQ(theme.changed_to(true), "SYS theme dark");
    EXPECT_EQ(theme.changed_to(true), std::nullopt);
    EXPECT_EQ(theme.changed_to(false), "SYS theme light");

    ThemeMemory dark_start;
    EXPECT_EQ(dark_start.announce(true), "SYS theme dark");
    EXPECT_EQ(dark_start.changed_to(true), std::nullopt);
}

// The message and its parameter count together: 47 arms the timer with 0x001a but not with 0x0005.
// After that, the number of changes does not matter, because firing sends one line and clears the
// pending mark.
TEST(SysEvents, ScreensChangesDebounceIntoOneEvent) {
    const struct {
        unsigned message;
        std::uintptr_t wparam;
        bool arms;
    } messages[] = {
        {0x007e, 0, true},                        // WM_DISPLAYCHANGE
        {0x001a, 47, true},                       // WM_SETTINGCHANGE, SPI_SETWORKAREA
        {0x001a, 0, false},                       // another setting
        {0x001a, 48, false}, {0x0005, 47, false}, // WM_SIZE
    };
    for (const auto& m : messages)
        EXPECT_EQ(arms_screens_timer(m.message, m.wparam), m.arms) << m.message << "/" << m.wparam;

    ScreensDebounce debounce;
    EXPECT_EQ(debounce.fired(), std::nullopt); // a stray timer sends nothing
    debounce.changed();
    debounce.changed();
    debounce.changed();
    EXPECT_EQ(debounce.fired(), "SYS screens");
    EXPECT_EQ(debounce.fired(), std::nullopt);
    debounce.changed();
    EXPECT_EQ(debounce.fired(), "SYS screens");
}

// A missing main window is decided first and outweighs the other flags. Otherwise hiding needs
// hide_on_close plus at least one of accessory, a shown tray icon or a visible secondary window.
TEST(CloseRequest, DecidedByModeHideOnCloseAndAWayBack) {
    const struct {
        CloseFacts facts;
        CloseAction action;
    } cases[] = {
        {{.no_main_window = true}, CloseAction::swallow},
        {{.no_main_window = true, .hide_on_close = true, .tray_icon_shown = true},
         CloseAction::swallow},
        {{}, CloseAction::pass_on},
        {{.accessory = true, .tray_icon_shown = true, .secondary_visible = true},
         CloseAction::pass_on}, // without hide on close nothing holds the window
        {{.hide_on_close = true}, CloseAction::pass_on}, // no way back: the app closes
        {{.hide_on_close = true, .accessory = true}, CloseAction::hide_and_swallow},
        {{.hide_on_close = true, .tray_icon_shown = true}, CloseAction::hide_and_swallow},
        {{.hide_on_close = true, .secondary_visible = true}, CloseAction::hide_and_swallow},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(close_request(cases[i].facts), cases[i].action) << "case " << i;
}

// The client size is multiplied by new over old DPI and rounded, 800 * 144 / 96 = 1200. A zero on
// either side gives no size, which also avoids a division by zero.
TEST(DpiChange, ClientKeepsItsLogicalSize) {
    const struct {
        Size client;
        unsigned old_dpi, new_dpi;
        std::optional<Size> expected;
    } cases[] = {
        {{800, 600}, 96, 144, Size{1200, 900}}, {{1200, 900}, 144, 96, Size{800, 600}},
        {{801, 601}, 96, 144, Size{1202, 902}}, // 1201.5 and 901.5 away from zero
        {{5, 7}, 120, 144, Size{6, 8}},         // 8.4
        {{1001, 3}, 96, 120, Size{1251, 4}},    // 1251.25 and 3.75
        {{800, 600}, 0, 144, std::nullopt},     {{800, 600}, 96, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dpi_scaled_client(c.client, c.old_dpi, c.new_dpi), c.expected)
            << c.client.width << "x" << c.client.height << " " << c.old_dpi << "->" << c.new_dpi;

    // Moving back and forth between 100 % and 150 % does not drift.
    Size client{1001, 667};
    // 1001 grows to 1501.5, rounded to 1502, and 1502 / 1.5 = 1001.33 returns to 1001. Likewise
    // 667 goes to 1001 and back to 667.
    for (int i = 0; i < 10; ++i) {
        client = *dpi_scaled_client(client, 96, 144);
        client = *dpi_scaled_client(client, 144, 96);
    }
    EXPECT_EQ(client, Size(1001, 667));
}

// Scales go in and DPIs come out, 1.25 * 96 = 120. Taking an entry removes it, so a second take
// finds nothing, and forget drops an entry without reading it.
TEST(DpiChange, MemoryHoldsOneDpiPerWindowUntilTaken) {
    DpiChangeMemory<std::uintptr_t> memory;
    memory.remember(1, 1.5);
    memory.remember(2, 1.0);
    memory.remember(1, 1.25); // the latest scaled-size query counts
    EXPECT_EQ(memory.take(1), 120u);
    EXPECT_EQ(memory.take(1), std::nullopt);
    EXPECT_EQ(memory.take(3), std::nullopt);
    memory.forget(2);
    EXPECT_TRUE(memory.empty());
    memory.remember(4, 1.0 / 96); // a DPI of 1 stays 1
    EXPECT_EQ(memory.take(4), 1u);
}

} // namespace
} // namespace zelkor::windows
