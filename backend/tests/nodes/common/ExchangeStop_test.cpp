/*
 * Stops blocking socket reads from another thread and checks who is hit. An exchange reads the
 * epoch, connects, then opens a Scope with that epoch and its socket; a stop that falls after the
 * epoch was read counts for it, even if the Scope did not exist yet. One owner's stopAll leaves
 * exchanges with a fresher epoch alone, while endEverywhere reaches both owners and does not wear
 * off.
 */
#include "nodes/common/ExchangeStop.h"
#include "support/HangDeadline.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <future>

using tvq::nodes::ExchangeStop;
using tvq::nodes::ExchangeStoppedException;
using tvq::test::kHangDeadline;

namespace {

// A connected pair on loopback whose far end never sends.
struct SilentPair {
    // The order of the members matters: near connects to the address of server, and far accepts
    // that connection.
    Poco::Net::ServerSocket server{Poco::Net::SocketAddress("127.0.0.1", 0)};
    Poco::Net::StreamSocket near{server.address()};
    Poco::Net::StreamSocket far{server.acceptConnection()};
};

// Blocks in a read until the peer sends, closes, or the socket is shut down.
int readOnce(Poco::Net::StreamSocket& socket) {
    char byte = 0;
    try {
        return socket.receiveBytes(&byte, 1);
    } catch (const Poco::Exception&) {
        // An exception becomes -1 and an orderly end gives 0, so callers test for a result of at
        // most 0 and accept either way of ending.
        return -1;
    }
}

} // namespace

TEST(ExchangeStop, StopAllEndsAReadInProgressAndLeavesLaterExchangesAlone) {
    ExchangeStop stop;
    SilentPair pair;
    ExchangeStop::Scope scope(stop, stop.epoch(), pair.near);
    auto reading = std::async(std::launch::async, [&] { return readOnce(pair.near); });
    // The reader may not have reached its receive yet; the read has to end in both orders, since
    // the socket stays shut down.
    stop.stopAll();
    ASSERT_EQ(reading.wait_for(kHangDeadline), std::future_status::ready);
    EXPECT_LE(reading.get(), 0);
    EXPECT_TRUE(scope.stopped());
    EXPECT_THROW(scope.throwIfStopped(), ExchangeStoppedException);

    SilentPair later;
    // The epoch is read again after stopAll, so the earlier stop does not count for it.
    ExchangeStop::Scope next(stop, stop.epoch(), later.near);
    EXPECT_FALSE(next.stopped());
    EXPECT_NO_THROW(next.throwIfStopped());
}

TEST(ExchangeStop, AStopWhileConnectingCountsForTheExchange) {
    ExchangeStop stop;
    const uint64_t before = stop.epoch();
    stop.stopAll(); // comes while the exchange connects
    SilentPair pair;
    ExchangeStop::Scope scope(stop, before, pair.near);
    EXPECT_TRUE(scope.stopped());
    EXPECT_LE(readOnce(pair.near), 0) << "the socket is shut down: a read returns at once";
}

// Last in this file: the shut-down holds for the rest of the process.
TEST(ExchangeStop, ShutDownEndsEveryOwnersExchangesAndEveryLaterOne) {
    ExchangeStop first, second;
    SilentPair a, b;
    ExchangeStop::Scope one(first, first.epoch(), a.near);
    ExchangeStop::Scope two(second, second.epoch(), b.near);
    auto reading = std::async(std::launch::async, [&] { return readOnce(a.near); });
    ExchangeStop::endEverywhere();
    ASSERT_EQ(reading.wait_for(kHangDeadline), std::future_status::ready);
    EXPECT_TRUE(one.stopped());
    EXPECT_TRUE(two.stopped());
    EXPECT_TRUE(ExchangeStop::endedEverywhere());

    SilentPair c;
    // Even an epoch read after the end gives a stopped scope, unlike after stopAll.
    ExchangeStop::Scope later(first, first.epoch(), c.near);
    EXPECT_TRUE(later.stopped());
    try {
        later.throwIfStopped();
        ADD_FAILURE() << "no exception";
    } catch (const ExchangeStoppedException& e) {
        EXPECT_EQ(e.displayText(), "Exchange stopped: the service is stopping");
    }
}
