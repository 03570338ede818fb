#include "core/DeviceExchanges.h"

#include <gtest/gtest.h>

#include <optional>

using tvq::DeviceExchanges;

TEST(DeviceExchanges, StopEndsEveryExchangeInFlightAndEachLaterOneAtItsStart) {
    DeviceExchanges registry;
    int first = 0, second = 0, gone = 0, later = 0;
    std::optional<DeviceExchanges::Registration> done(std::in_place, registry, [&] { ++gone; });
    DeviceExchanges::Registration a(registry, [&] { ++first; });
    DeviceExchanges::Registration b(registry, [&] { ++second; });
    done.reset(); // an exchange that ended is not touched by the stop
    EXPECT_FALSE(registry.stopping());

    registry.stopAll();
    EXPECT_TRUE(registry.stopping());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(gone, 0);

    DeviceExchanges::Registration c(registry, [&] { ++later; });
    EXPECT_EQ(later, 1);
    registry.stopAll(); // repeated: nothing is aborted twice
    EXPECT_EQ(first, 1);
    EXPECT_EQ(later, 1);

    registry.resume();
    EXPECT_FALSE(registry.stopping());
    DeviceExchanges::Registration d(registry, [&] { ++later; });
    EXPECT_EQ(later, 1);
    EXPECT_STREQ(DeviceExchanges::stoppingText(), "the service is stopping");
}

TEST(DeviceExchanges, AnAbortThatThrowsStopsNoOther) {
    DeviceExchanges registry;
    int other = 0;
    DeviceExchanges::Registration bad(registry, [] { throw 1; });
    DeviceExchanges::Registration good(registry, [&] { ++other; });
    registry.stopAll();
    EXPECT_EQ(other, 1);
}
