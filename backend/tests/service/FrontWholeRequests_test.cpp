// A worker takes a request only when it is whole: the front reads head and body first (a large
// body into a spool file), so a slow sender holds no worker. Strangers (callers without a session)
// are timed as a whole and send no more than a login's body; what a handler reads is exactly what
// the client sent, through pipelining, "Expect: 100-continue" and chunked framing.

#include "support/HangDeadline.h"
#include "support/LogCapture.h"
#include "support/RawSocketText.h"

#include "service/front/HttpFront.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/NumberFormatter.h>
#include <Poco/StreamCopier.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace tvq {
namespace {

// Answers with the body it read: "<bytes> <first 16 bytes>"; counts the requests it took.
class Echo : public Poco::Net::HTTPRequestHandler {
public:
    explicit Echo(std::atomic<int>& taken) : taken_(taken) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        ++taken_;
        std::string body;
        Poco::StreamCopier::copyToString(request.stream(), body);
        const std::string text = std::to_string(body.size()) + " " + body.substr(0, 16);
        response.setContentLength(std::streamsize(text.size()));
        response.send() << text;
    }

private:
    std::atomic<int>& taken_;
};

class EchoFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit EchoFactory(std::atomic<int>& taken) : taken_(taken) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new Echo(taken_);
    }

private:
    std::atomic<int>& taken_;
};

class FrontWholeRequestsTest : public ::testing::Test {
protected:
    // strangers: every caller is one (the test's clients are all on loopback).
    void start(HttpFrontLimits limits, bool strangers = false) {
        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        params->setTimeout(limits.headTimeout);
        front_ = std::make_unique<HttpFront>(new EchoFactory(taken_), socket_, params, limits, log_.logger());
        if (strangers)
            front_->setKnownCaller([](const Caller&) { return false; });
        front_->start();
    }
    void TearDown() override {
        if (front_) front_->stop();
    }
    Poco::Net::StreamSocket connect() {
        Poco::Net::StreamSocket socket;
        socket.connect(socket_.address(), Poco::Timespan(test::kHangDeadline.count(), 0));
        socket.setReceiveTimeout(Poco::Timespan(test::kHangDeadline.count(), 0));
        return socket;
    }
    // Reads until `count` whole replies (with Content-Length) are in; their bodies in order.
    static std::vector<std::string> replies(Poco::Net::StreamSocket& socket, std::size_t count, std::string* heads = nullptr) {
        std::string text;
        std::vector<std::string> bodies;
        char buf[65536];
        while (bodies.size() < count) {
            std::size_t at = 0;
            bodies.clear();
            std::string allHeads;
            for (;;) {
                const auto end = text.find("\r\n\r\n", at);
                if (end == std::string::npos) break;
                const std::string head = text.substr(at, end - at);
                const auto cl = head.find("Content-Length: ");
                const std::size_t length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 16));
                if (text.size() < end + 4 + length) break;
                allHeads += head + "\n";
                if (head.rfind("HTTP/1.1 100", 0) != 0) bodies.push_back(text.substr(end + 4, length));
                at = end + 4 + length;
            }
            if (heads) *heads = allHeads;
            if (bodies.size() >= count) break;
            const int n = socket.receiveBytes(buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, std::size_t(n));
        }
        return bodies;
    }

    test::LogCapture log_;
    std::atomic<int> taken_{0};
    Poco::Net::ServerSocket socket_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    std::unique_ptr<HttpFront> front_;
};

