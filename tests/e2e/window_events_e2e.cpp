// WINSTATE and WINGEOM through the real launcher with the stand-in runtime:
// the test serves the wire, drives windows with WINOP commands and window
// messages of its own, and reads the events back from the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app_with_standin.h"

using namespace peer;
using namespace peer::standin;

namespace {

// Builds the JSON by hand with fixed key order and no spaces, because expectations are matched as
// text against the wire log. For example, state(false, true, false, true, 0) gives
// {"fullscreen":false,"maximized":true,"minimized":false,"focused":true,"screenId":0}. A change of
// key order or spacing on the sending side fails each test that uses it.
std::string state(bool fullscreen, bool maximized, bool minimized, bool focused, int screen) {
    auto f = [](bool on) { return on ? "true" : "false"; };
    return std::string("{\"fullscreen\":") + f(fullscreen) + ",\"maximized\":" + f(maximized) +
           ",\"minimized\":" + f(minimized) + ",\"focused\":" + f(focused) +
           ",\"screenId\":" + std::to_string(screen) + "}";
}

struct App : AppWithStandin {
    App() : AppWithStandin("winevents") {}
    HWND main = nullptr;

    void start() {
        ASSERT_NO_FATAL_FAILURE(
            AppWithStandin::start({.title = L"Events test", .size = L"700x500"}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
        main = launcher->find_window(nullptr, L"Events test");
        ASSERT_NE(main, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_sync_window());
    }
    // Waits for a WINSTATE of `id` with `json` sent at or after line `from`.
    void expect_state(const std::string& id, const std::string& json, std::size_t from) {
        EXPECT_TRUE(lines.wait_for("WINSTATE " + id + " " + json, from))
            << "no WINSTATE " << id << " " << json << "\n"
            << lines.text();
    }
};

// Consecutive WINSTATE texts of one window never repeat.
void expect_no_repeats(WireLog& lines, const std::string& id) {
    // The space after the id keeps apart ids that begin alike. Starting at index 1 means an empty
    // log or a single state passes, so this check alone doesn't prove that any state was sent.
    const auto states = lines.starting_with("WINSTATE " + id + " ");
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_NE(states[i], states[i - 1]) << "repeated state\n" << lines.text();
}

// Gives screen index 0 when there is at least one monitor and -1 when there is none. It doesn't
// look at where a window lies, so it holds only while windows are on the first screen.
int expected_screen() {
    return GetSystemMetrics(SM_CMONITORS) >= 1 ? 0 : -1;
}

} // namespace

TEST(WindowEvents, StateFollowsMaximizeMinimizeRestoreFullscreenAndFocus) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // With exactly one screen, each state below can share the same screenId, and a move can't add
    // states that differ only by screen.
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 1) << "the display has one screen";
    const int s = expected_screen();
    a.send("WINOPEN w");
    HWND w = a.wait_secondary(L"w");
    ASSERT_NE(w, nullptr);
    a.expect_state("w", state(false, false, false, true, s), 0);

    // Whether a minimized window keeps the foreground is the platform's call.
    const struct {
        const char* line;
        const char* id;
        std::vector<std::string> json; // any of these
    } cases[] = {
        {"WINOP@w zoom", "w", {state(false, true, false, true, s)}},
        {"WINOP@w restore", "w", {state(false, false, false, true, s)}},
        {"WINOP@w minimize",
         "w",
         {state(false, false, true, false, s), state(false, false, true, true, s)}},
        {"WINOP@w restore", "w", {state(false, false, false, true, s)}},
        {"WINOP@w hide", "w", {state(false, false, false, false, s)}},
        {"WINOP@w show", "w", {state(false, false, false, true, s)}},
        {"WINOP show", "main", {state(false, false, false, true, s)}},
        {"WINOP@w center", "w", {state(false, false, false, true, s)}}, // centring activates
        {"WINOP show", "main", {state(false, false, false, true, s)}},
        {"WINOP fullscreen 1", "main", {state(true, false, false, true, s)}},
        {"WINOP fullscreen 0", "main", {state(false, false, false, true, s)}},
        {"WINOP zoom", "main", {state(false, true, false, true, s)}},
        // A zoomed window made fullscreen reports only fullscreen, and is zoomed again after.
        {"WINOP fullscreen 1", "main", {state(true, false, false, true, s)}},
        {"WINOP fullscreen 0", "main", {state(false, true, false, true, s)}},
    };
    // The rows form one sequence: each starts from the state the row before it left. The "restore"
    // after "zoom", for instance, is reported only because the window was maximized, so rows can't
    // be reordered or removed singly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Taken before the command is sent. The plain focused state of w is expected by several
        // rows, and a search from the start of the log would accept the report of an earlier one.
        const std::size_t from = a.lines.size();
        a.send(c.line);
        const std::string prefix = std::string("WINSTATE ") + c.id + " ";
        EXPECT_TRUE(wait_until([&] {
            return std::any_of(c.json.begin(), c.json.end(), [&](const std::string& j) {
                return a.lines.count(prefix + j, from);
            });
        })) << "no expected WINSTATE\n"
            << a.lines.text();
    }
    // Lets events still on their way arrive, so that the repeat checks see the states of the last
    // row too.
    a.barrier();
    expect_no_repeats(a.lines, "w");
    expect_no_repeats(a.lines, "main");
    EXPECT_TRUE(a.lines.starting_with("WINSTATE sync ").size() >= 1);
    EXPECT_TRUE(a.lines.starting_with("WINGEOM").empty()) << "geometry events start off";
    a.quit();
}

