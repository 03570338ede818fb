/*
 * Checks how far a stop reaches: a group's stop ends the exchanges registered in that group, while
 * the registry's stop ends those of all its groups and later ones too. A registration carries an
 * epoch read from its group, which decides whether an earlier group stop counts for it. Real
 * loopback sockets show that an abort wakes a blocked read, and plain counters show how often an
 * abort ran. Registrations are declared after their registry and group, so they are destroyed
 * before them.
 */
#include "core/DeviceExchanges.h"
#include "support/HangDeadline.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <future>

using tvq::DeviceExchanges;
using tvq::ExchangeStoppedException;
using tvq::test::kHangDeadline;

namespace {

// A connected pair on loopback whose far end never sends.
struct SilentPair {
    // Members initialise in this order: port 0 lets the system pick a free port, and the connect
    // completes from the listen backlog, so one thread can connect first and accept afterwards.
    Poco::Net::ServerSocket server{Poco::Net::SocketAddress("127.0.0.1", 0)};
    Poco::Net::StreamSocket near{server.address()};
    Poco::Net::StreamSocket far{server.acceptConnection()};

    // What a socket exchange registers: shut the socket down, so a wait on it returns.
    std::function<void()> abort() {
        // Copies of a Poco socket share one underlying socket, so shutting down the copy also ends
        // a read on near.
        Poco::Net::StreamSocket socket = near;
        return [socket]() mutable { socket.shutdown(); };
    }
};

// Blocks in a read until the peer sends, closes, or the socket is shut down.
int readOnce(Poco::Net::StreamSocket& socket) {
    char byte = 0;
    try {
        // Gives 0 once the connection is shut down and -1 on an error, so a result of at most 0
        // means that no byte arrived.
        return socket.receiveBytes(&byte, 1);
    } catch (const Poco::Exception&) {
        return -1;
    }
}

std::string stoppedText(const DeviceExchanges::Registration& registration) {
    try {
        registration.throwIfStopped();
    } catch (const ExchangeStoppedException& e) {
        return e.displayText();
    }
    return "no exception";
}

} // namespace

TEST(DeviceExchangeGroups, AGroupStopEndsAReadInProgressAndLeavesLaterExchangesAlone) {
    DeviceExchanges registry;
    DeviceExchanges::Group group(registry);
    SilentPair pair;
    DeviceExchanges::Registration exchange(group, group.epoch(), pair.abort());
    auto reading = std::async(std::launch::async, [&] { return readOnce(pair.near); });
    // The reader may not have reached its read yet; the shutdown lasts, so a read that starts
    // afterwards returns too.
    group.stopAll();
    ASSERT_EQ(reading.wait_for(kHangDeadline), std::future_status::ready);
    EXPECT_LE(reading.get(), 0);
    EXPECT_TRUE(exchange.stopped());
    EXPECT_EQ(stoppedText(exchange), "Exchange stopped: the node was stopped");
    EXPECT_FALSE(registry.stopping()) << "a node's stop is not the service's";

    SilentPair later;
    // This epoch is read after the stop, so the stop does not count for the new exchange.
    DeviceExchanges::Registration next(group, group.epoch(), later.abort());
    EXPECT_FALSE(next.stopped());
    EXPECT_NO_THROW(next.throwIfStopped());
}

TEST(DeviceExchangeGroups, AStopWhileConnectingCountsForTheExchange) {
    DeviceExchanges registry;
    DeviceExchanges::Group group(registry);
    const uint64_t before = group.epoch();
    group.stopAll(); // comes while the exchange connects
    SilentPair pair;
    // The epoch predates the stop, so registering finds the exchange already stopped and runs its
    // abort, with no second stop needed.
    DeviceExchanges::Registration exchange(group, before, pair.abort());
    EXPECT_TRUE(exchange.stopped());
    EXPECT_LE(readOnce(pair.near), 0) << "the socket is shut down: a read returns at once";
}

TEST(DeviceExchangeGroups, AGroupStopLeavesOtherGroupsAndUngroupedExchangesAlone) {
    DeviceExchanges registry;
    DeviceExchanges::Group stopped(registry), other(registry);
    int ended = 0, kept = 0;
    DeviceExchanges::Registration mine(stopped, stopped.epoch(), [&] { ++ended; });
    DeviceExchanges::Registration theirs(other, other.epoch(), [&] { ++kept; });
    DeviceExchanges::Registration ungrouped(registry, [&] { ++kept; });
    stopped.stopAll();
    stopped.stopAll(); // repeated: nothing is aborted twice
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(kept, 0);
    EXPECT_FALSE(theirs.stopped());
    EXPECT_FALSE(ungrouped.stopped());
}

TEST(DeviceExchangeGroups, TheServiceStopEndsEveryGroupsExchangesAndEveryLaterOne) {
    DeviceExchanges registry;
    DeviceExchanges::Group first(registry), second(registry);
    SilentPair a, b;
    DeviceExchanges::Registration one(first, first.epoch(), a.abort());
    DeviceExchanges::Registration two(second, second.epoch(), b.abort());
    auto reading = std::async(std::launch::async, [&] { return readOnce(a.near); });
    registry.stopAll();
    ASSERT_EQ(reading.wait_for(kHangDeadline), std::future_status::ready);
    EXPECT_TRUE(one.stopped());
    EXPECT_TRUE(two.stopped());
    EXPECT_TRUE(registry.stopping());

    SilentPair c;
    // Even a fresh epoch does not help here: the registry's stop still holds, and the text names
    // the service instead of the node.
    DeviceExchanges::Registration later(first, first.epoch(), c.abort());
    EXPECT_TRUE(later.stopped());
    EXPECT_LE(readOnce(c.near), 0);
    EXPECT_EQ(stoppedText(later), "Exchange stopped: the service is stopping");
}
