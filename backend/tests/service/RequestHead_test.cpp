// How the HTTP front reads requests before a handler gets them: whether a whole head is there,
// and the gate that lets large bodies in a few at a time (a few more wait for their turn, the
// rest are refused at once with the reason; a wait ends with a turn, its bound or a stop).
#include "service/LargeBodyGate.h"
#include "service/RequestHead.h"

#include "support/HangDeadline.h"

#include <Poco/Net/HTTPRequest.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tvq {
namespace {

TEST(RequestHead, CompleteOnlyWithTheEmptyLine)
{
    struct Case {
        const char* bytes;
        bool complete;
    } cases[] = {
        {"", false},
        {"GET / HTTP/1.1", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\nHost: x\n\n", true},
        {"GET / HTTP/1.1\r\nHost: x\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\nbody", true},
        {"\r\n\r\n", false},                       // blank lines before the request line are skipped
        {"\r\n\r\nGET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nX: a\r\rb\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestHead::complete(c.bytes), c.complete) << testing::PrintToString(std::string(c.bytes));
}


using namespace std::chrono_literals;

template <class Predicate>
bool waitFor(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(LargeBodyGate, LargeIsAKnownLengthFromTheThresholdOnOrChunked) {
    const struct {
        const char* name;
        const char* method;
        std::int64_t length; // -1: none given
        bool chunked;
        bool large;
    } cases[] = {
        {"a GET without a length: no body", "GET", -1, false, false},
        {"a HEAD without a length: no body", "HEAD", -1, false, false},
        {"a DELETE without a length: no body", "DELETE", -1, false, false},
        {"a POST without a length or chunks: no body (HTTP/1.1)", "POST", -1, false, false},
        {"a PUT without a length or chunks", "PUT", -1, false, false},
        {"empty", "POST", 0, false, false},
        {"just below", "POST", LargeBodyGate::kLargeFrom - 1, false, false},
        {"at the threshold", "PUT", LargeBodyGate::kLargeFrom, false, true},
        {"far above", "POST", std::int64_t(1) << 40, false, true},
        {"chunked", "POST", -1, true, true},
        {"a chunked GET", "GET", -1, true, true},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest request(c.method, "/api/rules/check", Poco::Net::HTTPMessage::HTTP_1_1);
        if (c.length >= 0) request.setContentLength64(c.length);
        if (c.chunked) request.setChunkedTransferEncoding(true);
        EXPECT_EQ(LargeBodyGate::isLarge(request), c.large) << c.name;
    }
}

TEST(LargeBodyGate, LargeBodiesTakeAtMostAQuarterOfTheWorkers) {
    const struct {
        int workers;
        std::size_t atOnce, waiting;
    } cases[] = {{16, 2, 2}, {100, 2, 2}, {12, 2, 1}, {8, 2, 0}, {4, 1, 0}, {1, 1, 0}, {0, 1, 0}, {-3, 1, 0}};
    for (const auto& c : cases) {
        const auto limits = LargeBodyGate::limitsFor(c.workers);
        EXPECT_EQ(limits.atOnce, c.atOnce) << c.workers << " workers";
        EXPECT_EQ(limits.waiting, c.waiting) << c.workers << " workers";
        EXPECT_EQ(limits.maxWait, LargeBodyGate::kMaxWait);
    }
}

TEST(LargeBodyGate, AFewWorkAFewWaitTheRestAreRefusedAtOnce) {
    LargeBodyGate gate(LargeBodyGate::limitsFor(16));
    std::string refusal;
    auto first = gate.enter(refusal);
    auto second = gate.enter(refusal);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(refusal.empty());

    // Two more wait for a turn...
    auto waiter = [&gate] {
        std::string why;
        auto pass = gate.enter(why);
        return why.empty() && bool(pass);
    };
    auto third = std::async(std::launch::async, waiter);
    auto fourth = std::async(std::launch::async, waiter);
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 2; }));

    // ...and the next is refused without waiting.
    EXPECT_FALSE(gate.enter(refusal));
    EXPECT_EQ(refusal, "busy: 2 large request bodies (1 MiB or more) are being worked on and 2 wait; "
                       "try again shortly");

    // A turn that ends lets one waiter in; a pass that is moved still counts once.
    LargeBodyGate::Pass moved(std::move(first));
    EXPECT_FALSE(first);
    moved = LargeBodyGate::Pass();
    second = LargeBodyGate::Pass();
    EXPECT_TRUE(third.get());
    EXPECT_TRUE(fourth.get());
    EXPECT_EQ(gate.working(), 0u);
    EXPECT_EQ(gate.waiting(), 0u);
}

TEST(LargeBodyGate, AWaitEndsWithItsBound) {
    LargeBodyGate::Limits limits;
    limits.atOnce = 1;
    limits.waiting = 1;
    limits.maxWait = 0ms;
    LargeBodyGate gate(limits);
    std::string refusal;
    auto held = gate.enter(refusal);
    ASSERT_TRUE(held);
    EXPECT_FALSE(gate.enter(refusal));
    EXPECT_EQ(refusal, "busy: no turn for a large request body (1 MiB or more) within 0 s; try again shortly");
    EXPECT_EQ(gate.waiting(), 0u);
}

TEST(LargeBodyGate, StoppingEndsEveryWait) {
    LargeBodyGate::Limits limits;
    limits.atOnce = 1;
    limits.waiting = 3;
    limits.maxWait = std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10);
    LargeBodyGate gate(limits);
    std::string refusal;
    auto held = gate.enter(refusal);
    ASSERT_TRUE(held);
    auto waiter = std::async(std::launch::async, [&gate] {
        std::string why;
        const bool passed = bool(gate.enter(why));
        return passed ? std::string("passed") : why;
    });
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }));
    gate.stop();
    EXPECT_EQ(waiter.get(), "the service is stopping");
    held = LargeBodyGate::Pass();
    EXPECT_FALSE(gate.enter(refusal));
    EXPECT_EQ(refusal, "the service is stopping");
}

} // namespace
} // namespace tvq
