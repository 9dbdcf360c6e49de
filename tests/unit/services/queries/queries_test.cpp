#include "services/queries/query_text.h"

#include <gtest/gtest.h>

namespace zelkor::queries {
namespace {

TEST(QueryIdle, UnsignedTickDifferenceInSeconds) {
    const struct {
        std::uint32_t now, last;
        std::string_view expected;
    } cases[] = {
        {5000, 3000, R"({"seconds":2.000})"},
        {1234, 0, R"({"seconds":1.234})"},
        {7, 7, R"({"seconds":0.000})"},
        {1500, 0xFFFFFC18, R"({"seconds":2.500})"}, // the tick count wrapped
    };
    for (const auto& c : cases)
        EXPECT_EQ(idle_json(c.now, c.last), c.expected) << c.now << " " << c.last;
}

TEST(QueryBattery, FromTheRawPowerStatus) {
    const struct {
        PowerStatus status;
        std::string_view expected;
    } cases[] = {
        {{0, 128, 100, 3600}, "null"},
        {{1, 255, 255, 0xFFFFFFFF}, "null"},
        {{1, 0x89, 50, 60}, "null"},
        {{0, 1, 80, 3600},
         R"({"percent":80,"charging":false,"plugged":false,"minutesRemaining":60})"},
        {{1, 9, 255, 0xFFFFFFFF},
         R"({"percent":null,"charging":true,"plugged":true,"minutesRemaining":null})"},
        {{255, 2, 0, 119},
         R"({"percent":0,"charging":false,"plugged":false,"minutesRemaining":1})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(battery_json(c.status), c.expected) << int(c.status.battery_flag);
}

TEST(QueryFrontmost, NameAfterTheLastSlashCutAtTheLastExe) {
    const struct {
        std::string_view path, name;
    } cases[] = {
        {R"(C:\Program Files\App\app.exe)", "app"},
        {"Z:/tmp/probe.EXE", "probe.EXE"},
        {R"(C:\a.exe\b.exe.exe)", "b.exe"},
        {R"(C:\dir.exe\tool)", "tool"},
        {R"(C:\mixed/dir\x.exe)", "x"},
        {R"(C:\a\app.exe.bak)", "app"},
        {"noslash.exe", "noslash"},
        {R"(C:\dir\)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontmost_name(c.path), c.name) << c.path;
    EXPECT_EQ(frontmost_json(std::string("a \"b\""), 42),
              R"({"name":"a \"b\"","bundleId":null,"pid":42})");
    EXPECT_EQ(frontmost_json(std::nullopt, 7), R"({"name":null,"bundleId":null,"pid":7})");
}

} // namespace
} // namespace zelkor::queries
