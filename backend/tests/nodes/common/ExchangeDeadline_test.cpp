#include "nodes/common/CappedReply.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/ExchangeDeadline.h"
#include "peers/HostilePeer.h"
#include "support/HangDeadline.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/SecureStreamSocket.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

using namespace tvq::nodes;
using tvq::test::HostilePeer;

TEST(ExchangeDeadline, SaysItsBudgetAndThrowsOnceItHasPassed) {
    EXPECT_EQ(ExchangeDeadline().expiredText(), "no complete reply within 5 s");
    EXPECT_EQ(ExchangeDeadline(std::chrono::milliseconds(2500)).expiredText(), "no complete reply within 2.5 s");

    const ExchangeDeadline open(std::chrono::seconds(60));
    EXPECT_FALSE(open.expired());
    EXPECT_GT(open.left().totalMicroseconds(), 0);

    const ExchangeDeadline past(std::chrono::milliseconds(0));
    EXPECT_TRUE(past.expired());
    try {
        past.left();
        FAIL() << "no exception";
    } catch (const Poco::TimeoutException& e) {
        EXPECT_EQ(e.displayText(), "Timeout: no complete reply within 0 s");
    }
}

// A reply trickled a byte a second keeps every single read short; the deadline still ends
// the whole of it.
TEST(DeadlineSocket, ATrickledReplyEndsAtTheDeadline) {
    HostilePeer peer(HostilePeer::Mode::Trickle, "200 OK", "0");
    const ExchangeDeadline deadline(std::chrono::milliseconds(2500));
    Poco::Net::StreamSocket socket = deadlineSocket(deadline);
    socket.connect(Poco::Net::SocketAddress("127.0.0.1", peer.port()));
    std::string received;
    try {
        char byte = 0;
        while (socket.receiveBytes(&byte, 1) > 0) received += byte;
        FAIL() << "the peer never ends its reply";
    } catch (const Poco::TimeoutException& e) {
        EXPECT_EQ(e.displayText(), "Timeout: no complete reply within 2.5 s");
    }
    EXPECT_TRUE(deadline.expired());
    EXPECT_FALSE(received.empty());
    // Waiting for readiness ends at the deadline too, without waiting out the time asked for.
    EXPECT_FALSE(socket.poll(Poco::Timespan(3600, 0), Poco::Net::Socket::SELECT_READ));
    socket.close();
    EXPECT_TRUE(peer.waitHungUp(1));
}

namespace {

// A GET / to the peer on a session under `deadline`, its request sent.
std::unique_ptr<Poco::Net::HTTPClientSession> askRoot(const HostilePeer& peer, const ExchangeDeadline& deadline) {
    auto session = deadlineHttpSession("127.0.0.1", peer.port(), deadline);
    Poco::Net::HTTPRequest request("GET", "/", Poco::Net::HTTPMessage::HTTP_1_1);
    session->sendRequest(request);
    return session;
}

// The body of the peer's answer to GET /, read up to `cap`.
CappedReply rootBody(const HostilePeer& peer, std::size_t cap) {
    const ExchangeDeadline deadline(std::chrono::seconds(60));
    auto session = askRoot(peer, deadline);
    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    return readCappedBody(*session, in, cap);
}

} // namespace

TEST(DeadlineSocket, AnHttpReplyTrickledInItsHeadersEndsAtTheDeadline) {
    HostilePeer peer(HostilePeer::Mode::Trickle, "HTTP/1.1 200 OK\r\nX-Slow: ", "a");
    const ExchangeDeadline deadline(std::chrono::milliseconds(2500));
    auto session = askRoot(peer, deadline);
    Poco::Net::HTTPResponse response;
    EXPECT_THROW(session->receiveResponse(response), Poco::TimeoutException);
    EXPECT_TRUE(deadline.expired());
}

TEST(DeadlineSocket, AFloodedBodyIsCutAtTheCap) {
    HostilePeer peer(HostilePeer::Mode::Flood, "HTTP/1.1 200 OK\r\n\r\n", std::string(4096, 'x'));
    const CappedReply reply = rootBody(peer, 100000);
    EXPECT_TRUE(reply.cut);
    EXPECT_EQ(reply.bytes.size(), 100000u);
    EXPECT_EQ(replyTooLargeText(100000), "reply larger than 100000 bytes");
}

