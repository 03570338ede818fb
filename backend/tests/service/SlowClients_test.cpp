// Clients that trickle a body or never read a reply, against the HTTP front in a private
// network namespace: they are cut within their pace and nobody else waits for them.

#include "PrivateNetwork.h"
#include "support/HangDeadline.h"
#include "support/RawSocketText.h"
#include "support/LogCapture.h"

#include "api/ApiReply.h"
#include "service/front/HttpFront.h"
#include "service/front/LargeBodyGate.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const bool registered = test::PrivateNetworkEnvironment::install();

constexpr const char* kServer = test::PrivateNetwork::serverAddress;
constexpr const char* kRemote = test::PrivateNetwork::clientAddress;
constexpr std::size_t kBigReply = 64u << 20;
// Twice what the kernel takes into a socket at most (tcp_wmem's 4 MiB), so that part of it waits.
constexpr std::size_t kMidReply = 8u << 20;
std::atomic<bool> untilCloseWritten{false}; // the handler of "/untilclose" wrote all of it

// "/big": a long reply; "/mid": one of 8 MiB; "/untilclose": the same framed by the close; "/body": reads the body whole (a large-body reader) and answers its
// size; "/list": a listing whose source fails mid-way; "/refuse": 403 without reading the body;
// anything else: "ok".
class Handler : public Poco::Net::HTTPRequestHandler, public ReadsLargeBodies {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        const std::string uri = request.getURI();
        if (uri == "/mid" || uri == "/untilclose") {
            if (uri == "/mid") response.setContentLength64(kMidReply); // else the close frames it
            std::ostream& out = response.send();
            const std::string piece(64u << 10, 'm');
            for (std::size_t i = 0; i < kMidReply / piece.size() && out; ++i) out << piece;
            out.flush();
            untilCloseWritten = uri == "/untilclose";
        } else if (uri == "/big") {
            response.setContentLength64(kBigReply);
            std::ostream& out = response.send();
            const std::string piece(1u << 20, 'x');
            for (std::size_t i = 0; i < kBigReply / piece.size() && out; ++i) out << piece;
        } else if (uri == "/body") {
            std::string body;
            try {
                body = readBodyLimited(request, 64u << 20);
            } catch (...) {
            }
            sendJsonText(response, 200, std::to_string(body.size()));
        } else if (uri == "/refuse") {
            response.setKeepAlive(false);
            sendJsonText(response, 403, "\"refused\"");
        } else if (uri == "/list") {
            int n = 0;
            sendJsonEntries(request, response, 200, [&](std::string& entry) {
                if (++n > 2000) throw std::runtime_error("the source failed");
                entry = "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + std::string(100, 'p') + "\"}";
                return true;
            });
        } else {
            sendJsonText(response, 200, "\"ok\"");
        }
    }
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new Handler;
    }
};

class SlowClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network namespace: " << test::PrivateNetworkEnvironment::problem;
        start(limits());
    }
    void TearDown() override {
        if (front_) front_->stop();
    }
    // Short paces, so that the tests run in seconds.
    static HttpFrontLimits limits() {
        HttpFrontLimits l;
        l.workers = 8;
        l.bodyPace.grace = 1s;
        l.bodyPace.minBytesPerSecond = 8 * 1024;
        l.bodyPace.gap = 2s;
        l.replyPace = l.bodyPace;
        return l;
    }
    void start(const HttpFrontLimits& l) {
        socket_ = Poco::Net::ServerSocket(Poco::Net::SocketAddress("0.0.0.0", 0));
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        params->setTimeout(l.headTimeout);
        front_ = std::make_unique<HttpFront>(new Factory, socket_, params, l, log_.logger());
        front_->start();
    }
    Poco::Net::StreamSocket connectFrom(const char* source) {
        Poco::Net::StreamSocket socket(Poco::Net::SocketAddress::IPv4);
        socket.impl()->bind(Poco::Net::SocketAddress(source, 0), false);
        socket.connect(Poco::Net::SocketAddress(kServer, front_->port()), Poco::Timespan(10, 0));
        return socket;
    }
    static void send(Poco::Net::StreamSocket& socket, const std::string& text) { test::sendText(socket, text); }
    static std::string readAll(Poco::Net::StreamSocket& socket, bool& reset) {
        return test::readUntilClose(socket, reset);
    }
    // Seconds a small request from this address takes to be answered.
    double timeSmallRequest(const char* source) {
        const auto t0 = Clock::now();
        auto socket = connectFrom(source);
        send(socket, "GET /small HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        bool reset = false;
        const std::string reply = readAll(socket, reset);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    // Starts the front anew with `workers` workers; two whole bodies of the largest size then hold
    // the large-body budget while their handlers send replies nobody reads.
    std::vector<Poco::Net::StreamSocket> holdTheWholeBudget(int workers) {
        front_->stop();
        HttpFrontLimits l = limits();
        l.workers = workers;
        l.replyPace.grace = 600s; // the holders keep the budget all along
        l.replyPace.gap = 600s;
        start(l);
        std::vector<Poco::Net::StreamSocket> holders;
        const std::string largest(LargeBodyGate::kLargestBody, 'h');
        for (int i = 0; i < 2; ++i) {
            holders.push_back(connectFrom(kRemote));
            holders.back().setReceiveBufferSize(4096);
            send(holders.back(), "POST /big HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\n" + largest);
        }
        const auto until = Clock::now() + test::kHangDeadline;
        while (front_->largeBodyBytesHeld() < LargeBodyGate::kBudgetBytes && Clock::now() < until)
            std::this_thread::sleep_for(10ms);
        return holders;
    }

    test::LogCapture log_;
    Poco::Net::ServerSocket socket_;
    std::unique_ptr<HttpFront> front_;
};

TEST_F(SlowClientsTest, TrickledBodiesAreCutWith408) {
    const struct {
        const char* name;
        const char* head;
        const char* byte;
        std::chrono::milliseconds every;
    } cases[] = {
        {"chunked, a byte a chunk", "POST /body HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\na\r\n",
         200ms},
        {"with a length, a byte at a time", "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\n", "a",
         500ms},
    };
    for (const auto& c : cases) {
        auto socket = connectFrom(kRemote);
        const auto t0 = Clock::now();
        send(socket, c.head);
        std::string reply;
        auto reader = std::async(std::launch::async, [&] {
            bool reset = false;
            return readAll(socket, reset);
        });
        while (reader.wait_for(c.every) == std::future_status::timeout && Clock::now() - t0 < test::kHangDeadline) {
            try {
                send(socket, c.byte);
            } catch (const Poco::Exception&) {
            }
        }
        reply = reader.get();
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        EXPECT_EQ(reply.rfind("HTTP/1.1 408", 0), 0u) << c.name << ": " << reply;
        EXPECT_NE(reply.find("did not arrive in time"), std::string::npos) << c.name;
        std::cout << c.name << ": cut after " << took << " s (grace 1 s)\n";
    }
    EXPECT_TRUE(log_.waitFor("came too slowly", 2));
}

TEST_F(SlowClientsTest, TheRestOfARefusedBodyIsReadOnlyAtThePace) {
    // After its answer, a refused body that trickles is cut like any other, holding no worker.
    auto socket = connectFrom(kRemote);
    send(socket, "POST /refuse HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n");
    const auto t0 = Clock::now();
    bool cut = false;
    while (!cut && Clock::now() - t0 < test::kHangDeadline) {
        try {
            send(socket, "a");
            std::this_thread::sleep_for(500ms);  // the trickle's own pace
            cut = front_->openConnections() == 0;
        } catch (const Poco::Exception&) {
            cut = true;
        }
    }
    EXPECT_TRUE(cut);
    std::cout << "refused trickle cut after " << std::chrono::duration<double>(Clock::now() - t0).count()
              << " s (grace 1 s)\n";
}

TEST_F(SlowClientsTest, AHealthySlowBodyPasses) {
    // 256 KiB at about 64 KiB/s, eight times the minimum pace, in pieces of 8 KiB.
    auto socket = connectFrom(kRemote);
    send(socket, "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 262144\r\nConnection: close\r\n\r\n");
    const std::string piece(8192, 'b');
    for (int i = 0; i < 32; ++i) {
        send(socket, piece);
        std::this_thread::sleep_for(125ms);
    }
    bool reset = false;
    const std::string reply = readAll(socket, reset);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("262144"), std::string::npos);
}

