// The front's drain at the service's stop: it stops listening, so a new connection is refused at
// its connect; the requests waiting for a worker, and those read or being read meanwhile, are
// answered 503 with Retry-After and a close instead of being reset; requests being served finish
// and their answers go out, for as long as a request must not be cut (an import) even past the
// drain's time, never past its latest; past that time, the drain ends without waiting for the
// rest, and the stop still answers a request it was reading.

#include "support/HangDeadline.h"
#include "support/HeldRequests.h"
#include "support/LogCapture.h"
#include "support/RawSocketText.h"

#include "FrontTestServer.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetException.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

namespace tvq {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// "/wait" keeps its worker until the test ends the waits, as the stop ends a save's wait, and is
// then answered 503; every other request is answered 200 at once.
using Waits = test::HeldRequests;

class WaitHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit WaitHandler(Waits& waits) : waits_(waits) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        if (request.getURI() == "/wait") {
            waits_.hold();
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_SERVICE_UNAVAILABLE);
            response.set("Retry-After", "1");
            response.setContentLength(7);
            response.send() << "stopped";
            return;
        }
        response.setContentLength(2);
        response.send() << "ok";
    }

private:
    Waits& waits_;
};

class WaitFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit WaitFactory(Waits& waits) : waits_(waits) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new WaitHandler(waits_);
    }

private:
    Waits& waits_;
};

class FrontDrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpFrontLimits limits;
        limits.workers = 2;
        limits.reserve = 0;
        limits.maxBusyPerUser = 2;
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        front_ = std::make_unique<HttpFront>(new WaitFactory(waits_), socket_, params, limits, log_.logger());
        front_->start();
    }
    void TearDown() override {
        waits_.release();
        front_->stop();
    }
    std::future<test::Reply> ask(const std::string& path) {
        return std::async(std::launch::async, [this, path] {
            return test::request("127.0.0.1", front_->port(), "GET", path);
        });
    }
    // Both workers kept by "/wait".
    std::vector<std::future<test::Reply>> keepBothWorkers() {
        std::vector<std::future<test::Reply>> kept;
        kept.push_back(ask("/wait"));
        kept.push_back(ask("/wait"));
        EXPECT_TRUE(waits_.waitForHeld(2));
        return kept;
    }
    template <class Reached>
    static bool eventually(Reached reached) {
        const auto until = Clock::now() + test::kHangDeadline;
        while (!reached()) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    static void expectTurnedAway(std::future<test::Reply>& reply, const std::string& what) {
        ASSERT_EQ(reply.wait_for(test::kHangDeadline), std::future_status::ready) << what;
        const test::Reply r = reply.get();
        EXPECT_EQ(r.status, 503) << what;
        EXPECT_EQ(r.header("Retry-After"), "5") << what;
        EXPECT_NE(r.body.find("the service is stopping"), std::string::npos) << what << ": " << r.body;
    }

    Poco::Net::StreamSocket openConnection() {
        Poco::Net::StreamSocket socket;
        socket.connect(Poco::Net::SocketAddress("127.0.0.1", front_->port()), Poco::Timespan(test::kHangDeadline.count(), 0));
        return socket;
    }
    static std::string quickRequest(bool keepAlive = false) {
        return std::string("GET /quick HTTP/1.1\r\nHost: x\r\n") + (keepAlive ? "" : "Connection: close\r\n") +
               "\r\n";
    }
    struct Answer {
        std::string text;
        bool reset = false;
    };
    static Answer readAnswer(Poco::Net::StreamSocket& socket) {
        Answer a;
        a.text = test::readUntilClose(socket, a.reset);
        return a;
    }
    // 503 with Retry-After, the connection closed after it (never reset).
    static void expectStopping(const Answer& a, const std::string& what) {
        EXPECT_EQ(a.text.rfind("HTTP/1.1 503", 0), 0u) << what << ": " << a.text;
        EXPECT_NE(a.text.find("Retry-After: 5"), std::string::npos) << what << ": " << a.text;
        EXPECT_NE(a.text.find("Connection: Close"), std::string::npos) << what << ": " << a.text;
        EXPECT_NE(a.text.find("the service is stopping"), std::string::npos) << what << ": " << a.text;
        EXPECT_FALSE(a.reset) << what;
    }
    // A plain blocking connect: refused at once, not taken (nor left waiting for a SYN's answer).
    bool refusedAtConnect() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(front_->port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno == ECONNREFUSED;
        ::close(fd);
        return refused;
    }

    test::LogCapture log_;
    Poco::Net::ServerSocket socket_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    Waits waits_;
    std::unique_ptr<HttpFront> front_;
};

