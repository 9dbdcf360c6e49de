#include "launcher/window_station.h"

#include <gtest/gtest.h>

namespace zelkor::launcher {
namespace {

// Wine always gives a visible station, so the refusing branch is shown here.
TEST(WindowStation, OnlyAReadableStationWithoutTheVisibleBitStops) {
    EXPECT_TRUE(station_is_invisible(0u));
    EXPECT_TRUE(station_is_invisible(0x6u));
    EXPECT_FALSE(station_is_invisible(kStationVisibleFlag));
    EXPECT_FALSE(station_is_invisible(0x7u));
    EXPECT_FALSE(station_is_invisible(std::nullopt));
}

} // namespace
} // namespace zelkor::launcher
