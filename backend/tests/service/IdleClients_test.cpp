// Idle and slow clients against the HTTP front, from non-loopback addresses inside a private
// network namespace: they must not keep anybody else from being served.

#include "FrontTestServer.h"
#include "PrivateNetwork.h"
#include "support/LogCapture.h"

#include "service/sessions/SessionAuth.h"

#include <Poco/Net/NetException.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tvq {
namespace {

const bool registered = test::PrivateNetworkEnvironment::install();

constexpr const char* kAttacker = test::PrivateNetwork::clientAddress;
// Another client: the server's own address, which is no loopback address either.
constexpr const char* kOther = test::PrivateNetwork::serverAddress;

class IdleClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network namespace: " << test::PrivateNetworkEnvironment::problem;
        dir_.createDirectories();
        SessionAuth::init(dir_.path() + "/ui_password.dat");
        start(limits());
    }
    // Idle connections stay for the whole test unless a test shortens the head deadline.
    static HttpFrontLimits limits(int headSeconds = 60) {
        HttpFrontLimits l;
        l.workers = 4;
        l.headTimeout = Poco::Timespan(headSeconds, 0);
        l.maxConnectionsPerAddress = 64;
        l.maxBusyPerUser = 2;
        return l;
    }
    void start(const HttpFrontLimits& l) {
        server_.reset();
        server_ = std::make_unique<test::FrontTestServer>(log_.logger(), test::PrivateNetwork::serverAddress, false, l);
    }
    Poco::Net::StreamSocket connectFrom(const char* source) {
        Poco::Net::StreamSocket socket(Poco::Net::SocketAddress::IPv4);
        socket.impl()->bind(Poco::Net::SocketAddress(source, 0), false);
        socket.connect(Poco::Net::SocketAddress(server_->host(), server_->port()), Poco::Timespan(10, 0));
        return socket;
    }
    test::Reply health() {
        return test::request(server_->host(), server_->port(), "GET", "/health", "", {}, kOther);
    }
    // True when the server closed the connection (end of stream or reset) before the wait ran out.
    static bool closedByServer(Poco::Net::StreamSocket& socket, int seconds) {
        socket.setReceiveTimeout(Poco::Timespan(seconds, 0));
        char buf[256];
        try {
            for (;;)
                if (socket.receiveBytes(buf, sizeof buf) <= 0) return true;
        } catch (const Poco::TimeoutException&) {
            return false;
        } catch (const Poco::Net::NetException&) {
            return true;
        }
    }
    bool waitForOpen(std::size_t n) {
        for (int i = 0; i < 500; ++i) {
            if (server_->front().openConnections() == n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    Poco::TemporaryFile dir_{};
    test::LogCapture log_;
    std::unique_ptr<test::FrontTestServer> server_;
};

TEST_F(IdleClientsTest, AThousandIdleOrSlowConnectionsFromOneAddressHoldUpNobody) {
    // A third send nothing, a third half a request head, a third a whole head whose body
    // never comes (each of those holds a worker until the body times out).
    std::vector<Poco::Net::StreamSocket> attackers;
    const std::string partial = "GET /health HTTP/1.1\r\nHost: 10.77.0.1\r\n";
    const std::string slowBody = "POST /api/health HTTP/1.1\r\nHost: 10.77.0.1\r\nContent-Length: 100000\r\n\r\n{";
    for (int i = 0; i < 1000; ++i) {
        attackers.push_back(connectFrom(kAttacker));
        const std::string& text = i % 3 == 1 ? partial : slowBody;
        try {
            if (i % 3 != 0) attackers.back().sendBytes(text.data(), int(text.size()));
        } catch (const Poco::Exception&) {
            // a refused connection may already be closed
        }
    }
    EXPECT_TRUE(log_.waitFor("HTTP front: 10.77.0.2 holds 64 connections, refusing more"));
    // Bodies refused unread close after their answer and give their place back at once; they
    // linger a while, at most as many again.
    EXPECT_LE(server_->front().connectionsOf(Poco::Net::IPAddress(kAttacker)), 64u);
    EXPECT_LE(server_->front().openConnections(), 2 * 64u);

    std::chrono::steady_clock::duration slowest{};
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = health();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - t0);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, R"({"status":"ok","service":"tolvareen"})");
    }
    std::cout << "slowest /health beside 1000 idle or slow connections: "
              << std::chrono::duration_cast<std::chrono::microseconds>(slowest).count() << " us\n";
    EXPECT_EQ(log_.count("refusing more"), 1u) << "logged once, not per connection";
}

TEST_F(IdleClientsTest, HeadsThatDoNotCompleteInTimeAreDropped) {
    start(limits(1));
    auto silent = connectFrom(kAttacker);
    auto partial = connectFrom(kAttacker);
    partial.sendBytes("GET /health HTTP/1.1\r\nHo", 24);
    EXPECT_TRUE(closedByServer(silent, 8));
    EXPECT_TRUE(closedByServer(partial, 8));
    EXPECT_TRUE(waitForOpen(0));
}