TEST_F(FrontDrainTest, EveryRequestIsAnsweredAndWorkThatMustEndEndsPastTheDrainsTime) {
    auto kept = keepBothWorkers();
    std::vector<std::future<test::Reply>> queued;
    queued.push_back(ask("/quick"));
    queued.push_back(ask("/quick"));
    ASSERT_TRUE(eventually([&] { return front_->requestsWaitingForWorker() == 2; }));

    Poco::Net::StreamSocket early = openConnection();
    ASSERT_TRUE(eventually([&] { return front_->openConnections() == 5; }));
    // Its time is over at once, but the kept requests must end (as an import under way must).
    auto drained = std::async(std::launch::async, [this] {
        front_->drain(Clock::now(), [this] { return !waits_.isReleased(); });
    });
    for (auto& reply : queued) expectTurnedAway(reply, "a request waiting for a worker");
    auto late = std::async(std::launch::async, [&early] {
        test::sendText(early, quickRequest());
        return readAnswer(early);
    });
    ASSERT_EQ(late.wait_for(test::kHangDeadline), std::future_status::ready);
    expectStopping(late.get(), "a request sent during the drain on a connection opened before it");
    EXPECT_EQ(drained.wait_for(0s), std::future_status::timeout) << "the kept requests have not ended";

    waits_.release(); // the stop ended their waits: they answer
    ASSERT_EQ(drained.wait_for(test::kHangDeadline), std::future_status::ready);
    for (auto& reply : kept) {
        ASSERT_EQ(reply.wait_for(test::kHangDeadline), std::future_status::ready);
        const test::Reply r = reply.get();
        EXPECT_EQ(r.status, 503);
        EXPECT_EQ(r.body, "stopped") << "the worker's own answer went out whole";
    }
    front_->stop();
}

TEST_F(FrontDrainTest, TheDrainEndsAtItsTimeWhenNothingMustEnd) {
    auto kept = keepBothWorkers();
    auto drained = std::async(std::launch::async, [this] { front_->drain(Clock::now() + 50ms); });
    ASSERT_EQ(drained.wait_for(test::kHangDeadline), std::future_status::ready);
    EXPECT_FALSE(waits_.isReleased());
    waits_.release();
    front_->stop();
    for (auto& reply : kept) reply.wait();
}

TEST_F(FrontDrainTest, NewConnectionsAreRefusedAtConnectAndEveryRequestTakenIsAnswered) {
    // Before the drain: a connection that has sent nothing yet, one that has sent half a head,
    // and a kept-alive one idle after its answer.
    Poco::Net::StreamSocket silent = openConnection();
    Poco::Net::StreamSocket half = openConnection();
    test::sendText(half, "GET /quick HTTP/1.1\r\n");
    Poco::Net::StreamSocket idle = openConnection();
    test::sendText(idle, quickRequest(true));
    char first[12] = {};
    idle.setReceiveTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
    ASSERT_EQ(idle.receiveBytes(first, sizeof first), int(sizeof first));
    ASSERT_EQ(std::string(first, sizeof first), "HTTP/1.1 200");
    ASSERT_TRUE(eventually([&] { return front_->openConnections() == 3; }));

    auto drained = std::async(std::launch::async, [this] { front_->drain(Clock::now() + test::kHangDeadline); });
    ASSERT_TRUE(eventually([&] { return !front_->listening(); }));
    EXPECT_TRUE(refusedAtConnect()) << "a connection made once the drain began";

    // The idle one closes at once, gently: the rest of its first answer, then the end.
    const Answer idleEnd = readAnswer(idle);
    EXPECT_FALSE(idleEnd.reset);
    EXPECT_EQ(idleEnd.text.find("HTTP/1.1"), std::string::npos) << idleEnd.text;
    // The drain waits for the requests on their way, and answers them.
    EXPECT_EQ(drained.wait_for(0s), std::future_status::timeout);
    test::sendText(silent, quickRequest());
    test::sendText(half, "Host: x\r\n\r\n");
    expectStopping(readAnswer(silent), "a request sent during the drain on a connection taken before it");
    expectStopping(readAnswer(half), "a request whose head was arriving when the drain began");
    ASSERT_EQ(drained.wait_for(test::kHangDeadline), std::future_status::ready) << "nothing is left to answer";
}

TEST_F(FrontDrainTest, TheDrainEndsAtItsLatestEvenWhileWorkMustEnd) {
    auto kept = keepBothWorkers();
    auto drained = std::async(std::launch::async, [this] {
        front_->drain(Clock::now(), [] { return true; }, Clock::now() + 50ms);
    });
    ASSERT_EQ(drained.wait_for(test::kHangDeadline), std::future_status::ready);
    EXPECT_FALSE(waits_.isReleased());
    waits_.release();
    front_->stop();
    for (auto& reply : kept) reply.wait();
}

TEST_F(FrontDrainTest, ARequestStillArrivingWhenTheDrainRunsOutIsAnsweredAtTheStop) {
    Poco::Net::StreamSocket half = openConnection();
    test::sendText(half, "GET /quick HTTP/1.1\r\n");
    Poco::Net::StreamSocket silent = openConnection();
    ASSERT_TRUE(eventually([&] { return front_->openConnections() == 2; }));
    front_->drain(Clock::now() + 50ms);
    front_->stop();
    expectStopping(readAnswer(half), "a request whose head was arriving at the stop");
    const Answer nothing = readAnswer(silent);
    EXPECT_EQ(nothing.text, "") << "a connection that sent nothing closes";
    EXPECT_FALSE(nothing.reset);
}

} // namespace
} // namespace tvq