TEST(WindowEvents, GeometryIsOffUntilSwitchedOnAndHeldDuringMoveSize) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("WINOPEN g");
    HWND g = a.wait_secondary(L"g");
    ASSERT_NE(g, nullptr);
    a.send("WINOP@g pos 50 60");
    a.send("WINOP pos 70 80");
    // An absence proves something only once both moves have been handled, hence the barrier before
    // the check.
    a.barrier();
    EXPECT_TRUE(a.lines.starting_with("WINGEOM").empty()) << a.lines.text();

    a.send("WINOP geom 1");
    const struct {
        const char* line;
        const char* event;
    } moves[] = {
        {"WINOP@g pos 90 100", "WINGEOM g"},
        {"WINOP@g pxsize 300 200", "WINGEOM g"},
        {"WINOP pos 110 120", "WINGEOM main"},
    };
    for (const auto& m : moves) {
        // Two rows wait for the same "WINGEOM g" prefix, so each looks only at lines logged after
        // its own start.
        const std::size_t from = a.lines.size();
        a.send(m.line);
        EXPECT_TRUE(a.lines.wait_for(m.event, from)) << m.line << "\n" << a.lines.text();
    }

    // A move-size loop of g holds its geometry events back, not the main window's.
    SendMessageW(g, WM_ENTERSIZEMOVE, 0, 0);
    // SendMessageW returns after the window procedure of g has handled the message, so the
    // commands below reach a window that is already in its move-size state.
    const std::size_t held_from = a.lines.size();
    a.send("WINOP@g pos 130 140");
    a.send("WINOP@g pxsize 320 220");
    a.send("WINOP pos 150 160");
    // The main window's move is sent last. Its event shows that geometry events are still on, so
    // the missing events of g come from the hold and not from a general silence.
    ASSERT_TRUE(a.lines.wait_for("WINGEOM main", held_from)) << a.lines.text();
    a.barrier();
    EXPECT_EQ(a.lines.count("WINGEOM g", held_from), 0u) << a.lines.text();
    // Marked before the loop ends, so the event found below is the one that the end of the loop
    // set off.
    const std::size_t exit_from = a.lines.size();
    SendMessageW(g, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(a.lines.wait_for("WINGEOM g", exit_from)) << "the end of the loop reports it";

    a.send("WINOP geom 0");
    // Events caused while reporting was still on must be in the log before the mark is taken, or
    // they would count as sent after the switch-off.
    a.barrier();
    const std::size_t off_from = a.lines.size();
    a.send("WINOP@g pos 170 180");
    a.send("WINOP pos 190 200");
    a.barrier();
    EXPECT_TRUE(a.lines.starting_with("WINGEOM", off_from).empty()) << a.lines.text();
    a.quit();
}

TEST(WindowEvents, ClosingForgetsTheLastStateSoAReopenedWindowReportsAgain) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // Created hidden, the window never takes the focus, so nothing changes its
    // state between the report of a hide and its destruction.
    const std::string hidden_open = "WINOPEN p" + std::string(16, '\t') + "0";
    const std::string unfocused =
        "WINSTATE p " + state(false, false, false, false, expected_screen());
    // The sixteen tabs leave fifteen empty fields between the id and the final "0", which is the
    // field that asks for a hidden window.
    a.send(hidden_open);
    ASSERT_NE(a.wait_secondary(L"p"), nullptr);
    a.send("WINOP@p hide");
    ASSERT_TRUE(a.lines.wait_for(unfocused)) << a.lines.text();
    a.barrier();
    // The last state before closing has to be exactly the text expected after reopening. If the
    // launcher kept the last state per id across a close, it would take the second report for a
    // repeat and drop it, and the wait at the end would fail.
    ASSERT_EQ(a.lines.starting_with("WINSTATE p ").back(), unfocused) << a.lines.text();
    const std::size_t closed_from = a.lines.size();
    a.send("WINCLOSE p");
    // The id must be free before it's used again, since a WINOPEN for a window that is still open
    // doesn't create a new one.
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED p", closed_from)) << a.lines.text();
    a.send(hidden_open);
    ASSERT_NE(a.wait_secondary(L"p"), nullptr);
    a.send("WINOP@p hide");
    EXPECT_TRUE(a.lines.wait_for(unfocused, closed_from))
        << "the reopened window's first state is sent\n"
        << a.lines.text();
    a.quit();
}
