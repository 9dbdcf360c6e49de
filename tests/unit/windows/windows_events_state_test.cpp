#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/window_events.h"

using namespace zelkor::windows;

TEST(WindowStateJson, FlagsAndScreenIndex) {
    const struct {
        WindowStateFacts facts;
        const char* json;
    } cases[] = {
        {{},
         R"({"fullscreen":false,"maximized":false,"minimized":false,"focused":false,"screenId":-1})"},
        {{false, true, false, true, 0},
         R"({"fullscreen":false,"maximized":true,"minimized":false,"focused":true,"screenId":0})"},
        // A fullscreen window is never maximized, whatever the zoom says.
        {{true, true, false, false, 2},
         R"({"fullscreen":true,"maximized":false,"minimized":false,"focused":false,"screenId":2})"},
        {{false, false, true, false, 11},
         R"({"fullscreen":false,"maximized":false,"minimized":true,"focused":false,"screenId":11})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_state_json(c.facts), c.json);
}

TEST(LastStates, SendsOnlyChangedTextsPerWindowAndForgetsDestroyedOnes) {
    LastStates states;
    const std::string a = window_state_json({false, false, false, true, 0});
    const std::string b = window_state_json({false, true, false, true, 0});
    const struct {
        const char* step; // "state" or "purge"
        const char* id;
        const std::string* json;
        std::string line;
    } steps[] = {
        {"state", "w", &a, "WINSTATE w " + a},
        {"state", "w", &a, ""},
        {"state", "other", &a, "WINSTATE other " + a}, // texts are remembered per id
        {"state", "w", &b, "WINSTATE w " + b},
        {"state", "w", &a, "WINSTATE w " + a}, // back to an earlier text
        {"state", "", &b, ""},                 // no id, nothing sent or stored
        {"purge", "w", nullptr, ""},
        {"state", "w", &a, "WINSTATE w " + a}, // reopened under the same id
        {"state", "main", &a, "WINSTATE main " + a},
        {"purge", "main", nullptr, ""},
        {"state", "main", &a, ""}, // the main window's entry survives a purge
        {"state", "other", &a, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.step) + " " + s.id);
        if (std::string(s.step) == "purge") {
            states.purge(s.id);
            continue;
        }
        EXPECT_EQ(states.state_line(s.id, *s.json), s.line);
    }
    EXPECT_FALSE(states.knows(""));
    states.purge("nobody"); // an unknown id is no fault
    EXPECT_TRUE(states.knows("other"));
}

TEST(MoveSizeHold, NoticeStepsAndTheGeometryGate) {
    using enum MoveSizeMessage;
    using enum EventStep;
    MoveSizeHold<int> hold;
    const struct {
        int window;
        MoveSizeMessage message;
        std::vector<EventStep> steps;
        std::vector<int> due;  // windows whose geometry is reported afterwards
        std::vector<int> held; // windows whose geometry is held afterwards
    } cases[] = {
        {1, move, {report_state, report_geometry}, {1, 2}, {0}},
        {1, size, {report_geometry}, {1, 2}, {0}},
        {1, enter, {}, {2}, {0, 1}},
        {1, move, {report_state, report_geometry}, {2}, {0, 1}},
        {1, size, {report_geometry}, {2}, {0, 1}},
        // The loop of another window takes over the hold.
        {2, enter, {}, {1}, {0, 2}},
        // Whichever window ends a loop releases it.
        {1, exit, {report_geometry}, {1, 2}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "window " << c.window << " message " << static_cast<int>(c.message));
        EXPECT_EQ(hold.notice(c.window, c.message), c.steps);
        for (int w : c.due) {
            EXPECT_TRUE(hold.geometry_due(w, true)) << "window " << w;
            EXPECT_FALSE(hold.geometry_due(w, false)) << "switch off, window " << w;
        }
        for (int w : c.held)
            EXPECT_FALSE(hold.geometry_due(w, true)) << "window " << w;
    }
}
