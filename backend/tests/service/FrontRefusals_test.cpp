// Connections the HTTP front refuses or ends while the client may still be sending: the client
// reads the whole answer with its reason and then a clean end, never a reset. A client that
// goes on sending after the answer is cut off all the same.

#include "support/HangDeadline.h"
#include "support/RawSocketText.h"
#include "support/LogCapture.h"

#include "service/front/HttpFront.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
namespace {

// "/hold" keeps its worker until released; "/refuse" answers 403 and ends the connection;
// everything answers at once without reading the request body.
struct Holds {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool released = false;
};

class Handler : public Poco::Net::HTTPRequestHandler {
public:
    explicit Handler(Holds& holds) : holds_(holds) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        if (request.getURI() == "/hold") {
            std::unique_lock lock(holds_.mutex);
            ++holds_.entered;
            holds_.changed.notify_all();
            holds_.changed.wait(lock, [&] { return holds_.released; });
        }
        if (request.getURI() == "/refuse") {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_FORBIDDEN);
            response.setKeepAlive(false);
            response.setContentLength(7);
            response.send() << "refused";
            return;
        }
        response.setContentLength(2);
        response.send() << "ok";
    }

private:
    Holds& holds_;
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit Factory(Holds& holds) : holds_(holds) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new Handler(holds_);
    }

private:
    Holds& holds_;
};

class FrontRefusalsTest : public ::testing::Test {
protected:
    void start(HttpFrontLimits limits) {
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        params->setTimeout(limits.headTimeout);
        front_ = std::make_unique<HttpFront>(new Factory(holds_), socket_, params, limits, log_.logger());
        front_->start();
    }
    void TearDown() override {
        release();
        if (front_) front_->stop();
    }
    void release() {
        std::lock_guard lock(holds_.mutex);
        holds_.released = true;
        holds_.changed.notify_all();
    }
    bool waitEntered(int n) {
        std::unique_lock lock(holds_.mutex);
        return holds_.changed.wait_for(lock, test::kHangDeadline, [&] { return holds_.entered >= n; });
    }
    Poco::Net::StreamSocket connect() {
        Poco::Net::StreamSocket socket;
        socket.connect(socket_.address(), Poco::Timespan(10, 0));
        return socket;
    }
    static void send(Poco::Net::StreamSocket& socket, const std::string& text) { test::sendText(socket, text); }
    static std::string readAll(Poco::Net::StreamSocket& socket, bool& reset) {
        return test::readUntilClose(socket, reset);
    }
    static std::string errorOf(const std::string& reply) {
        const auto body = reply.find("\r\n\r\n");
        if (body == std::string::npos) return "";
        try {
            auto json = Poco::JSON::Parser().parse(reply.substr(body + 4)).extract<Poco::JSON::Object::Ptr>();
            return json->getValue<bool>("ok") ? "" : json->getValue<std::string>("error");
        } catch (const Poco::Exception&) {
            return "";
        }
    }
    bool waitForOpen(std::size_t n) {
        const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
        while (front_->openConnections() != n) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polls a count, waits for no event
        }
        return true;
    }

    test::LogCapture log_;
    Holds holds_;
    Poco::Net::ServerSocket socket_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    std::unique_ptr<HttpFront> front_;
};

const std::string kPost = "POST /ok HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 65536\r\n\r\n" + std::string(65536, 'b');

