// The taskbar's plain rules: the plans of ATTENTION, PROGRESS and BADGE.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "services/taskbar/taskbar_plan.h"

namespace {

using namespace zelkor::taskbar;

TEST(TaskbarPlan, AttentionFlashes) {
    const struct {
        int number;
        FlashPlan plan;
    } cases[] = {
        {0, {32, 15, 3, 0}},
        {1, {32, 7, 20, 0}},
        {-4, {32, 7, 20, 0}},
        {2000000000, {32, 7, 20, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flash_plan(c.number), c.plan) << c.number;
}

TEST(TaskbarPlan, ProgressIsAFractionOfAThousand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        ProgressPlan plan;
    } cases[] = {
        {0.25, {true, 250, 1000}},   {0.5, {true, 500, 1000}}, {0, {true, 0, 1000}},
        {1, {true, 1000, 1000}},     {3, {true, 1000, 1000}},  {inf, {true, 1000, 1000}},
        {0.9999, {true, 999, 1000}}, {-1, {false, 0, 1000}},   {-0.001, {false, 0, 1000}},
        {-inf, {false, 0, 1000}},    {nan, {false, 0, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress_plan(c.value), c.plan) << c.value;
}

TEST(TaskbarPlan, BadgeTextSizeAndFont) {
    const struct {
        const char* text;
        int metric;
        BadgePlan plan;
    } cases[] = {
        {"7", 16, {L"7", 16, -11}},
        {"42", 16, {L"42", 16, -8}},
        {"100", 16, {L"\u2022", 16, -11}},
        {"7", 24, {L"7", 24, -16}},
        {"42", 24, {L"42", 24, -12}},
        {"7", 0, {L"7", 16, -11}},
        {"7", -3, {L"7", 16, -11}},
        {"\xf0\x9f\x98\x80", 16, {L"\xd83d\xde00", 16, -8}}, // one emoji, two UTF-16 units
        {"\xc3\xa9", 16, {L"\u00e9", 16, -11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BadgePlan got = badge_plan(c.text, c.metric);
        EXPECT_EQ(got, c.plan);
    }
}

TEST(TaskbarPlan, BadgeAlphaFollowsColour) {
    std::vector<std::uint32_t> pixels = {0x00000000, 0x00D64541, 0x00FFFFFF, 0x00000001,
                                         0x00010000, 0x7F000000, 0x12345678};
    alpha_from_colour(pixels);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0x00000000, 0xFFD64541, 0xFFFFFFFF, 0xFF000001,
                                                  0xFF010000, 0x00000000, 0xFF345678}));
}

} // namespace
