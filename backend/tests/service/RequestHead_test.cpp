// How the HTTP front holds requests before a handler gets them, and the gate that lets large
// bodies share a budget of bytes (a body that does not fit waits for room; a wait ends with room,
// its own bound or a stop).
#include "service/front/HttpFrontRequestBytes.h"
#include "service/front/LargeBodyGate.h"

#include "support/HangDeadline.h"

#include <Poco/Net/HTTPRequest.h>

#include <gtest/gtest.h>

#include <future>
#include <vector>
#include <thread>

namespace tvq {
namespace {

TEST(RequestBytes, KeepsTheFirstBytesInMemoryAndTheRestInASpoolFileAndReadsThemBackInOrder)
{
    // Only 10 bytes may stay in memory. The numbers and commas come to 20 + 270 + 3600 = 3890
    // bytes, so nearly all of them go to the file.
    RequestBytes bytes(10, ::testing::TempDir());
    std::string error;
    std::string sent;
    for (int i = 0; i < 1000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        ASSERT_TRUE(bytes.append(piece.data(), piece.size(), error)) << error;
        sent += piece;
    }
    // These are "0,1,2,3,4,": the first five pieces fill the memory exactly and "5," is the first
    // to go to the file.
    EXPECT_EQ(bytes.inMemory(), sent.substr(0, 10));
    EXPECT_GE(bytes.spoolDescriptor(), 0);
    EXPECT_EQ(bytes.size(), sent.size());
    // The head is set after the body has been stored, yet it is read first and counts in size():
    // 3890 + 6 = 3896.
    bytes.setHead("HEAD\r\n");
    sent = "HEAD\r\n" + sent;
    // Moved between writing and reading, so the head, the bytes in memory and the open file must
    // all go along.
    RequestBytes moved = std::move(bytes);
    EXPECT_EQ(moved.size(), sent.size());
    std::string back;
    // Large enough for one read to run from the head through the 10 bytes in memory into the file,
    // and too small to take everything at once.
    char buf[333];
    for (std::size_t n; (n = moved.read(buf, sizeof buf)) > 0;)
        back.append(buf, n);
    EXPECT_EQ(back, sent);
    EXPECT_EQ(moved.unread(), 0u);

    RequestBytes small(64, "");
    ASSERT_TRUE(small.append("abc", 3, error));
    EXPECT_EQ(small.spoolDescriptor(), -1) << "a small request never opens a file";
}


using namespace std::chrono_literals;

// Polls until the predicate holds, or gives false at the deadline so that a test fails instead of
// hanging. The predicate is tested first, so one that already holds succeeds without a look at the
// clock.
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
        // Zero is a length that is sent; -1 leaves the field out. The row with 2 to the 40th
        // checks a length that does not fit in 32 bits.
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

// A body holds what it costs while it is handled: several times its size, at most the largest
// body's size.
TEST(LargeBodyGate, ABodyHoldsItsHandlingCostUpToTheLargestBody) {
    // The rows around the cap divide kLargestBody by this and expect the product to come back
    // exactly, so it has to divide kLargestBody evenly. The 7.5 MB row expects a cost below the
    // cap: with the 64 MiB that the refusal text further down implies for kLargestBody, a factor
    // of 9 would give 67500000 and pass 67108864.
    constexpr std::size_t cost = LargeBodyGate::kHandlingCost;
    const struct {
        const char* name;
        std::int64_t length; // -1: chunked
        std::size_t bytes;
    } cases[] = {
        {"a 2 MB import", 2000000, cost * 2000000},
        {"a 7.5 MB script check", 7500000, cost * 7500000},
        {"just below the cap", std::int64_t(LargeBodyGate::kLargestBody / cost) - 1,
         LargeBodyGate::kLargestBody - cost},
        {"at the cap", std::int64_t(LargeBodyGate::kLargestBody / cost), LargeBodyGate::kLargestBody},
        {"the largest import", std::int64_t(LargeBodyGate::kLargestBody), LargeBodyGate::kLargestBody},
        {"far above: refused by its handler unread", std::int64_t(1) << 40, LargeBodyGate::kLargestBody},
        {"chunked: its first step", -1, cost * LargeBodyGate::kChunkedStep},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest request("POST", "/api/config/import", Poco::Net::HTTPMessage::HTTP_1_1);
        if (c.length >= 0)
            request.setContentLength64(c.length);
        else
            request.setChunkedTransferEncoding(true);
        EXPECT_EQ(LargeBodyGate::entryBytes(request), c.bytes) << c.name;
    }
}

// Slow bodies hold only their own bytes: others fit beside them, however many there are.
TEST(LargeBodyGate, BodiesShareABudgetOfBytes) {
    // Declared before the passes, so that it is destroyed after them: a pass gives its bytes back
    // to the gate when it ends.
    LargeBodyGate gate;
    std::string refusal;
    std::vector<LargeBodyGate::Pass> slow;
    for (int i = 0; i < 20; ++i) {
        // enter() holds the number it is given; the handling cost is not applied here but by
        // entryBytes(). Twenty of these and the largest body make 40000000 + 67108864 = 107108864
        // bytes, within the budget of 134217728.
        slow.push_back(gate.enter(2000000, refusal));
        ASSERT_TRUE(slow.back()) << refusal;
    }
    auto import = gate.enter(LargeBodyGate::kLargestBody, refusal);
    EXPECT_TRUE(import) << "the largest import fits beside twenty 2 MB bodies";
    EXPECT_EQ(gate.bytesHeld(), 20 * 2000000u + LargeBodyGate::kLargestBody);
    EXPECT_EQ(gate.waiting(), 0u);

    // A pass that is moved still counts once; one that ends gives its bytes back.
    LargeBodyGate::Pass moved(std::move(import));
    EXPECT_FALSE(import);
    // Assigning an empty pass is how these tests give bytes back early.
    moved = LargeBodyGate::Pass();
    slow.clear();
    // Also shows that the emptied `import`, still in scope, holds nothing.
    EXPECT_EQ(gate.bytesHeld(), 0u);
}

// A body that does not fit waits for room, and takes it once room is made; a wait ends only
// with its own bound, whatever others wait.
TEST(LargeBodyGate, ABodyThatDoesNotFitWaitsForRoomUpToItsOwnBound) {
    LargeBodyGate::Limits limits;
    // Ten times what waitFor() allows, so that no waiter can run out of time before the test
    // itself gives up.
    limits.maxWait = std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10);
    LargeBodyGate gate(limits);
    std::string refusal;
    // Two of the largest bodies fill the budget to the last byte, so that the next body has to
    // wait whatever its size.
    auto first = gate.enter(LargeBodyGate::kLargestBody, refusal);
    auto second = gate.enter(LargeBodyGate::kLargestBody, refusal);
    ASSERT_TRUE(first && second);
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 6; ++i)
        waiters.push_back(std::async(std::launch::async, [&gate] {
            std::string why;
            auto pass = gate.enter(4u * 1024 * 1024, why);
            return why.empty() && bool(pass);
        }));
    // All six must be seen waiting before room is made; otherwise a late one could enter without
    // having waited. The pass given up next frees 64 MiB, and the six need only 6 x 4 = 24 MiB
    // together.
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 6; })) << "none is refused for the others that wait";
    first = LargeBodyGate::Pass();
    for (auto& w : waiters)
        EXPECT_TRUE(w.get());

    // With no room left and a bound that has run out, the reason says how much is held.
    LargeBodyGate::Limits none;
    // A bound of zero makes enter() answer at once when there is no room, so the refusal can be
    // tested without threads.
    none.maxWait = 0ms;
    LargeBodyGate full(none);
    auto held = full.enter(LargeBodyGate::kLargestBody, refusal);
    auto held2 = full.enter(LargeBodyGate::kLargestBody, refusal);
    ASSERT_TRUE(held && held2);
    EXPECT_FALSE(full.enter(2u * 1024 * 1024, refusal));
    EXPECT_EQ(refusal, "busy: no room within 0 s for a large request body (2 MiB more): large bodies in flight hold "
                       "134217728 of 134217728 bytes; try again shortly");
    // A refused body must not stay in the count of those waiting.
    EXPECT_EQ(full.waiting(), 0u);
}

