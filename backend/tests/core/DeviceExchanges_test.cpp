#include "core/DeviceExchanges.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <future>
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

// A library that waits on the socket in its own way (a TLS hand-shake) is ended by the
// deadline's watch; the exchanges without a deadline stay.
TEST(DeviceExchanges, AnExchangeWhoseDeadlinePassedIsEnded) {
    DeviceExchanges registry;
    std::promise<void> ended;
    int kept = 0;
    DeviceExchanges::Registration keptOpen(registry, [&] { ++kept; });
    DeviceExchanges::Registration overdue(registry, [&] { ended.set_value(); },
                                          DeviceExchanges::Clock::now() + std::chrono::milliseconds(50));
    ASSERT_EQ(ended.get_future().wait_for(tvq::test::kHangDeadline), std::future_status::ready);
    registry.stopAll(); // the overdue one is not ended twice
    EXPECT_EQ(kept, 1);
}
