// Workers of the HTTP front that wait on devices give their place back: a standby thread starts
// and serves the next request, however many requests wait on devices; standby threads no place
// needs end after a while idle, and the stop joins every thread.

#include "support/HangDeadline.h"
#include "support/LogCapture.h"

#include "FrontTestServer.h"

#include "core/DeviceWaitBound.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using namespace std::chrono_literals;

// Answers every request; "/device" parks on a device until the test lets the device answer.
class DeviceWaitHandler : public Poco::Net::HTTPRequestHandler {
public:
    DeviceWaitHandler(DeviceWaitBound& bound, std::shared_future<void> answered)
        : bound_(bound), answered_(std::move(answered)) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        std::string refusal;
        if (request.getURI() == "/device") {
            const DeviceWaitBound::Parking parked = bound_.park(&kDevice, refusal);
            answered_.wait();
        }
        response.setContentLength(2);
        response.send() << "ok";
    }

private:
    static constexpr int kDevice = 0;
    DeviceWaitBound& bound_;
    std::shared_future<void> answered_;
};

class DeviceWaitFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    DeviceWaitFactory(DeviceWaitBound& bound, std::shared_future<void> answered)
        : bound_(bound), answered_(std::move(answered)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new DeviceWaitHandler(bound_, answered_);
    }

private:
    DeviceWaitBound& bound_;
    std::shared_future<void> answered_;
};

template <class Reached>
bool waitUntil(Reached reached) {
    const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(FrontDeviceWaits, WorkersWaitingOnDevicesLeaveTheirPlacesToOthers) {
    test::LogCapture log;
    DeviceWaitBound bound;
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    HttpFrontLimits limits;
    limits.workers = 2;
    limits.idleThreadEnds = 50ms; // standby threads end soon after the waits are over
    HttpFront front(new DeviceWaitFactory(bound, answered), socket, params, limits, log.logger());
    front.start();
    EXPECT_EQ(front.threads(), 2);
    const auto port = socket.address().port();

    // Four times as many requests wait on the device as there are workers.
    std::vector<std::future<test::Reply>> waits;
    for (int i = 0; i < 8; ++i)
        waits.push_back(std::async(std::launch::async, [port] {
            return test::request("127.0.0.1", port, "GET", "/device");
        }));
    ASSERT_TRUE(waitUntil([&] { return front.parkedOnDevices() == 8; }));
    EXPECT_EQ(bound.parked(), 8u);
    EXPECT_GE(front.threads(), 2 + 8); // a thread for each place, and each worker parked
    for (int i = 0; i < 3; ++i) EXPECT_EQ(test::request("127.0.0.1", port, "GET", "/health").status, 200);

    answer.set_value();
    for (auto& wait : waits) EXPECT_EQ(wait.get().status, 200);
    EXPECT_EQ(bound.parked(), 0u);
    ASSERT_TRUE(waitUntil([&] { return front.parkedOnDevices() == 0 && front.threads() == 2; }));
    EXPECT_EQ(test::request("127.0.0.1", port, "GET", "/health").status, 200);
    front.stop(); // joins every thread, the ended ones too
}

} // namespace
} // namespace tvq
