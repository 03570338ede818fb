/*
 * Checks a wake-up channel, a loopback datagram socket connected to itself, and waitReadable,
 * which waits on that channel and a watched socket together. A true result means the watched
 * socket has something to read; false means a wake or the end of the wait. wake sends to the
 * channel, drain empties it, and drains that find nothing are counted until they switch the waker
 * off. Where a test needs both sockets ready it polls them first, so the checked call does not
 * depend on delivery timing.
 */
#include "nodes/common/SocketWaker.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace tvq {
namespace {

using Poco::Net::DatagramSocket;
using Poco::Net::SocketAddress;

// A loopback datagram socket standing in for a node's own connection.
struct WatchedSocket {
    // Port 0 lets the system pick a free port; feed asks the socket for the port it got.
    DatagramSocket socket{SocketAddress("127.0.0.1", 0), false};
    DatagramSocket sender{SocketAddress::IPv4};
    void feed() { sender.sendTo("x", 1, socket.address()); }
};

TEST(SocketWakerTest, BuildsLoopbackChannelConnectedToItself)
{
    SocketWaker waker;
    ASSERT_TRUE(waker.enabled());
    ASSERT_NE(waker.socket(), nullptr);
    const SocketAddress local = waker.socket()->address();
    EXPECT_EQ(local.host().toString(), "127.0.0.1");
    EXPECT_NE(local.port(), 0);
    EXPECT_EQ(waker.socket()->peerAddress(), local);
    char buf[8];
    // The read must return at once: on a blocking channel the test would hang here, and so would a
    // drain that reads until nothing is left.
    EXPECT_LT(waker.socket()->receiveBytes(buf, sizeof buf), 0) << "non-blocking read with nothing sent";
}

TEST(SocketWakerTest, TwoWakersAreIndependent)
{
    SocketWaker a;
    SocketWaker b;
    ASSERT_TRUE(a.enabled() && b.enabled());
    EXPECT_NE(a.socket()->address().port(), b.socket()->address().port());
    a.wake();
    EXPECT_TRUE(a.socket()->poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    // The first poll ends as soon as the datagram arrives, so its 5 s are only a ceiling. This one
    // is expected to run its full time, hence just 20 ms.
    EXPECT_FALSE(b.socket()->poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ));
}

TEST(SocketWakerTest, ConstructionWithoutLoopbackLeavesWakerDisabled)
{
    // A fresh network namespace has its loopback interface down, so binding 127.0.0.1 fails.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Done in a forked child because unshare changes the whole process and CLONE_NEWUSER needs
        // a single-threaded one. The user namespace lets an unprivileged process create the
        // network namespace. Exit code 77 tells the parent to skip, apart from 0 for pass and 1
        // for failure; _exit leaves the parent's inherited output buffers and exit handlers alone.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(77);
        SocketWaker waker;
        waker.wake(); // must be harmless
        waker.drain();
        _exit(!waker.enabled() && waker.socket() == nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no user/network namespaces here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SocketWakerTest, WaitReturnsTrueAtOnceWhenDataIsWaiting)
{
    SocketWaker waker;
    WatchedSocket watched;
    watched.feed();
    ASSERT_TRUE(watched.socket.poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    // The hour is never meant to pass: a wait that missed the waiting data would hang instead of
    // returning true by luck.
    EXPECT_TRUE(waitReadable(waker, watched.socket, Poco::Timespan(3600, 0)));
}

TEST(SocketWakerTest, WaitTimesOutWithNothingReady)
{
    SocketWaker waker;
    WatchedSocket watched;
    EXPECT_FALSE(waitReadable(waker, watched.socket, Poco::Timespan(0, 10000)));
    EXPECT_TRUE(waker.enabled());
}

TEST(SocketWakerTest, WakeFromAnotherThreadEndsTheWait)
{
    SocketWaker waker;
    WatchedSocket watched;
    auto waiting = std::async(std::launch::async, [&] {
        return waitReadable(waker, watched.socket, Poco::Timespan(3600, 0));
    });
    // No synchronisation with the waiting thread is needed: a wake sent before the wait begins
    // stays queued in the channel and ends it just the same.
    std::thread([&] { waker.wake(); }).join();
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(waker.emptyDrains(), 0) << "the wait drained what wake sent";
    char buf[8];
    EXPECT_LT(waker.socket()->receiveBytes(buf, sizeof buf), 0) << "channel left empty";
}

TEST(SocketWakerTest, WakerWinsOverAReadySocket)
{
    SocketWaker waker;
    WatchedSocket watched;
    // A zero-length datagram makes the socket readable while it reports nothing available,
    // so the wait goes to the select with both sockets ready.
    watched.sender.sendTo("", 0, watched.socket.address());
    // Two wakes, so that a wait taking only one datagram off the channel would return false a
    // second time below.
    waker.wake();
    waker.wake();
    ASSERT_TRUE(watched.socket.poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    ASSERT_TRUE(waker.socket()->poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    ASSERT_EQ(watched.socket.available(), 0);
    EXPECT_FALSE(waitReadable(waker, watched.socket, Poco::Timespan(5, 0)));
    // The first wait left the watched datagram unread, so it is still there to be reported.
    EXPECT_TRUE(waitReadable(waker, watched.socket, Poco::Timespan(5, 0))) << "both wakes drained at once";
}

TEST(SocketWakerTest, ManyWakesAreDrainedAtOnce)
{
    // Counts just below, at and above 32, and one far above it, show that a drain does not stop
    // after a fixed number of datagrams.
    for (const int wakes : {1, 31, 32, 33, 100}) {
        SocketWaker waker;
        for (int i = 0; i < wakes; ++i)
            waker.wake();
        ASSERT_TRUE(waker.socket()->poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
        // Loopback delivers each wake-up before wake returns: all of them are waiting now.
        waker.drain();
        char buf[8];
        EXPECT_LT(waker.socket()->receiveBytes(buf, sizeof buf), 0) << wakes << " wakes: channel left empty";
        // The read that finds the channel empty at the end of a successful drain does not count as
        // an empty drain.
        EXPECT_EQ(waker.emptyDrains(), 0) << wakes;
        EXPECT_TRUE(waker.enabled()) << wakes;
    }
}

TEST(SocketWakerTest, WaitOnADatagramSocketWithDataAndAWakeReturnsTheWakeFirst)
{
    SocketWaker waker;
    WatchedSocket watched;
    // Unlike the zero-length case, this datagram has a byte to report as available, and the wake
    // must still come first.
    watched.feed();
    waker.wake();
    ASSERT_TRUE(watched.socket.poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    ASSERT_TRUE(waker.socket()->poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    EXPECT_FALSE(waitReadable(waker, watched.socket, Poco::Timespan(5, 0))) << "the wake is handled first";
    EXPECT_TRUE(waitReadable(waker, watched.socket, Poco::Timespan(5, 0))) << "then the datagram";
}

TEST(SocketWakerTest, EightEmptyDrainsDisableTheWakerForGood)
{
    SocketWaker waker;
    // No wake was sent, so each drain finds nothing: seven leave the waker enabled, the eighth
    // turns it off.
    for (int i = 0; i < 7; ++i) {
        waker.drain();
        EXPECT_TRUE(waker.enabled());
    }
    EXPECT_EQ(waker.emptyDrains(), 7);
    waker.drain();
    EXPECT_FALSE(waker.enabled());

    // Disabled: wake sends nothing, and the wait falls back to short polls.
    waker.wake();
    char buf[8];
    EXPECT_LT(waker.socket()->receiveBytes(buf, sizeof buf), 0);
    WatchedSocket watched;
    // False comes back long before the hour is over, so a caller must not read it as proof that
    // the whole timeout has passed.
    EXPECT_FALSE(waitReadable(waker, watched.socket, Poco::Timespan(3600, 0)));
    watched.feed();
    ASSERT_TRUE(watched.socket.poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    EXPECT_TRUE(waitReadable(waker, watched.socket, Poco::Timespan(3600, 0)));
}

TEST(SocketWakerTest, ASuccessfulDrainResetsTheEmptyCount)
{
    SocketWaker waker;
    // Five stays below the limit of eight, so the waker is still enabled and the wake below is
    // really sent.
    for (int i = 0; i < 5; ++i)
        waker.drain();
    waker.wake();
    ASSERT_TRUE(waker.socket()->poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ));
    waker.drain();
    EXPECT_EQ(waker.emptyDrains(), 0);
    EXPECT_TRUE(waker.enabled());
}

} // namespace
} // namespace tvq
