/*
 * Checks how a receive buffer grows to fit incoming frames and where that growth ends. Each test
 * writes ready-made frames into one end of a socket pair, reads them through WsFrameBuffer at the
 * other, and then looks at the buffer's size. The constructor takes the maximum first and the
 * initial size second.
 */
#include "poco-ws-fix/WsFrameBuffer.h"
#include "third_party/WsTestFrames.h"

#include <Poco/Net/NetException.h>
#include <gtest/gtest.h>

#include <thread>

namespace tvq {
namespace {

using wstest::frame;
using wstest::SocketPair;

TEST(WsFrameBufferTest, GrowsAndRetriesTheSameFrame)
{
    SocketPair pair;
    WsFrameSocket ws(pair.socket, nullptr, 0, false);
    WsFrameBuffer frames(1000, 100);
    const std::string text(200, 'q');
    pair.write(frame(0x81, text, true) + frame(0x81, "tail"));
    int flags = 0;
    ASSERT_EQ(frames.receiveFrame(ws, flags), 200);
    EXPECT_EQ(frames.size(), 400);
    EXPECT_EQ(std::string(frames.data(), 200), text);
    EXPECT_EQ(flags, 0x81);
    ASSERT_EQ(frames.receiveFrame(ws, flags), 4);
    EXPECT_EQ(frames.size(), 400) << "never shrinks";
}

TEST(WsFrameBufferTest, HubSizesGrowStraightToTheMaximum)
{
    SocketPair pair;
    WsFrameSocket ws(pair.socket, nullptr, 0, false);
    WsFrameBuffer frames(262144, 65536);
    const std::string payload(262144, 'm');
    // 262144 bytes may not fit in the socket's own buffers, so the write runs beside the receive
    // instead of blocking before it.
    std::thread writer([&] { pair.write(frame(0x82, payload)); });
    int flags = 0;
    ASSERT_EQ(frames.receiveFrame(ws, flags), 262144);
    writer.join();
    EXPECT_EQ(frames.size(), 262144);
}

TEST(WsFrameBufferTest, FrameAboveTheMaximumFailsAfterGrowing)
{
    SocketPair pair;
    WsFrameSocket ws(pair.socket, nullptr, 0, false);
    WsFrameBuffer frames(262144, 65536);
    // Ten bytes are the flags, the length marker and the 8-byte length, so the refusal has to come
    // from the header alone.
    pair.write(frame(0x82, std::string(300000, 'x')).substr(0, 10)); // 64-bit length 300000
    int flags = 0;
    try {
        frames.receiveFrame(ws, flags);
        ADD_FAILURE() << "accepted";
    } catch (const Poco::Net::WebSocketException& e) {
        EXPECT_EQ(e.message(), "Payload too big");
    }
    EXPECT_EQ(frames.size(), 262144) << "grown to the maximum before giving up";
}

TEST(WsFrameBufferTest, InitialSizeIsCappedAtTheMaximum)
{
    SocketPair pair;
    WsFrameSocket ws(pair.socket, nullptr, 0, false);
    // The initial 100 is above the maximum 50, so 50 wins.
    WsFrameBuffer frames(50, 100);
    pair.write(frame(0x81, "hi"));
    int flags = 0;
    EXPECT_EQ(frames.receiveFrame(ws, flags), 2);
    EXPECT_EQ(frames.size(), 50);
}

} // namespace
} // namespace tvq