TEST_F(SlowClientsTest, RepliesNotReadAreEndedAndNobodyWaitsForThem) {
    // Twelve connections of one address ask for a long reply and read nothing: more than the
    // workers. Others are served meanwhile, and every stalled reply is ended after its gap.
    std::vector<Poco::Net::StreamSocket> stalled;
    for (int i = 0; i < 12; ++i) {
        stalled.push_back(connectFrom(kRemote));
        stalled.back().setReceiveBufferSize(4096);
        send(stalled.back(), "GET /big HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    double slowest = 0;
    for (int i = 0; i < 10; ++i) {
        slowest = std::max(slowest, timeSmallRequest(kServer));
        slowest = std::max(slowest, timeSmallRequest("127.0.0.1"));
    }
    std::cout << "slowest small request beside 12 stalled readers: " << slowest << " s\n";
    EXPECT_TRUE(log_.waitFor("not read", 12));
    for (auto& s : stalled) s.close();
    const auto until = Clock::now() + test::kHangDeadline;
    while (front_->openConnections() > 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(front_->openConnections(), 0u);
}

TEST_F(SlowClientsTest, RepliesWithinTheBudgetWaitWithoutTheirWorkersAndGiveItBackWhenCut) {
    // Two workers, and four readers of an 8 MiB reply that read nothing: their replies wait in
    // the front within their address's share, the workers answer others meanwhile and no standby
    // thread starts; the reply's pace ends them all and their bytes are given back.
    front_->stop();
    HttpFrontLimits l = limits();
    l.workers = 2;
    l.replyBuffer = {64u << 20, 40u << 20, 4u << 20};
    start(l);
    std::vector<Poco::Net::StreamSocket> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(connectFrom(kRemote));
        stalled.back().setReceiveBufferSize(4096);
        send(stalled.back(), "GET /mid HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    auto until = Clock::now() + test::kHangDeadline;
    while (front_->replyBytesHeld() < 2 * kMidReply && Clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_GE(front_->replyBytesHeld(), 2 * kMidReply) << "the replies wait beside their connections";
    for (int i = 0; i < 4; ++i) {
        timeSmallRequest(kServer);
        timeSmallRequest("127.0.0.1");
    }
    EXPECT_EQ(front_->threads(), 2) << "no worker waited on a reader";
    EXPECT_TRUE(log_.waitFor("not read"));
    until = Clock::now() + test::kHangDeadline;
    while ((front_->openConnections() > 0 || front_->replyBytesHeld() > 0) && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(front_->openConnections(), 0u) << "the front let go of every reader";
    EXPECT_EQ(front_->replyBytesHeld(), 0u) << "their bytes were given back";
}

TEST_F(SlowClientsTest, AReplyFramedByTheCloseIsSentWholeBeforeTheSendingSideEnds) {
    // The library ends the sending side once its handler returns: the part still waiting in the
    // front goes first, and the client reads all of it and then the close, no reset.
    // A share that holds the whole rest, so the handler returns before the client reads; a receive
    // buffer of the system's size, so that the reader then takes it at the loopback's speed.
    front_->stop();
    HttpFrontLimits l = limits();
    l.replyBuffer = {64u << 20, 16u << 20, 4u << 20};
    start(l);
    untilCloseWritten = false;
    auto reader = connectFrom(kRemote);
    send(reader, "GET /untilclose HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto until = Clock::now() + test::kHangDeadline;
    while (!untilCloseWritten && Clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_GT(front_->replyBytesHeld(), 0u) << "part of the reply waits in the front";
    bool reset = false;
    const std::string reply = readAll(reader, reset);
    EXPECT_FALSE(reset);
    const auto body = reply.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(reply.size() - body - 4, kMidReply);
}

TEST_F(SlowClientsTest, AReplyPastItsAddresssShareWaitsOnItsWorkerAndIsStillCut) {
    // A share of 64 KiB: an 8 MiB reply keeps its worker as before, and the pace ends it all the same.
    front_->stop();
    HttpFrontLimits l = limits();
    l.replyBuffer = {1u << 20, 64u << 10, 0};
    start(l);
    auto reader = connectFrom(kRemote);
    reader.setReceiveBufferSize(4096);
    send(reader, "GET /mid HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(log_.waitFor("not read"));
    EXPECT_LE(front_->replyBytesHeld(), 64u << 10);
    const auto until = Clock::now() + test::kHangDeadline;
    while (front_->openConnections() > 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(front_->openConnections(), 0u);
    EXPECT_EQ(front_->replyBytesHeld(), 0u);
}

TEST_F(SlowClientsTest, RequestsWithoutLengthOrChunksHaveNoBodyAndPassAFullGate) {
    // Two chunked bodies that keep coming hold the gate (two at once for eight workers).
    std::vector<Poco::Net::StreamSocket> holders;
    for (int i = 0; i < 2; ++i) {
        holders.push_back(connectFrom(kRemote));
        send(holders.back(), "POST /body HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    }
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const std::string chunk = "2000\r\n" + std::string(0x2000, 'c') + "\r\n";
        while (feeding) {
            for (auto& h : holders) {
                try {
                    send(h, chunk);
                } catch (...) {
                }
            }
            std::this_thread::sleep_for(100ms);
        }
    });
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::async(std::launch::async, [&] {
            auto socket = connectFrom(kServer);
            send(socket, "POST /body HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            bool reset = false;
            return readAll(socket, reset);
        }));
    }
    int answered = 0;
    for (auto& r : runs) {
        const std::string reply = r.get();
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        answered += reply.find("\r\n\r\n0") != std::string::npos;
    }
    EXPECT_EQ(answered, 8);
    feeding = false;
    feeder.join();
}

TEST_F(SlowClientsTest, AListingThatFailsMidWayIsSeenCut) {
    auto socket = connectFrom(kRemote);
    send(socket, "GET /list HTTP/1.1\r\nHost: x\r\n\r\n");
    bool reset = false;
    const std::string reply = readAll(socket, reset);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_TRUE(reset) << "the connection ends with a reset, not as a whole reply";
    EXPECT_EQ(reply.find("]"), std::string::npos) << "the array is never closed";
    EXPECT_TRUE(log_.waitFor("broken off after"));
}

TEST_F(SlowClientsTest, AtStopRequestsWaitingAtTheGateAreResetAtOnce) {
    const std::vector<Poco::Net::StreamSocket> holders = holdTheWholeBudget(16);
    const auto until = Clock::now() + test::kHangDeadline;
    std::vector<Poco::Net::StreamSocket> waiting;
    for (int i = 0; i < 2; ++i) {
        waiting.push_back(connectFrom(kServer));
        send(waiting.back(), "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 4194304\r\n\r\n" +
                                 std::string(4194304, 'w'));
    }
    while (front_->largeBodiesWaiting() < 2 && Clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(front_->largeBodiesWaiting(), 2u);
    const auto t0 = Clock::now();
    front_->stop();
    for (auto& w : waiting) {
        bool reset = false;
        const std::string reply = readAll(w, reset);
        EXPECT_TRUE(reset || reply.empty()) << reply;
        EXPECT_EQ(reply.find("503"), std::string::npos) << reply;
    }
    std::cout << "stop with two bodies at the gate took "
              << std::chrono::duration<double>(Clock::now() - t0).count() << " s\n";
    front_.reset();
}

// Bodies waiting for room in the budget hold no worker: with more of them waiting than there are
// workers, a small request is answered while every one of them still waits.
TEST_F(SlowClientsTest, BodiesWaitingAtTheGateHoldNoWorker) {
    const std::vector<Poco::Net::StreamSocket> holders = holdTheWholeBudget(4);
    const auto until = Clock::now() + test::kHangDeadline;
    constexpr std::size_t kWaiting = 6;
    std::vector<Poco::Net::StreamSocket> waiting;
    for (std::size_t i = 0; i < kWaiting; ++i) {
        waiting.push_back(connectFrom(kServer));
        send(waiting.back(), "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\n" +
                                 std::string(2097152, 'w'));
    }
    while (front_->largeBodiesWaiting() < kWaiting && Clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(front_->largeBodiesWaiting(), kWaiting) << "more bodies wait than there are workers";
    timeSmallRequest(kRemote);
    EXPECT_EQ(front_->largeBodiesWaiting(), kWaiting) << "the small request was answered only after a refusal";
}

TEST_F(SlowClientsTest, SlowUploadsHoldNoShareOfTheLargeBodyBudget) {
    // Two bodies of the largest size that keep arriving slowly: a third large body passes at once.
    front_->stop();
    HttpFrontLimits l = limits();
    l.bodyPace.grace = 600s;
    l.bodyPace.gap = 600s;
    start(l);
    std::vector<Poco::Net::StreamSocket> holders;
    for (int i = 0; i < 2; ++i) {
        holders.push_back(connectFrom(kRemote));
        send(holders.back(), "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\nabc");
    }
    auto socket = connectFrom(kServer);
    send(socket, "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\nConnection: close\r\n\r\n" +
                     std::string(2097152, 'b'));
    bool reset = false;
    const std::string reply = readAll(socket, reset);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 300);
    EXPECT_NE(reply.find("2097152"), std::string::npos);
    EXPECT_EQ(front_->largeBodyBytesHeld(), 0u);
}

}  // namespace
}  // namespace tvq
