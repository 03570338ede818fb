/*
 * Checks JSON exchange over WebSocket frames, with raw bytes written and read at the far end of a
 * socket pair. receiveJson gathers fragments in a WsMessageBuffer, answers pings on the way and
 * returns an object, or null at the end of the stream; time-outs and bad messages come as
 * exceptions. The buffer lives across calls, so a message interrupted by a time-out goes on with
 * the next call. Waiting with a SocketWaker and the splitting of paths are checked at the end.
 */
#include "nodes/common/SplitPath.h"
#include "nodes/common/WsJsonExchange.h"
#include "third_party/WsTestFrames.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tvq {
namespace {

using wstest::frame;
using wstest::SocketPair;

// Our side is a client (masks), the raw peer plays the server (frames unmasked).
struct Exchange {
    // Must stay declared before ws, which is built from its socket: members are initialised in
    // order of declaration.
    SocketPair pair;
    WsFrameSocket ws{pair.socket, nullptr, 0, true};
    WsMessageBuffer buffer;

    // A message that never arrives ends a test with a time-out after 5 s instead of blocking it.
    Exchange() { ws.setReceiveTimeout(Poco::Timespan(5, 0)); }
    Poco::JSON::Object::Ptr receive(bool returnAfterControl = false)
    {
        return receiveJson(buffer, ws, returnAfterControl);
    }
    // Reads one frame that our side sent and returns {flags, unmasked payload}.
    std::pair<int, std::string> sent() const
    {
        const std::string head = pair.read(2);
        // The low seven bits hold the length, the top bit the mask flag. The value 126 announces a
        // 16-bit length, high byte first: bytes 0x01 0x2C give 300. The 64-bit form is not read,
        // so use this only for frames below 65536 bytes.
        int n = uint8_t(head[1]) & 0x7F;
        if (n == 126) {
            const std::string ext = pair.read(2);
            n = (uint8_t(ext[0]) << 8) | uint8_t(ext[1]);
        }
        const std::string key = pair.read(4);
        std::string payload = n ? pair.read(std::size_t(n)) : std::string();
        // The four key bytes repeat over the payload, and applying the same XOR again restores the
        // text.
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ key[i % 4]);
        return {uint8_t(head[0]), payload};
    }
};

TEST(WsJsonExchangeTest, FragmentsWithAPingBetweenMakeOneObject)
{
    Exchange x;
    // 0x01 starts a text message, 0x00 continues it and 0x80 ends it; 0x89 is a ping, which may
    // come between fragments. The parts join to {"a":1,"b":"z"}.
    x.pair.write(frame(0x01, "{\"a\":") + frame(0x89, "hello") + frame(0x00, "1,\"b\"") + frame(0x80, ":\"z\"}"));
    const auto obj = x.receive();
    ASSERT_FALSE(obj.isNull());
    EXPECT_EQ(obj->getValue<int>("a"), 1);
    EXPECT_EQ(obj->getValue<std::string>("b"), "z");
    const auto pong = x.sent();
    // A final pong frame, which has to carry the ping's payload back.
    EXPECT_EQ(pong.first, 0x8A);
    EXPECT_EQ(pong.second, "hello");
}