TEST_F(FrontWholeRequestsTest, ASlowBodyHoldsNoWorker) {
    HttpFrontLimits limits;
    limits.workers = 1;
    start(limits);
    auto slow = connect();
    test::sendText(slow, "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n0123456789");
    // The one worker is free for others while the body is not whole.
    auto other = connect();
    test::sendText(other, "GET /b HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(replies(other, 1), std::vector<std::string>{"0 "});
    EXPECT_EQ(taken_.load(), 1);
    test::sendText(slow, "abcdefghij");
    EXPECT_EQ(replies(slow, 1), std::vector<std::string>{"20 0123456789abcdef"});
}

TEST_F(FrontWholeRequestsTest, WhatTheHandlerReadsIsWhatTheClientSent) {
    HttpFrontLimits limits;
    limits.bodyInMemory = 1024; // the larger bodies go through the spool file
    const std::string big(300000, 'x');
    std::string chunkedBig;
    for (std::size_t at = 0; at < big.size(); at += 7000)
        chunkedBig += Poco::NumberFormatter::formatHex(unsigned(std::min<std::size_t>(7000, big.size() - at))) + "\r\n" +
                      big.substr(at, 7000) + "\r\n";
    const struct {
        const char* name;
        std::string request;
        std::vector<std::string> bodies;
    } cases[] = {
        {"no body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", {"0 "}},
        {"a length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", {"5 hello"}},
        {"chunks with extensions", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", {"5 abcde"}},
        {"a spooled length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 300000\r\n\r\n" + big, {"300000 xxxxxxxxxxxxxxxx"}},
        {"spooled chunks", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkedBig + "0\r\n\r\n", {"300000 xxxxxxxxxxxxxxxx"}},
        {"pipelined", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\none" "GET / HTTP/1.1\r\nHost: x\r\n\r\n"
                      "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\ntwo\r\n0\r\n\r\n", {"3 one", "0 ", "3 two"}},
    };
    start(limits);
    for (const auto& c : cases) {
        auto socket = connect();
        // A byte at a time for the small ones: every split of head, framing and body.
        if (c.request.size() < 400)
            for (char ch : c.request) test::sendText(socket, std::string(1, ch));
        else
            test::sendText(socket, c.request);
        EXPECT_EQ(replies(socket, c.bodies.size()), c.bodies) << c.name;
    }
}

TEST_F(FrontWholeRequestsTest, AnExpectedContinueIsAnsweredBeforeTheBodyIsRead) {
    start(HttpFrontLimits{});
    auto socket = connect();
    test::sendText(socket, "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    char buf[64];
    const int n = socket.receiveBytes(buf, sizeof buf); // the client waits for it before its body
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, std::size_t(n)).rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u);
    test::sendText(socket, "body");
    std::string heads;
    EXPECT_EQ(replies(socket, 1, &heads), std::vector<std::string>{"4 body"});
    EXPECT_EQ(heads.find("100 Continue"), std::string::npos) << "one 100 only: " << heads;
}

TEST_F(FrontWholeRequestsTest, AStrangerSendsItsWholeRequestWithinTheHeadsTime) {
    HttpFrontLimits limits;
    limits.headTimeout = Poco::Timespan(1, 0);
    start(limits, true);
    auto socket = connect();
    // A chunked body that meets any pace but never ends.
    test::sendText(socket, "POST /api/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    bool reset = false;
    std::string reply;
    std::thread trickle([&] {
        try {
            for (int i = 0; i < 600; ++i) {
                test::sendText(socket, "1\r\n \r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the client's own pace
            }
        } catch (const Poco::Exception&) {
        }
    });
    reply = test::readUntilClose(socket, reset);
    socket.shutdownSend();
    trickle.join();
    EXPECT_EQ(reply.rfind("HTTP/1.1 408", 0), 0u) << reply;
    EXPECT_NE(reply.find("the request did not arrive within 1 s"), std::string::npos) << reply;
    EXPECT_EQ(taken_.load(), 0) << "no worker took it";
}

TEST_F(FrontWholeRequestsTest, AStrangersBodyIsReadOnlyUpToALoginsSize) {
    HttpFrontLimits limits;
    limits.strangerBodyBytes = 100;
    start(limits, true);
    {
        // A declared length past it: the handler gets the head at once and no body; the
        // connection ends after the answer.
        auto socket = connect();
        test::sendText(socket, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n");
        socket.shutdownSend();
        bool reset = false;
        const std::string reply = test::readUntilClose(socket, reset);
        EXPECT_NE(reply.find("\r\n\r\n0 "), std::string::npos) << reply;
    }
    {
        // Chunks that carry more than it: the handler reads somewhat past it, never the rest.
        auto socket = connect();
        test::sendText(socket, "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                   std::string("20\r\n") + std::string(32, 'c') + "\r\n" + "20\r\n" +
                                   std::string(32, 'c') + "\r\n" + "20\r\n" + std::string(32, 'c') + "\r\n" +
                                   "20\r\n" + std::string(32, 'c') + "\r\n");
        socket.shutdownSend();
        bool reset = false;
        const std::string reply = test::readUntilClose(socket, reset);
        const auto body = reply.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos) << reply;
        const int read = std::stoi(reply.substr(body + 4));
        EXPECT_GT(read, 100) << reply;
        EXPECT_LE(read, 128) << reply;
    }
    {
        // Within it, a stranger's body is read as anyone's.
        auto socket = connect();
        test::sendText(socket, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\n\r\n{\"password\":\"pw\"}");
        EXPECT_EQ(replies(socket, 1), std::vector<std::string>{"17 {\"password\":\"pw\""});
    }
}

// Each connection gets exactly one reply: the request's, or a refusal and the close; bytes that a
// lax reading could take for a second request never run.
TEST_F(FrontWholeRequestsTest, ARequestFramedAgainstTheRulesIsRefusedAndNothingElseRuns) {
    const std::string post = "POST /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    const std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";
    const struct {
        const char* name;
        std::string bytes;
        int status;       // 0: the request's own reply
        std::string body; // of the request's own reply
    } cases[] = {
        {"two trailer fields", chunked + "5\r\nabcde\r\n0\r\nA: 1\r\nB: 2\r\n\r\n", 0, "5 abcde"},
        {"a request line in the trailer", "GET /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nA: 1\r\n" + smuggled, 400, ""},
        {"Content-Length, then Transfer-Encoding", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, 400, ""},
        {"Transfer-Encoding, then Content-Length", post + "Transfer-Encoding: chunked\r\nContent-Length: 40\r\n\r\n0\r\n\r\n" + smuggled, 400, ""},
        {"two Content-Length fields", post + "Content-Length: 0\r\nContent-Length: 40\r\n\r\n" + smuggled, 400, ""},
        {"a list of lengths", post + "Content-Length: 5, 5\r\n\r\nhello" + smuggled, 400, ""},
        {"a hex length", post + "Content-Length: 0x10\r\n\r\n" + smuggled, 400, ""},
        {"an exponent", post + "Content-Length: 1e3\r\n\r\n" + smuggled, 400, ""},
        {"a length past 64 bits", post + "Content-Length: 99999999999999999999\r\n\r\n" + smuggled, 400, ""},
        {"chunked, then identity", post + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n" + smuggled, 400, ""},
        {"a coding not supported", post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + smuggled, 501, ""},
        {"a one-character line ending in a bare line feed", post + "A\nContent-Length: 0\r\n\r\n" + smuggled, 400, ""},
        {"a line that starts with a lone carriage return", post + "\rContent-Length: 0\r\n\r\n" + smuggled, 400, ""},
        {"a field folded over lines", post + "X: a\r\n Content-Length: 40\r\n\r\n" + smuggled, 400, ""},
        {"white space before a chunk size", chunked + " 0\r\n\r\n" + smuggled, 400, ""},
        {"a chunk size that is no number", chunked + "zz\r\n\r\n" + smuggled, 400, ""},
        {"a chunk size past 64 bits", chunked + "10000000000000000\r\n\r\n" + smuggled, 400, ""},
    };
    for (const bool strangers : {false, true}) {
        start(HttpFrontLimits{}, strangers);
        for (const auto& c : cases) {
            taken_ = 0;
            auto socket = connect();
            test::sendText(socket, c.bytes);
            bool reset = false;
            const std::string reply = test::readUntilClose(socket, reset);
            const std::string where = std::string(c.name) + (strangers ? ", from a stranger" : "");
            std::size_t replies = 0;
            for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1))
                ++replies;
            EXPECT_EQ(replies, 1u) << where << ": " << reply;
            if (c.status == 0) {
                EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << where << ": " << reply;
                EXPECT_NE(reply.find("\r\n\r\n" + c.body), std::string::npos) << where << ": " << reply;
                EXPECT_EQ(taken_.load(), 1) << where;
            } else {
                EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << where << ": " << reply;
                EXPECT_NE(reply.find("\"error\":\"the "), std::string::npos) << where << ": the reason: " << reply;
                EXPECT_EQ(taken_.load(), 0) << where << ": nothing of it ran";
            }
        }
        front_->stop();
        front_.reset();
    }
}

}  // namespace
}  // namespace tvq
