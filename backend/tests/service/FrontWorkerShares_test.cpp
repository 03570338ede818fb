// The front's workers are shared per user, with a reserve for the administrator: one user's
// requests hold at most its share, and once only the reserve is free, only the administrator is
// served; callers waiting on a result many share hold no worker. Users here are named by a test
// header; requests to /hold keep their worker until the test lets them go, requests to /aside
// wait aside as long.

#include "service/front/HttpFront.h"
#include "service/front/PacedSocket.h"
#include "support/HangDeadline.h"
#include "support/HeldRequests.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using SharedHolds = test::HeldRequests;

class HoldingHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit HoldingHandler(SharedHolds& holds) : holds_(holds) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        if (request.getURI() == "/hold") holds_.hold();
        if (request.getURI() == "/aside") {
            const WaitingAside aside(request); // as callers waiting on one shared build do
            holds_.hold();
        }
        if (request.getURI() == "/aside-or-busy") {
            const WaitingAside aside(request); // as saves behind an import do
            if (aside.keepsWorker()) {
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_SERVICE_UNAVAILABLE);
                response.setContentLength(0);
                response.send();
                return;
            }
            holds_.hold();
        }
        response.setContentLength(2);
        response.send() << "ok";
    }

private:
    SharedHolds& holds_;
};

class HoldingFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit HoldingFactory(SharedHolds& holds) : holds_(holds) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new HoldingHandler(holds_);
    }

private:
    SharedHolds& holds_;
};

class FrontWorkerSharesTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpFrontLimits limits;
        limits.workers = 4;
        limits.maxBusyPerUser = 2;
        limits.reserve = 1;
        start(limits);
    }
    void start(const HttpFrontLimits& limits) {
        if (front_) {
            holds_.release();
            for (auto& reply : replies_) reply.wait();
            replies_.clear();
            front_->stop();
            front_.reset();
            std::lock_guard lock(holds_.mutex);
            holds_.held = 0;
            holds_.released = false;
        }
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(false);
        front_ = std::make_unique<HttpFront>(new HoldingFactory(holds_), socket_, params, limits, logger_);
        // Every caller comes from loopback: who it is and whether it is the administrator come
        // from the test's headers alone.
        front_->setWorkerUser([](const Poco::Net::HTTPRequest& head, const Caller&) {
            return WorkerUser{{head.get("X-Test-User", ""), head.has("X-Test-Admin")}, false};
        });
        front_->start();
    }
    void TearDown() override {
        holds_.release();
        for (auto& reply : replies_) reply.wait();
        front_->stop();
    }
    // The request in a thread of its own: its status once answered.
    std::shared_future<int> ask(const std::string& path, const std::string& user, bool admin = false) {
        auto reply = std::async(std::launch::async, [this, path, user, admin] {
            Poco::Net::HTTPClientSession session("127.0.0.1", socket_.address().port());
            session.setTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
            Poco::Net::HTTPRequest request("GET", path, Poco::Net::HTTPMessage::HTTP_1_1);
            request.set("X-Test-User", user);
            if (admin) request.set("X-Test-Admin", "1");
            session.sendRequest(request);
            Poco::Net::HTTPResponse response;
            std::string body;
            Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
            return int(response.getStatus());
        }).share();
        replies_.push_back(reply);
        return reply;
    }
    // Asks in line order: the front sees each request before the next one is sent.
    void inLine(std::size_t requests) {
        const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
        while (front_->requestsWaitingForWorker() + std::size_t(holds_.count()) < requests &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    static bool answered(const std::shared_future<int>& reply) {
        return reply.wait_for(test::kHangDeadline) == std::future_status::ready && reply.get() == 200;
    }
    static bool pending(const std::shared_future<int>& reply) {
        return reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }

    Poco::Logger& logger_ = Poco::Logger::get("FrontWorkerSharesTest");
    Poco::Net::ServerSocket socket_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    SharedHolds holds_;
    std::unique_ptr<HttpFront> front_;
    std::vector<std::shared_future<int>> replies_;
};

TEST_F(FrontWorkerSharesTest, OneUserHoldsItsShareAndAnotherUserIsServedBesideIt) {
    for (int i = 0; i < 4; ++i) ask("/hold", "busy user");
    ASSERT_TRUE(holds_.waitForHeld(2));
    inLine(4);
    // Behind the busy user's waiting requests in line: served, so those were passed over.
    EXPECT_TRUE(answered(ask("/quick", "other user")));
    EXPECT_EQ(holds_.count(), 2);
}

TEST_F(FrontWorkerSharesTest, ByDefaultOneUserLeavesWorkersForOthersBesideTheReserve) {
    start(HttpFrontLimits{}); // the service's own: 16 workers, 4 of them the reserve
    for (int i = 0; i < 16; ++i) ask("/hold", "busy user");
    ASSERT_TRUE(holds_.waitForHeld(6));
    inLine(16);
    EXPECT_TRUE(answered(ask("/quick", "other user")));
    EXPECT_EQ(holds_.count(), 6);
}

TEST_F(FrontWorkerSharesTest, TheLastFreeWorkerIsTheAdministrators) {
    ask("/hold", "first user");
    ask("/hold", "first user");
    ask("/hold", "second user");
    ASSERT_TRUE(holds_.waitForHeld(3));
    const auto third = ask("/quick", "third user");
    inLine(4);
    EXPECT_TRUE(answered(ask("/quick", "administrator", true)));
    EXPECT_TRUE(pending(third)); // passed over by the administrator behind it
    holds_.release();
    EXPECT_TRUE(answered(third));
}

TEST_F(FrontWorkerSharesTest, CallersWaitingOnASharedResultHoldNoWorker) {
    // Three times the workers, each its own user: more than the workers and the places a stalled
    // reply may give together.
    constexpr int kWaiting = 12;
    for (int i = 0; i < kWaiting; ++i) ask("/aside", "waiting user " + std::to_string(i));
    ASSERT_TRUE(holds_.waitForHeld(kWaiting));
    EXPECT_TRUE(answered(ask("/quick", "other user")));
}

// One user's waits aside take its share of them and the places given back, and no more: the
// ones past that are told so at once (as saves behind an import are answered busy), none keeps a
// worker, and another user is served beside them all.
TEST_F(FrontWorkerSharesTest, WaitsAsidePastTheirUsersRoomAreAnsweredAtOnce) {
    constexpr int kAsked = 12;
    std::vector<std::shared_future<int>> asked;
    for (int i = 0; i < kAsked; ++i) asked.push_back(ask("/aside-or-busy", "saving user"));
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    const auto told = [&] {
        int n = 0;
        for (const auto& reply : asked)
            if (!pending(reply)) ++n;
        return n;
    };
    while (holds_.count() + told() < kAsked && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int waiting = holds_.count();
    std::printf("of %d waits aside of one user: %d wait, %d answered at once\n", kAsked, waiting, told());
    EXPECT_EQ(waiting + told(), kAsked);
    EXPECT_GE(waiting, 2) << "its share of waits aside";
    EXPECT_GT(told(), 0);
    for (const auto& reply : asked)
        if (!pending(reply)) EXPECT_EQ(reply.get(), 503);
    EXPECT_TRUE(answered(ask("/quick", "other user")));
    holds_.release();
    for (const auto& reply : asked) EXPECT_TRUE(reply.wait_for(test::kHangDeadline) == std::future_status::ready);
}

}  // namespace
}  // namespace tvq
