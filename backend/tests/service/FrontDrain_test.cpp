// The front's drain at the service's stop: the requests waiting for a worker, and those that come
// meanwhile, are answered 503 with Retry-After instead of being reset; requests being served
// finish and their answers go out, for as long as a request must not be cut (an import) even past
// the drain's time; past that time, the drain ends without waiting for the rest.

#include "support/HangDeadline.h"
#include "support/HeldRequests.h"
#include "support/LogCapture.h"

#include "FrontTestServer.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <gtest/gtest.h>

#include <atomic>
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
            return test::request("127.0.0.1", socket_.address().port(), "GET", path);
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

    // Its time is over at once, but the kept requests must end (as an import under way must).
    auto drained = std::async(std::launch::async, [this] {
        front_->drain(Clock::now(), [this] { return !waits_.isReleased(); });
    });
    for (auto& reply : queued) expectTurnedAway(reply, "a request waiting for a worker");
    auto late = ask("/quick");
    expectTurnedAway(late, "a request that came during the drain");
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

} // namespace
} // namespace tvq