// A device has one deadline for a whole message, not one per gap: a message trickled slower is
// dropped with a reason that ends the connection; a slow message within it arrives, and a
// connection that is idle for longer than the deadline between messages stays.
TEST(WsJsonExchangeTest, AWholeMessageHasOneDeadline)
{
    Exchange x;
    x.ws.setReceiveTimeout(Poco::Timespan(0, 100000)); // the device kinds' short waits between messages
    x.buffer.messageDeadline = std::chrono::milliseconds(2000);

    // Idle for longer than the deadline, in receive time-outs: nothing is cut.
    const auto idleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    // The deadline must count from the start of a message: counted from the last traffic, it would
    // run out after 2 s of this 2.5 s pause.
    while (std::chrono::steady_clock::now() < idleUntil)
        EXPECT_THROW(x.receive(), Poco::TimeoutException);

    // Slow but within the deadline: two fragments with a pause shorter than it between them.
    const std::string first = frame(0x01, R"({"slow":)");
    x.pair.write(first);
    // Takes about 100 ms of the 2 s. The fragment is kept in the buffer, and the next receive
    // completes it.
    EXPECT_THROW(x.receive(), Poco::TimeoutException) << "half a message: a time-out, the connection goes on";
    x.pair.write(frame(0x80, "true}"));
    const auto slow = x.receive();
    ASSERT_FALSE(slow.isNull());
    EXPECT_TRUE(slow->getValue<bool>("slow"));

    // A trickle: a byte every 50 ms of a 400-byte frame would take 20 s.
    const std::string wire = frame(0x81, R"({"pad":")" + std::string(380, 'p') + R"("})");
    std::atomic<bool> stop{false};
    // Each 50 ms gap is shorter than the 100 ms receive time-out, so a limit on gaps alone would
    // never stop this sender.
    std::thread trickler([&] {
        for (std::size_t i = 0; i < wire.size() && !stop.load(); ++i) {
            x.pair.write(wire.substr(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::string reason;
    for (;;) {
        // TimeoutException derives from Poco::Exception and has to be caught first.
        // receiveErrorKeepsConnection takes no argument and is asked inside the handler, while the
        // exception is still current.
        try {
            x.receive();
            ADD_FAILURE() << "the trickled message arrived";
            break;
        } catch (const Poco::TimeoutException&) {
            EXPECT_TRUE(receiveErrorKeepsConnection());
            continue; // within the deadline: the caller waits on
        } catch (const Poco::Exception& e) {
            EXPECT_FALSE(receiveErrorKeepsConnection()) << "past the deadline the connection ends";
            reason = e.message();
            break;
        }
    }
    // The flag spares the test the rest of the 20 s trickle. The join must come before x goes out
    // of scope, because the thread writes to its socket pair.
    stop.store(true);
    trickler.join();
    EXPECT_EQ(reason, "no whole WebSocket message within 2 s");
}

TEST(WsJsonExchangeTest, MessageSizeLimitIsInclusive)
{
    Exchange x;
    x.buffer.maxMessage = 20;
    const std::string exact = "{\"k\":\"" + std::string(12, 'v') + "\"}"; // 20 bytes
    ASSERT_EQ(exact.size(), 20u);
    x.pair.write(frame(0x81, exact));
    EXPECT_FALSE(x.receive().isNull());

    // Fragments of 10 and 11 bytes are each within the limit, but their sum of 21 is not: the
    // limit holds for the whole message.
    x.pair.write(frame(0x01, exact.substr(0, 10)) + frame(0x80, exact.substr(10) + " "));
    try {
        x.receive();
        ADD_FAILURE() << "accepted 21 bytes";
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "WebSocket message too large");
    }
    // The oversized message is dropped from the buffer, so its pieces cannot run into the next
    // one.
    EXPECT_TRUE(x.buffer.message.empty());
}

TEST(WsJsonExchangeTest, AnEmptyMessageIsSkippedNotTheEndOfTheStream)
{
    Exchange x;
    x.pair.write(frame(0x81, "") + frame(0x81, "{\"n\":2}"));
    const auto obj = x.receive();
    ASSERT_FALSE(obj.isNull()) << "the empty text frame did not end the stream";
    EXPECT_EQ(obj->getValue<int>("n"), 2);

    // A worker that wants control back gets it after a lone empty message.
    x.pair.write(frame(0x81, ""));
    // Here the time-out exception is how control returns to the caller; null would wrongly tell it
    // that the stream had ended.
    EXPECT_THROW(x.receive(true), Poco::TimeoutException);
}

TEST(WsJsonExchangeTest, EndOfStreamGivesNull)
{
    struct Case {
        std::string bytes;
        const char* what;
    };
    const std::vector<Case> cases = {
        {frame(0x88, ""), "close frame"},
        {frame(0x88, std::string("\x03\xE8", 2)), "close frame with a code"},
        {"", "peer closed the connection"},
    };
    for (const auto& c : cases) {
        Exchange x;
        x.pair.write(c.bytes);
        // Bytes written before the close can still be read, so the first two cases meet the close
        // frame before the end of the stream.
        x.pair.closePeer();
        EXPECT_TRUE(x.receive().isNull()) << c.what;
    }
}

TEST(WsJsonExchangeTest, CloseInsideAFragmentedMessageKeepsTheFragments)
{
    Exchange x;
    x.pair.write(frame(0x01, "{\"a\"") + frame(0x88, ""));
    EXPECT_TRUE(x.receive().isNull());
    // Null does not clear the buffer: whoever reuses it for a new connection would still find the
    // unfinished text in it.
    EXPECT_EQ(x.buffer.message, "{\"a\"");
}

TEST(WsJsonExchangeTest, TimeoutBetweenFragmentsKeepsTheMessageGoing)
{
    Exchange x;
    x.ws.setReceiveTimeout(Poco::Timespan(0, 50000));
    x.pair.write(frame(0x01, "{\"a\":"));
    EXPECT_THROW(x.receive(), Poco::TimeoutException);
    x.pair.write(frame(0x80, "7}"));
    const auto obj = x.receive();
    ASSERT_FALSE(obj.isNull());
    // The first receive stored {"a": before timing out, and the second added 7} to it.
    EXPECT_EQ(obj->getValue<int>("a"), 7);
}

TEST(WsJsonExchangeTest, PayloadKindsAndBadJson)
{
    Exchange x;
    x.pair.write(frame(0x82, "{\"bin\":true}"));
    const auto obj = x.receive();
    ASSERT_FALSE(obj.isNull()) << "a binary frame with JSON text is parsed like text";
    EXPECT_TRUE(obj->getValue<bool>("bin"));

    x.pair.write(frame(0x81, "[1,2]"));
    // Valid JSON but not an object, so it fails as a cast. The syntax error below must raise a
    // different exception, which lets a caller tell the two apart.
    EXPECT_THROW(x.receive(), Poco::BadCastException);
    x.pair.write(frame(0x81, "{\"a\":"));
    try {
        x.receive();
        ADD_FAILURE() << "parsed a syntax error";
    } catch (const Poco::BadCastException&) {
        ADD_FAILURE() << "syntax error reported as a cast";
    } catch (const Poco::Exception&) {
    }
    x.pair.write(frame(0x81, "{\"ok\":1}"));
    EXPECT_FALSE(x.receive().isNull()) << "the connection stays usable after bad messages";
}

TEST(WsJsonExchangeTest, ReturnAfterControl)
{
    Exchange x;
    x.pair.write(frame(0x89, "p1"));
    try {
        x.receive(true);
        ADD_FAILURE() << "no exception";
    } catch (const Poco::TimeoutException& e) {
        // It has the type of a real time-out, so callers handle both in one place and only the
        // message tells them apart.
        EXPECT_EQ(e.message(), "control frame handled");
    }
    EXPECT_EQ(x.sent().second, "p1") << "the ping was answered first";

    // Both frames are written together, so after the pong there is more to read and the call goes
    // on to the object.
    x.pair.write(frame(0x8A, "") + frame(0x81, "{\"after\":1}"));
    const auto obj = x.receive(true);
    ASSERT_FALSE(obj.isNull()) << "bytes already waiting: reading goes on";
    EXPECT_EQ(obj->getValue<int>("after"), 1);
}

TEST(WsJsonExchangeTest, SendJsonWritesOneCompactTextFrame)
{
    Exchange x;
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    // Set in reverse order on purpose: the object writes its keys sorted, so "alpha" comes first
    // in the frame.
    obj->set("zeta", 1);
    obj->set("alpha", "x y");
    sendJson(x.ws, obj);
    const auto frame = x.sent();
    EXPECT_EQ(frame.first, 0x81);
    EXPECT_EQ(frame.second, "{\"alpha\":\"x y\",\"zeta\":1}");
    EXPECT_THROW(sendJson(x.ws, nullptr), Poco::NullPointerException);
}

TEST(WsJsonExchangeTest, WaitSeesBytesTheFrameLayerHolds)
{
    SocketPair pair;
    const std::string early = frame(0x81, "{}");
    // The frame is handed over as bytes already read, and the socket itself holds nothing. A wait
    // that looked only at the descriptor would sleep for the hour.
    WsFrameSocket ws(pair.socket, early.data(), early.size(), true);
    SocketWaker waker;
    EXPECT_TRUE(waitReadable(waker, ws, Poco::Timespan(3600, 0)));
}

TEST(WsJsonExchangeTest, WakeEndsTheWaitOnAWebSocket)
{
    Exchange x;
    SocketWaker waker;
    auto waiting = std::async(std::launch::async, [&] { return waitReadable(waker, x.ws, Poco::Timespan(3600, 0)); });
    waker.wake();
    EXPECT_FALSE(waiting.get());
    x.pair.write(frame(0x81, "{}"));
    // The earlier wait used up the wake, so this one reports the frame.
    EXPECT_TRUE(waitReadable(waker, x.ws, Poco::Timespan(5, 0)));
}

TEST(SplitPathTest, KeepsNonEmptySegmentsOnly)
{
    using V = std::vector<std::string>;
    // Empty segments vanish wherever they stand, but spaces are kept: " D" is not trimmed.
    const std::vector<std::pair<std::string, V>> cases = {
        {"/a//b/", V{"a", "b"}},
        {"a/b c/ D", V{"a", "b c", " D"}},
        {"", V{}},
        {"///", V{}},
        {"x", V{"x"}},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(splitPath(path), expected) << path;
}

} // namespace
} // namespace tvq