TEST(DeadlineSocket, AWholeBodyWithinTheCapIsNotCut) {
    HostilePeer peer(HostilePeer::Mode::Trickle, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", " ",
                     std::chrono::milliseconds(1));
    const CappedReply reply = rootBody(peer, 3);
    EXPECT_FALSE(reply.cut);
    EXPECT_EQ(reply.bytes, "abc");
}

// A TLS hand-shake reads the descriptor itself, past the socket's own time-outs: a server that
// goes quiet after STARTTLS still ends the exchange soon after its deadline.
TEST(DeadlineSocket, ATlsHandshakeWithASilentServerEndsAtTheDeadline) {
    HostilePeer peer(HostilePeer::Mode::Silent, "", "");
    const ExchangeDeadline deadline(std::chrono::milliseconds(1500));
    auto handshake = std::async(std::launch::async, [&] {
        Poco::Net::StreamSocket socket = deadlineSocket(deadline);
        socket.connect(Poco::Net::SocketAddress("127.0.0.1", peer.port()));
        socket.setReceiveTimeout(Poco::Timespan(3600, 0)); // what a library may leave on it
        Poco::Net::Context::Ptr context =
            new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", Poco::Net::Context::VERIFY_NONE);
        try {
            Poco::Net::SecureStreamSocket secure = Poco::Net::SecureStreamSocket::attach(socket, context);
            char byte = 0;
            secure.receiveBytes(&byte, 1);
            return false;
        } catch (const Poco::Exception&) {
            return true;
        }
    });
    ASSERT_EQ(handshake.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
    EXPECT_TRUE(handshake.get()) << "the silent server completed a hand-shake";
    EXPECT_TRUE(deadline.expired());
}

// Waits of a bound of their own: a device that answers each step within it gets through, however
// long the steps take together, up to their sum; one that trickles is still ended by the sum.
TEST(DeadlineSocket, StepsEachWithinTheirWaitGetThroughAndTheSumEndsATrickle) {
    HostilePeer peer(HostilePeer::Mode::Trickle, "", "a", std::chrono::milliseconds(100));
    const ExchangeDeadline deadline(ExchangeWaits{std::chrono::seconds(1), 4});
    EXPECT_EQ(deadline.budget(), std::chrono::seconds(4));
    Poco::Net::StreamSocket socket = deadlineSocket(deadline);
    socket.connect(Poco::Net::SocketAddress("127.0.0.1", peer.port()));
    std::string received;
    char byte = 0;
    // Fifteen steps of 100 ms: longer together than one wait may take.
    while (received.size() < 15 && socket.receiveBytes(&byte, 1) > 0) received += byte;
    EXPECT_EQ(received, std::string(15, 'a'));
    try {
        while (socket.receiveBytes(&byte, 1) > 0) {
        }
        FAIL() << "the peer never ends its reply";
    } catch (const Poco::TimeoutException& e) {
        EXPECT_EQ(e.displayText(), "Timeout: no complete reply within 4 s");
    }
    EXPECT_TRUE(deadline.expired());
    socket.close();
    EXPECT_TRUE(peer.waitHungUp(1));
}

// A device that says nothing is given up after one wait, not after the sum of all of them.
TEST(DeadlineSocket, ASilentDeviceIsGivenUpAfterOneWait) {
    HostilePeer peer(HostilePeer::Mode::Silent, "", "");
    const ExchangeDeadline deadline(ExchangeWaits{std::chrono::seconds(1), 600});
    Poco::Net::StreamSocket socket = deadlineSocket(deadline);
    socket.connect(Poco::Net::SocketAddress("127.0.0.1", peer.port()));
    char byte = 0;
    EXPECT_THROW(socket.receiveBytes(&byte, 1), Poco::TimeoutException);
    EXPECT_FALSE(deadline.expired());
    socket.close();
    EXPECT_TRUE(peer.waitHungUp(1));
}