TEST_F(IdleClientsTest, ATrickledHeadIsDroppedToo) {
    // Sending one byte at a time does not extend the deadline.
    start(limits(1));
    auto slow = connectFrom(kAttacker);
    const std::string head = "GET /health HTTP/1.1\r\nHost: 10.77.0.1\r\nX-Pad: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    bool closed = false;
    for (std::size_t i = 0; i < head.size() && !closed; ++i) {
        try {
            slow.sendBytes(&head[i], 1);
        } catch (const Poco::Exception&) {
            closed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(closed || closedByServer(slow, 8));
}

// A client that sends each request on a fresh connection and keeps it open after reading the
// answer: the connections the front is closing hold none of its address's places, so round after
// round of 40 requests in flight is answered, while what lingers of them stays bounded.
TEST_F(IdleClientsTest, ConnectionsBeingClosedDoNotCountAgainstTheAddresssCap) {
    // An answer of known length: the front itself ends the connection after it, so by the time the
    // client reads the end, the connection is the front's to linger on or close.
    const std::string request = "GET /api/manifest HTTP/1.1\r\nHost: 10.77.0.1\r\nConnection: close\r\n\r\n";
    std::vector<Poco::Net::StreamSocket> answered; // kept open: the front lingers on each
    int ok = 0;
    int refused = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<Poco::Net::StreamSocket> inFlight;
        for (int i = 0; i < 40; ++i) {
            inFlight.push_back(connectFrom(kAttacker));
            inFlight.back().sendBytes(request.data(), int(request.size()));
        }
        for (auto& socket : inFlight) {
            socket.setReceiveTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
            std::string reply;
            char buf[1024];
            for (int n; (n = socket.receiveBytes(buf, sizeof buf)) > 0;)
                reply.append(buf, std::size_t(n));
            (reply.rfind("HTTP/1.1 200", 0) == 0 ? ok : refused) += 1;
            answered.push_back(socket);
        }
        // At most 64 lingering, and the one the front may be ending as the client reads its end.
        EXPECT_LE(server_->front().openConnections(), 64u + 1u) << "what lingers of one address is bounded";
    }
    std::cout << "requests on fresh connections, 40 in flight, answers kept open: " << ok << " answered 200, "
              << refused << " refused; the front holds " << server_->front().openConnections() << '\n';
    EXPECT_EQ(ok, 160);
    EXPECT_FALSE(log_.contains("refusing more"));
}

TEST_F(IdleClientsTest, KeptAliveConnectionsWaitWithoutAWorker) {
    // More idle kept-alive connections than workers; each may send its next request later.
    std::vector<std::unique_ptr<Poco::Net::HTTPClientSession>> sessions;
    for (int i = 0; i < 12; ++i) {
        Poco::Net::StreamSocket socket = connectFrom(i % 2 ? kAttacker : kOther);
        auto session = std::make_unique<Poco::Net::HTTPClientSession>(socket);
        session->setTimeout(Poco::Timespan(10, 0));
        session->setKeepAlive(true);
        Poco::Net::HTTPRequest req("GET", "/api/manifest", Poco::Net::HTTPMessage::HTTP_1_1);
        req.setHost(server_->host(), server_->port()); // a session made from a socket names none
        req.setKeepAlive(true);
        session->sendRequest(req);
        Poco::Net::HTTPResponse resp;
        std::string body;
        Poco::StreamCopier::copyToString(session->receiveResponse(resp), body);
        ASSERT_EQ(resp.getStatus(), 200);
        ASSERT_TRUE(resp.getKeepAlive());
        sessions.push_back(std::move(session));
    }
    EXPECT_EQ(health().status, 200);
    for (auto& session : sessions) {
        Poco::Net::HTTPRequest req("GET", "/api/manifest", Poco::Net::HTTPMessage::HTTP_1_1);
        req.setHost(server_->host(), server_->port());
        session->sendRequest(req);
        Poco::Net::HTTPResponse resp;
        std::string body;
        Poco::StreamCopier::copyToString(session->receiveResponse(resp), body);
        EXPECT_EQ(resp.getStatus(), 200) << "the same connection serves the next request";
    }
}

TEST_F(IdleClientsTest, OversizedHeadsAre431) {
    auto socket = connectFrom(kAttacker);
    std::string head = "GET /health HTTP/1.1\r\nX-Big: " + std::string(40000, 'b');
    try {
        socket.sendBytes(head.data(), int(head.size()));
    } catch (const Poco::Exception&) {
    }
    socket.setReceiveTimeout(Poco::Timespan(8, 0));
    char buf[512];
    const int n = socket.receiveBytes(buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, std::size_t(n)).rfind("HTTP/1.1 431 Request Header Fields Too Large\r\n", 0), 0u);
}

TEST_F(IdleClientsTest, ExemptAddressesHaveNoCap) {
    server_->front().setExempt([](const Poco::Net::IPAddress& a) { return a.toString() == kAttacker; });
    std::vector<Poco::Net::StreamSocket> held;
    for (int i = 0; i < 100; ++i) held.push_back(connectFrom(kAttacker));
    EXPECT_TRUE(waitForOpen(100));
    EXPECT_FALSE(log_.contains("refusing more"));
}

}  // namespace
}  // namespace tvq