TEST_F(FrontRefusalsTest, ARequestWhoseOwnWaitRanOutIsRefusedWithItsReasonAndAReadableEnd) {
    HttpFrontLimits limits;
    limits.workers = 1;
    limits.readyWait = std::chrono::seconds(1);
    start(limits);
    auto holder = connect();
    send(holder, "GET /hold HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(waitEntered(1));

    // It still sends its body when its wait runs out.
    auto waiting = connect();
    send(waiting, kPost);
    bool reset = false;
    const std::string reply = readAll(waiting, reset);
    EXPECT_FALSE(reset) << "the client read the answer and a clean end";
    EXPECT_EQ(reply.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("Retry-After: 5\r\n"), std::string::npos) << reply;
    EXPECT_EQ(errorOf(reply), "busy: no worker was free for this request within 1 s") << reply;

    release();
    const std::string held = readAll(holder, reset);
    EXPECT_EQ(held.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << held;
    holder.close();
    waiting.close();
    EXPECT_TRUE(waitForOpen(0)) << "a closing connection ends once its client closed";
}

TEST_F(FrontRefusalsTest, ACrowdWaitingForOneWorkerIsServedWholeHoweverManyWait) {
    HttpFrontLimits limits;
    limits.workers = 1;
    start(limits);
    auto holder = connect();
    send(holder, "GET /hold HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(waitEntered(1));

    constexpr std::size_t kCrowd = 300; // far more than any count of waiting requests a server keeps
    std::vector<Poco::Net::StreamSocket> crowd;
    for (std::size_t i = 0; i < kCrowd; ++i) {
        crowd.push_back(connect());
        send(crowd.back(), "GET /ok HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (front_->requestsWaitingForWorker() < kCrowd && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // polls a count, waits for no event
    ASSERT_EQ(front_->requestsWaitingForWorker(), kCrowd) << "every request of the crowd waits, none refused";

    release();
    std::size_t served = 0;
    for (auto& socket : crowd) {
        bool reset = false;
        const std::string reply = readAll(socket, reset);
        served += reply.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 ? 1 : 0;
        EXPECT_FALSE(reset);
        socket.close();
    }
    EXPECT_EQ(served, kCrowd);
}

TEST_F(FrontRefusalsTest, AnOversizedHeadIs431WithItsReasonAndAReadableEnd) {
    start(HttpFrontLimits{});
    auto socket = connect();
    send(socket, "GET /ok HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(40000, 'h') + "\r\n\r\n");
    bool reset = false;
    const std::string reply = readAll(socket, reset);
    EXPECT_FALSE(reset);
    EXPECT_EQ(reply.rfind("HTTP/1.1 431 Request Header Fields Too Large\r\n", 0), 0u) << reply;
    EXPECT_EQ(errorOf(reply), "the request head is larger than 32768 bytes") << reply;
    socket.close();
    EXPECT_TRUE(waitForOpen(0));
}

TEST_F(FrontRefusalsTest, AReplyEndingTheConnectionIsReadWholeThoughTheBodyWasNotRead) {
    // The handler takes none of the body; the connection ends after the reply (Connection: close).
    start(HttpFrontLimits{});
    auto socket = connect();
    send(socket, "POST /ok HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 65536\r\n\r\n" +
                     std::string(65536, 'b'));
    bool reset = false;
    const std::string reply = readAll(socket, reset);
    EXPECT_FALSE(reset);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 2), "ok");
    socket.close();
    EXPECT_TRUE(waitForOpen(0));
}

TEST_F(FrontRefusalsTest, AClientThatGoesOnSendingAfterTheAnswerIsCutOff) {
    start(HttpFrontLimits{});
    auto socket = connect();
    send(socket, "GET /ok HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(40000, 'h'));
    const std::string chunk(65536, 'h');
    socket.setSendTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
    bool cut = false;
    for (int sent = 0; !cut && sent < 100000; ++sent) {
        try {
            send(socket, chunk);
        } catch (const Poco::TimeoutException&) {
            break; // the front neither reads nor closes: a hang
        } catch (const Poco::Exception&) {
            cut = true;
        }
    }
    EXPECT_TRUE(cut) << "the front reads what comes after its answer only for a short while";
    EXPECT_TRUE(waitForOpen(0));
}

TEST_F(FrontRefusalsTest, ARefusedBodyIsReadToItsEndSoItsSenderReadsTheAnswer) {
    // A client that sends all of its body before it reads, as many HTTP libraries do.
    const std::string body(8u << 20, 'b');
    const std::string chunked = "800000\r\n" + body + "\r\n0\r\n\r\n";
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"with a length", "POST /refuse HTTP/1.1\r\nHost: x\r\nContent-Length: 8388608\r\n\r\n" + body},
        {"chunked", "POST /refuse HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
    };
    start(HttpFrontLimits{});
    for (const auto& c : cases) {
        auto socket = connect();
        socket.setSendTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
        EXPECT_NO_THROW(send(socket, c.request)) << c.name << ": the front reads the whole body";
        bool reset = false;
        const std::string reply = readAll(socket, reset);
        EXPECT_FALSE(reset) << c.name;
        EXPECT_EQ(reply.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << c.name << ": " << reply.substr(0, 200);
        EXPECT_EQ(reply.substr(reply.size() - 7), "refused") << c.name;
        socket.close();
    }
    EXPECT_TRUE(waitForOpen(0));
}

TEST_F(FrontRefusalsTest, ARefusedBodyPastTheLargestTakenIsCutOff) {
    HttpFrontLimits limits;
    limits.maxBodyBytes = 1u << 20;
    start(limits);
    auto socket = connect();
    socket.setSendTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
    send(socket, "POST /refuse HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\n");
    const std::string chunk(65536, 'b');
    bool cut = false;
    for (int sent = 0; !cut && sent < 1024; ++sent) {
        try {
            send(socket, chunk);
        } catch (const Poco::TimeoutException&) {
            break; // the front neither reads nor closes: a hang
        } catch (const Poco::Exception&) {
            cut = true;
        }
    }
    EXPECT_TRUE(cut) << "the front reads a refused body only up to the largest body taken";
    EXPECT_TRUE(waitForOpen(0));
}

}  // namespace
}  // namespace tvq
