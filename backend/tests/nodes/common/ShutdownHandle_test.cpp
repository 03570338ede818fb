#include "core/DeviceExchanges.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/ExchangeDeadline.h"
#include "nodes/common/ShutdownHandle.h"

#include <Poco/Net/ServerSocket.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

using namespace tvq::nodes;
using tvq::DeviceExchanges;

namespace {

struct Pair {
    int mine = -1;
    int theirs = -1;
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            mine = fds[0];
            theirs = fds[1];
        }
    }
    ~Pair() {
        if (mine >= 0) ::close(mine);
        if (theirs >= 0) ::close(theirs);
    }
    // A byte from `mine` reaches `theirs`: nobody shut the socket down.
    bool carries() const {
        const char out = 'x';
        char in = 0;
        return ::send(mine, &out, 1, MSG_NOSIGNAL) == 1 && ::recv(theirs, &in, 1, MSG_DONTWAIT) == 1 && in == 'x';
    }
    // The far end reads the end of the stream: the socket was shut down.
    bool ended() const {
        char in = 0;
        return ::recv(theirs, &in, 1, MSG_DONTWAIT) == 0;
    }
};

struct StopCase {
    const char* name;
    std::function<void(DeviceExchanges::Group&)> stop;
};

} // namespace

// The owner closes its descriptor at any moment, here between the handle's watch and the abort,
// and the system gives the number to the next socket made. The abort still reaches only the
// socket it was made for.
TEST(ShutdownHandle, AnAbortAfterTheOwnerClosedLeavesTheReusedNumberAlone) {
    const StopCase cases[] = {
        {"the node's stop", [](DeviceExchanges::Group& group) { group.stopAll(); }},
        {"the service's stop", [](DeviceExchanges::Group&) { DeviceExchanges::process().stopAll(); }},
    };
    for (const auto& c : cases) {
        DeviceExchanges::Group group;
        auto exchange = std::make_unique<Pair>();
        ShutdownHandle handle(group, group.epoch());
        handle.watch(exchange->mine);

        const int number = exchange->mine;
        ::close(std::exchange(exchange->mine, -1)); // the owner's close, unknown to the handle
        Pair other;                                 // takes the lowest free number
        ASSERT_EQ(other.mine, number) << c.name;

        c.stop(group);
        EXPECT_TRUE(other.carries()) << c.name;
        EXPECT_TRUE(exchange->ended()) << c.name << ": the abort reached its own socket";
        DeviceExchanges::process().resume();
    }
}

// A handle that the stop reached before it had a socket shuts the socket down when it gets one;
// a released handle touches nothing any more.
TEST(ShutdownHandle, WatchAfterTheStopAndNothingAfterRelease) {
    DeviceExchanges::Group group;
    ShutdownHandle late(group, group.epoch());
    group.stopAll();
    Pair first;
    late.watch(first.mine);
    EXPECT_TRUE(first.ended());

    ShutdownHandle released(group, group.epoch());
    Pair second;
    released.watch(second.mine);
    released.release();
    group.stopAll();
    EXPECT_TRUE(second.carries());
}

// A deadline socket closed by its owner, its number reused at once: the service's stop leaves
// the new socket alone.
TEST(ShutdownHandle, ADeadlineSocketClosedBeforeTheStopIsLeftAlone) {
    Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
    Poco::Net::StreamSocket socket = deadlineSocket(ExchangeDeadline(std::chrono::seconds(60)));
    socket.connect(listener.address());
    const int number = socket.impl()->sockfd();
    socket.close();
    Pair other;
    ASSERT_EQ(other.mine, number);
    DeviceExchanges::process().stopAll();
    EXPECT_TRUE(other.carries());
    DeviceExchanges::process().resume();
}
