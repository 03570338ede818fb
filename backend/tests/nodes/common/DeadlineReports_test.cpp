// The exchange plumbing tells the device call gate when an exchange misses its deadline, so no
// kind checks it on its own; a healthy device that answers slowly within the deadline is never
// reported.
#include "core/DeadlineRecord.h"
#include "core/DeviceCallGate.h"
#include "core/GatedDeviceCalls.h"
#include "core/StubNode.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/ExchangeDeadline.h"
#include "nodes/common/HttpExchange.h"
#include "peers/HostilePeer.h"
#include "support/HangDeadline.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tvq;
using namespace std::chrono_literals;

namespace {

Poco::Logger& testLogger() { return Poco::Logger::get("DeadlineReportsTest"); }

// A node whose every write is one HTTP request to the device, as the HTTP kinds make it.
class HttpWriteNode : public StubNode {
public:
    HttpWriteNode(uint16_t port, std::chrono::milliseconds budget)
        : StubNode("http", "http", "127.0.0.1", port, "", &testLogger()), budget_(budget) {}
    std::string type() const override { return "http-write"; }
    std::string displayName() const override { return "HTTP write"; }
    NodeTransport transport() const override { return Tcp; }

    bool set(const std::string& path, const std::string& value) override {
        nodes::HttpExchange exchange;
        exchange.tag = "TEST";
        exchange.host = host();
        exchange.port = port();
        exchange.budget = budget_;
        nodes::HttpExchange::Answer answer;
        return exchange.perform("POST", path, value, logger(), answer) && answer.status == 200;
    }

private:
    const std::chrono::milliseconds budget_;
};

// An HTTP device that answers every request after `delay`, each on its own connection.
class SlowHttpDevice {
public:
    explicit SlowHttpDevice(std::chrono::milliseconds delay) : delay_(delay) {
        acceptor_ = std::thread([this] {
            for (;;) {
                Poco::Net::StreamSocket client;
                try {
                    client = server_.acceptConnection();
                } catch (...) {
                    return;
                }
                if (stop_) return;
                std::lock_guard<std::mutex> lock(mutex_);
                servers_.emplace_back([this, client]() mutable { serve(client); });
            }
        });
    }
    ~SlowHttpDevice() {
        stop_ = true;
        try {
            Poco::Net::StreamSocket wake(server_.address()); // ends the accept
        } catch (...) {
        }
        acceptor_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& t : servers_) t.join();
    }
    uint16_t port() const { return server_.address().port(); }
    int answered() const { return answered_; }

private:
    void serve(Poco::Net::StreamSocket client) {
        try {
            std::string head;
            char buffer[1024];
            client.setReceiveTimeout(Poco::Timespan(60, 0));
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int n = client.receiveBytes(buffer, sizeof buffer);
                if (n <= 0) return;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            std::this_thread::sleep_for(delay_); // the device's own pace, not a wait of the test
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            ++answered_; // before the reply: the caller may count as soon as it has it
            client.sendBytes(reply.data(), static_cast<int>(reply.size()));
            client.shutdownSend();
        } catch (...) {
        }
    }

    const std::chrono::milliseconds delay_;
    Poco::Net::ServerSocket server_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::mutex mutex_;
    std::thread acceptor_;
    std::vector<std::thread> servers_;
};

} // namespace

TEST(DeadlineReports, AnExchangeDeadlineAskedPastItsEndMarksTheCall) {
    DeadlineRecordScope call;
    EXPECT_THROW(nodes::ExchangeDeadline(0ms).left(), Poco::TimeoutException);
    EXPECT_TRUE(call.record().missed());
    EXPECT_EQ(call.record().reason(), "no complete reply within 0 s");
}

// A silent device, reached through the deadline socket or an HTTP exchange, marks the call with
// the text of the bound it missed: the whole deadline's, or one wait's (an HTTP exchange gives
// each wait its budget).
TEST(DeadlineReports, ASilentDeviceMarksTheCallWithTheDeadline) {
    test::HostilePeer silent(test::HostilePeer::Mode::Silent, "", "");
    const std::pair<std::function<void()>, std::string> exchanges[] = {
        {[&] {
            Poco::Net::StreamSocket socket = nodes::deadlineSocket(nodes::ExchangeDeadline(100ms));
            socket.connect(silent.address());
            char byte = 0;
            EXPECT_THROW(socket.receiveBytes(&byte, 1), Poco::TimeoutException);
        }, "no complete reply within 0.1 s"},
        {[&] {
            nodes::HttpExchange exchange;
            exchange.tag = "TEST";
            exchange.host = "127.0.0.1";
            exchange.port = silent.port();
            exchange.budget = 100ms;
            nodes::HttpExchange::Answer answer;
            EXPECT_FALSE(exchange.perform("GET", "/", "", testLogger(), answer));
        }, "no answer within 0.1 s"},
    };
    for (const auto& [exchange, reason] : exchanges) {
        DeadlineRecordScope call;
        exchange();
        EXPECT_TRUE(call.record().missed());
        EXPECT_EQ(call.record().reason(), reason);
    }
}

// Through the gate: a silent HTTP device is told with the reason (it turns suspect, and failing
// once asked again in vain).
TEST(DeadlineReports, ASilentHttpDeviceTurnsFailingThroughTheGate) {
    test::HostilePeer silent(test::HostilePeer::Mode::Silent, "", "");
    HttpWriteNode node(silent.port(), 100ms);
    std::string refusal;
    EXPECT_FALSE(gatedSet(node, "/x", "1", refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(node.callGate()->missReason(), "no answer within 0.1 s");
}

// A healthy device that takes 300 ms for every answer gets every write of a burst from eight
// threads, and is never taken for failing.
TEST(DeadlineReports, AHealthySlowHttpDeviceGetsEveryWriteOfABurst) {
    constexpr int kWrites = 8;
    SlowHttpDevice device(300ms);
    HttpWriteNode node(device.port(), nodes::ExchangeDeadline::kDefaultBudget);
    std::vector<std::future<std::string>> writes;
    for (int i = 0; i < kWrites; ++i)
        writes.push_back(std::async(std::launch::async, [&node, i] {
            std::string refusal;
            const bool sent = gatedSet(node, "/x", std::to_string(i), refusal);
            return sent ? std::string("sent") : "not sent: " + refusal;
        }));
    for (auto& write : writes) EXPECT_EQ(write.get(), "sent");
    EXPECT_EQ(device.answered(), kWrites);
    EXPECT_EQ(node.callGate()->failingReason(), "");
}
