#include "core/DeviceExchanges.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/ExchangeDeadline.h"
#include "peers/HostilePeer.h"
#include "support/HangDeadline.h"

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <future>
#include <vector>
#include <string>
#include <thread>

using namespace tvq::nodes;
using tvq::DeviceExchanges;
using tvq::test::HostilePeer;

namespace {

// A whole exchange with a minute's deadline on the peer: connect, then wait for a reply. Gives
// the text of the exception that ended it.
std::string exchangeWith(const HostilePeer& peer) {
    try {
        const ExchangeDeadline deadline(std::chrono::seconds(60));
        Poco::Net::StreamSocket socket = deadlineSocket(deadline);
        socket.connect(Poco::Net::SocketAddress("127.0.0.1", peer.port()));
        char byte = 0;
        while (socket.receiveBytes(&byte, 1) > 0) {
        }
        return "the reply ended";
    } catch (const Poco::Exception& e) {
        return e.displayText();
    }
}

} // namespace

// The service's stop ends a wait for a silent device at once, not after its deadline, and an
// exchange that starts afterwards fails at its start; both say why.
TEST(DeadlineSocket, TheStopEndsAWaitForASilentDevice) {
    for (auto mode : {HostilePeer::Mode::Silent, HostilePeer::Mode::Trickle}) {
        HostilePeer peer(mode, "HTTP/1.1 200 OK\r\n", "a");
        auto waiting = std::async(std::launch::async, [&] { return exchangeWith(peer); });
        // The exchange reached the device (or the stop below comes first: the same outcome).
        for (auto until = std::chrono::steady_clock::now() + tvq::test::kHangDeadline;
             peer.connections() == 0 && std::chrono::steady_clock::now() < until;)
            std::this_thread::yield();
        DeviceExchanges::process().stopAll();
        ASSERT_EQ(waiting.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
        EXPECT_EQ(waiting.get(), "I/O error: the service is stopping");
        EXPECT_EQ(exchangeWith(peer), "I/O error: the service is stopping");
        DeviceExchanges::process().resume();
    }
}

// A connection kept after its opening exchange (a WebSocket after its hand-shake) reads on past
// the deadline it was opened under, and the stop still ends its wait.
TEST(DeadlineSocket, ALiftedSocketOutlivesItsDeadlineButNotTheStop) {
    HostilePeer peer(HostilePeer::Mode::Trickle, "", "a", std::chrono::milliseconds(50));
    const ExchangeDeadline deadline(std::chrono::milliseconds(100));
    Poco::Net::StreamSocket socket = deadlineSocket(deadline);
    socket.connect(Poco::Net::SocketAddress("127.0.0.1", peer.port()));
    liftDeadline(socket);
    socket.setReceiveTimeout(Poco::Timespan(std::chrono::duration_cast<std::chrono::microseconds>(
                                                 tvq::test::kHangDeadline)
                                                 .count()));
    char byte = 0;
    while (!deadline.expired()) ASSERT_EQ(socket.receiveBytes(&byte, 1), 1);
    EXPECT_EQ(socket.receiveBytes(&byte, 1), 1); // past the deadline: still reading

    DeviceExchanges::process().stopAll();
    try {
        while (socket.receiveBytes(&byte, 1) > 0) {
        }
        ADD_FAILURE() << "the stop did not end the read";
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.displayText(), "I/O error: the service is stopping");
    }
    DeviceExchanges::process().resume();
}

// A kept connection keeps its goodbye at the stop, but a peer that reads nothing any more holds
// neither a send that waits for room nor the goodbye after it: the stop ends the send at once.
TEST(DeadlineSocket, TheStopEndsASendToAPeerThatNoLongerReads) {
    Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
    Poco::Net::StreamSocket socket = deadlineSocket(ExchangeDeadline(std::chrono::seconds(5)));
    socket.connect(listener.address());
    Poco::Net::StreamSocket peer = listener.acceptConnection(); // never reads
    liftDeadline(socket);
    const auto hang = Poco::Timespan(
        std::chrono::duration_cast<std::chrono::microseconds>(tvq::test::kHangDeadline).count());
    socket.setSendTimeout(hang);

    auto sending = std::async(std::launch::async, [&] {
        const std::vector<char> chunk(64 * 1024, 'x');
        try {
            for (;;) socket.sendBytes(chunk.data(), static_cast<int>(chunk.size()));
        } catch (const Poco::Exception& e) {
            return e.displayText();
        }
    });
    // The peer's window and the send buffer are full: the sender waits for room.
    pollfd full{socket.impl()->sockfd(), POLLOUT, 0};
    for (auto until = std::chrono::steady_clock::now() + tvq::test::kHangDeadline;
         ::poll(&full, 1, 10) == 1 && std::chrono::steady_clock::now() < until;)
        full.revents = 0;
    DeviceExchanges::process().stopAll();
    ASSERT_EQ(sending.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
    EXPECT_EQ(sending.get(), "I/O error: the service is stopping");

    sayGoodbye(socket);
    const char close[2] = {0x03, static_cast<char>(0xE8)};
    auto goodbye = std::async(std::launch::async, [&] {
        try {
            socket.sendBytes(close, 2);
            return std::string("sent");
        } catch (const Poco::Exception& e) {
            return std::string("not sent");
        }
    });
    ASSERT_EQ(goodbye.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
    EXPECT_EQ(goodbye.get(), "not sent");
    DeviceExchanges::process().resume();
}

// A stop that comes while a send to a peer that reads is under way leaves the goodbye its way:
// only a send with no room to go on is taken for a peer that reads nothing.
TEST(DeadlineSocket, AStopDuringASendThatGoesOnKeepsTheGoodbye) {
    Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
    Poco::Net::StreamSocket socket = deadlineSocket(ExchangeDeadline(std::chrono::seconds(5)));
    socket.connect(listener.address());
    Poco::Net::StreamSocket peer = listener.acceptConnection();
    liftDeadline(socket);
    const auto hang = Poco::Timespan(
        std::chrono::duration_cast<std::chrono::microseconds>(tvq::test::kHangDeadline).count());
    socket.setSendTimeout(hang);
    peer.setReceiveTimeout(hang);

    std::atomic<bool> closeSeen{false};
    auto reading = std::async(std::launch::async, [&] {
        std::vector<char> buffer(64 * 1024);
        try {
            for (int n; (n = peer.receiveBytes(buffer.data(), static_cast<int>(buffer.size()))) > 0;)
                if (buffer[n - 1] == static_cast<char>(0xE8)) closeSeen = true;
        } catch (const Poco::Exception&) {
        }
    });
    std::atomic<int> sends{0};
    auto sending = std::async(std::launch::async, [&] {
        const char byte = 'x';
        try {
            for (;; ++sends) socket.sendBytes(&byte, 1); // nearly always inside a send
        } catch (const Poco::Exception& e) {
            return e.displayText();
        }
    });
    for (auto until = std::chrono::steady_clock::now() + tvq::test::kHangDeadline;
         sends < 1000 && std::chrono::steady_clock::now() < until;)
        std::this_thread::yield();
    DeviceExchanges::process().stopAll();
    ASSERT_EQ(sending.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
    EXPECT_EQ(sending.get(), "I/O error: the service is stopping");

    sayGoodbye(socket);
    const char close[2] = {0x03, static_cast<char>(0xE8)};
    EXPECT_NO_THROW(EXPECT_EQ(socket.sendBytes(close, 2), 2)) << "the goodbye did not go";
    socket.close();
    ASSERT_EQ(reading.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
    EXPECT_TRUE(closeSeen);
    DeviceExchanges::process().resume();
}