// A chunked body holds the cost of its steps as its bytes arrive, waiting for room for the next.
TEST(LargeBodyGate, AChunkedBodyHoldsItsBytesAsTheyArrive) {
    LargeBodyGate::Limits none;
    none.maxWait = 0ms;
    LargeBodyGate gate(none);
    std::string refusal;
    const std::size_t step = LargeBodyGate::handlingBytes(LargeBodyGate::kChunkedStep);
    auto chunked = gate.enter(step, refusal);
    ASSERT_TRUE(chunked);
    // 1000 bytes lie within the step paid for on entry, so nothing is added.
    EXPECT_TRUE(chunked.cover(1000, refusal));
    EXPECT_EQ(gate.bytesHeld(), step);
    // One byte past three steps reaches into a fourth, and a step begun is held in full.
    EXPECT_TRUE(chunked.cover(LargeBodyGate::kChunkedStep * 3 + 1, refusal));
    EXPECT_EQ(gate.bytesHeld(), step * 4);
    auto import = gate.enter(LargeBodyGate::kLargestBody, refusal);
    // Takes exactly what is left of the budget, so that one more step finds no room.
    auto other = gate.enter(LargeBodyGate::kBudgetBytes - LargeBodyGate::kLargestBody - step * 4, refusal);
    ASSERT_TRUE(import && other);
    EXPECT_FALSE(chunked.cover(LargeBodyGate::kChunkedStep * 4 + 1, refusal)) << "no room for its next step";
    // Only the start of the text is compared, as the amounts after it depend on the gate's
    // constants.
    EXPECT_EQ(refusal.rfind("busy: no room within 0 s", 0), 0u) << refusal;
    other = LargeBodyGate::Pass();
    import = LargeBodyGate::Pass();
    // Growing to the cap needs the room that the two passes above have just given back. The
    // earlier refusal has not ended this pass: it can still grow.
    EXPECT_TRUE(chunked.cover(std::uint64_t(1) << 40, refusal)) << "past the largest body it holds no more";
    EXPECT_EQ(gate.bytesHeld(), LargeBodyGate::kLargestBody);
}

TEST(LargeBodyGate, StoppingEndsEveryWait) {
    LargeBodyGate::Limits limits;
    limits.maxWait = std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline * 10);
    LargeBodyGate gate(limits);
    std::string refusal;
    auto held = gate.enter(LargeBodyGate::kLargestBody, refusal);
    auto held2 = gate.enter(LargeBodyGate::kLargestBody, refusal);
    ASSERT_TRUE(held && held2);
    auto waiter = std::async(std::launch::async, [&gate] {
        std::string why;
        const bool passed = bool(gate.enter(LargeBodyGate::kLargeFrom, why));
        return passed ? std::string("passed") : why;
    });
    // Stopping before the waiter is counted would test a refusal on entry and not the end of a
    // wait.
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }));
    gate.stop();
    EXPECT_EQ(waiter.get(), "the service is stopping");
    // Makes room first, so that the refusal that follows can only come from the stop.
    held = LargeBodyGate::Pass();
    EXPECT_FALSE(gate.enter(LargeBodyGate::kLargeFrom, refusal));
    EXPECT_EQ(refusal, "the service is stopping");
}

} // namespace
} // namespace tvq
