// Drag and drop's plain side: the DROP line, the traces of a drag out and what
// its drop source answers to each poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/drag_drop/drag_text.h"

namespace zelkor::drag_drop {
namespace {

TEST(DropLine, PathsAreJsonStringsWithoutSpaces) {
    struct Case {
        std::vector<std::string> paths;
        std::string line;
    };
    const Case cases[] = {
        {{"C:\\a\\b.txt", "C:\\x\"y.txt"}, R"(DROP ["C:\\a\\b.txt","C:\\x\"y.txt"])"},
        {{"Z:\\\xc3\xa9 t.png"}, "DROP [\"Z:\\\\\xc3\xa9 t.png\"]"},
        {{"a\tb"}, R"(DROP ["a\tb"])"},
        {{}, "DROP []"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drop_line(c.paths), c.line);
}

TEST(DragTraces, ResultAndFeedbackTexts) {
    EXPECT_EQ(drag_result_trace(0x00040100, 1), "DoDragDrop: returned hr=0x40100 effect=1");
    EXPECT_EQ(drag_result_trace(static_cast<std::int32_t>(0x80004005u), 0),
              "DoDragDrop: returned hr=0x80004005 effect=0");
    EXPECT_EQ(drag_result_trace(0x00040101, 4294967295u),
              "DoDragDrop: returned hr=0x40101 effect=4294967295");
    EXPECT_EQ(feedback_trace(1, "CabinetWClass"),
              "GiveFeedback: effect=1 over class 'CabinetWClass'");
    EXPECT_EQ(feedback_trace(0, ""), "GiveFeedback: effect=0 over class ''");
}

TEST(DragPolls, EscCancelsTheHeldButtonGoesOnItsReleaseDrops) {
    struct Step {
        bool escape;
        bool button_down;
        DragStep step;
        std::vector<std::string> traces;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::string first = "QueryContinueDrag: first call (loop is alive)";
    const std::string cancel = "QueryContinueDrag: CANCEL (esc)";
    const Case cases[] = {
        {"held, then released",
         {{false, true, DragStep::go_on, {first}},
          {false, true, DragStep::go_on, {}},
          {false,
           false,
           DragStep::drop,
           {"QueryContinueDrag: DROP (button released) after 3 polls"}}}},
        {"released at once",
         {{false,
           false,
           DragStep::drop,
           {first, "QueryContinueDrag: DROP (button released) after 1 polls"}}}},
        {"Esc while held",
         {{false, true, DragStep::go_on, {first}}, {true, true, DragStep::cancel, {cancel}}}},
        // Esc wins over a released button.
        {"Esc with the button up", {{true, false, DragStep::cancel, {first, cancel}}}},
    };
    for (const Case& c : cases) {
        DragPolls polls;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const DragPolls::Poll poll = polls.poll(s.escape, s.button_down);
            EXPECT_EQ(poll.step, s.step) << c.name << ", poll " << i + 1;
            EXPECT_EQ(poll.traces, s.traces) << c.name << ", poll " << i + 1;
        }
    }
}

TEST(DragPolls, FeedbackIsNewOnlyWhenTheEffectChanges) {
    DragPolls polls;
    EXPECT_TRUE(polls.new_effect(0)); // the first is always new, 0 included
    EXPECT_FALSE(polls.new_effect(0));
    EXPECT_TRUE(polls.new_effect(1));
    EXPECT_FALSE(polls.new_effect(1));
    EXPECT_TRUE(polls.new_effect(0));
    DragPolls fresh;
    EXPECT_TRUE(fresh.new_effect(0xFFFFFFFEu));
}

} // namespace
} // namespace zelkor::drag_drop
