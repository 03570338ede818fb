/*
 * Pins down the byte-level behaviour of WsFrameSocket over a socket pair: how frames are encoded
 * and masked, and how they are put together again when they arrive in pieces, late, too large or
 * not at all. Most tests write raw bytes at one end and read frames at the other. A receive tells
 * its outcome by the return value and the flags together, or by an exception. Several tests then
 * receive again, to show that an interrupted or refused frame is still there to be finished.
 */
#include "poco-ws-fix/WsFrameSocket.h"
#include "third_party/WsTestFrames.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/WebSocket.h>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using wstest::frame;
using wstest::SocketPair;

// A payload above the maximum and a caller's buffer that is too small give this same code; only
// the message tells them apart.
constexpr int kTooBig = Poco::Net::WebSocket::WS_ERR_PAYLOAD_TOO_BIG;

// The letters repeat every 26 bytes, so lost, doubled or shifted bytes show up in a comparison
// unless the shift is a multiple of 26.
std::string pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

// The pair is declared before the frame socket because members are built in that order and the
// frame socket is built from it. The flags start at -1, so a test that expects 0 proves that the
// call wrote it.
struct Receiver {
    SocketPair pair;
    WsFrameSocket ws{pair.socket, nullptr, 0, false};
    std::vector<char> buf = std::vector<char>(1 << 20);
    int flags = -1;

    // A negative length offers the whole 1 MiB buffer; another value makes the buffer look smaller
    // to the call.
    int receive(int length = -1) { return ws.receiveFrame(buf.data(), length < 0 ? int(buf.size()) : length, flags); }
    std::string payload(int n) const { return std::string(buf.data(), std::size_t(n)); }
};

TEST(WsFrameSocketTest, SendUsesShortestLengthForm)
{
    struct Case {
        std::size_t length;
        std::string header; // the bytes after the flags byte up to the payload
    };
    // The lengths sit on both sides of each limit: 125 fits in the length byte, 126 needs the
    // marker 7E and two bytes, 65535 is the last to fit those two, and 65536 needs 7F and eight
    // bytes. The explicit string sizes keep the zero bytes, which would otherwise end the literal.
    const std::vector<Case> cases = {
        {125, std::string("\x7D", 1)},
        {126, std::string("\x7E\x00\x7E", 3)},
        {65535, std::string("\x7E\xFF\xFF", 3)},
        {65536, std::string("\x7F\x00\x00\x00\x00\x00\x01\x00\x00", 9)},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        WsFrameSocket ws(pair.socket, nullptr, 0, false);
        const std::string data = pattern(c.length);
        // The send runs in its own thread because a 64 KiB frame may fill the socket buffers and
        // block until the main thread reads.
        std::thread writer([&] { EXPECT_EQ(ws.sendFrame(data.data(), int(data.size())), int(data.size())); });
        const std::string wire = pair.read(1 + c.header.size() + c.length);
        writer.join();
        EXPECT_EQ(uint8_t(wire[0]), 0x81) << c.length;
        EXPECT_EQ(wire.substr(1, c.header.size()), c.header) << c.length;
        EXPECT_EQ(wire.substr(1 + c.header.size()), data) << c.length;
    }
}

TEST(WsFrameSocketTest, FlagsReachTheWireAsTheirLowByte)
{
    SocketPair pair;
    WsFrameSocket ws(pair.socket, nullptr, 0, false);
    ws.sendBytes("a", 1, 0);
    EXPECT_EQ(pair.read(3), std::string("\x82\x01" "a", 3)) << "flags 0 send a final binary frame";
    // The value is 0x181; the bit above the low byte must not disturb the frame.
    ws.sendFrame("b", 1, 0x100 | 0x81);
    EXPECT_EQ(pair.read(3), std::string("\x81\x01" "b", 3));
    // FIN 0x80 and the pong opcode 0x0A give 0x8A, and an empty payload leaves just two bytes.
    ws.sendFrame("", 0, WsFrameSocket::FrameFin | WsFrameSocket::OpPong);
    EXPECT_EQ(pair.read(2), std::string("\x8A\x00", 2));
}

TEST(WsFrameSocketTest, ClientFramesAreMaskedAndUnmaskable)
{
    SocketPair pair;
    WsFrameSocket client(pair.socket, nullptr, 0, true);
    EXPECT_TRUE(client.mustMaskPayload());
    const std::string data = pattern(300);
    client.sendFrame(data.data(), int(data.size()));
    // A 300-byte payload needs 2 bytes of flags and length marker, 2 of length and 4 of masking
    // key before the data, 308 in all.
    const std::string wire = pair.read(2 + 2 + 4 + 300);
    EXPECT_EQ(uint8_t(wire[1]), 0x80 | 126);
    const std::string key = wire.substr(4, 4);
    std::string plain = wire.substr(8);
    // Masking is an XOR with the four key bytes in turn, so the same XOR a second time restores
    // the text.
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(plain[i] ^ key[i % 4]);
    EXPECT_EQ(plain, data);
}

TEST(WsFrameSocketTest, SeveralFramesInOneWrite)
{
    for (bool mask : {false, true}) {
        SocketPair pair;
        WsFrameSocket sender(pair.socket, nullptr, 0, mask);
        std::string bytes;
        // appendFrame only adds encoded bytes to the string; nothing reaches the socket until
        // sendEncoded writes all three frames together.
        sender.appendFrame(bytes, "one", 3, WsFrameSocket::FrameText);
        sender.appendFrame(bytes, "", 0, WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
        const std::string big = pattern(70000);
        sender.appendFrame(bytes, big.data(), int(big.size()), WsFrameSocket::FrameBinary);
        std::thread writer([&] { sender.sendEncoded(bytes); });
        WsFrameSocket receiver(SocketPair::wrap(pair.peer), nullptr, 0, false);
        std::vector<char> buf(100000);
        int flags = 0;
        // Each receive must stop at its own frame's end, although the bytes of the following
        // frames may already be waiting.
        EXPECT_EQ(receiver.receiveFrame(buf.data(), int(buf.size()), flags), 3);
        EXPECT_EQ(std::string(buf.data(), 3), "one");
        EXPECT_EQ(receiver.receiveFrame(buf.data(), int(buf.size()), flags), 0);
        EXPECT_EQ(flags, 0x89);
        EXPECT_EQ(receiver.receiveFrame(buf.data(), int(buf.size()), flags), 70000);
        EXPECT_EQ(std::string(buf.data(), 70000), big) << "mask " << mask;
        writer.join();
    }
    SocketPair pair;
    WsFrameSocket nb(pair.socket, nullptr, 0, false);
    nb.setBlocking(false);
    // Encoded bytes are accepted for blocking sockets only, so even a single byte is refused here.
    EXPECT_THROW(nb.sendEncoded("x"), Poco::InvalidAccessException);
}

// A large message goes out after the frames already encoded, in order, with its own header.
TEST(WsFrameSocketTest, LargeFrameAfterEncodedFramesKeepsOrder)
{
    for (bool mask : {false, true}) {
        SocketPair pair;
        WsFrameSocket sender(pair.socket, nullptr, 0, mask);
        std::string pending;
        sender.appendFrame(pending, "one", 3, WsFrameSocket::FrameText);
        const std::string big = pattern(300000);
        std::thread writer([&] {
            sender.sendEncodedThenFrame(pending, big.data(), int(big.size()), WsFrameSocket::FrameText);
            // The first call has to empty the pending string. If it did not, "one" would go out
            // again here and the last receive would return 3 instead of 0.
            sender.sendEncodedThenFrame(pending, "", 0, WsFrameSocket::FrameFin | WsFrameSocket::OpPing);
        });
        WsFrameSocket receiver(SocketPair::wrap(pair.peer), nullptr, 0, false);
        std::vector<char> buf(400000);
        int flags = 0;
        EXPECT_EQ(receiver.receiveFrame(buf.data(), int(buf.size()), flags), 3);
        EXPECT_EQ(receiver.receiveFrame(buf.data(), int(buf.size()), flags), 300000);
        EXPECT_EQ(flags, 0x81);
        EXPECT_EQ(std::string(buf.data(), 300000), big) << "mask " << mask;
        EXPECT_EQ(receiver.receiveFrame(buf.data(), int(buf.size()), flags), 0);
        EXPECT_EQ(flags, 0x89);
        writer.join();
        // Read only after the join, because the writer thread changes this string.
        EXPECT_TRUE(pending.empty());
    }
}

TEST(WsFrameSocketTest, ReceivesMaskedFrameUnmasked)
{
    Receiver r;
    r.pair.write(frame(0x81, "hello masked world", true));
    ASSERT_EQ(r.receive(), 18);
    EXPECT_EQ(r.payload(18), "hello masked world");
    EXPECT_EQ(r.flags, 0x81);
}

TEST(WsFrameSocketTest, BlockingEmptyFramesAreReportedByFlags)
{
    // A return of 0 does not say whether an empty frame came or the peer left, so the flags have
    // to tell.
    struct Case {
        std::string bytes;
        int flags;
    };
    const std::vector<Case> cases = {
        {frame(0x88, ""), 0x88},  // close
        {frame(0x81, ""), 0x81},  // empty text with FIN
        {frame(0x89, ""), 0x89},  // empty ping
    };
    for (const auto& c : cases) {
        Receiver r;
        r.pair.write(c.bytes + frame(0x81, "next"));
        EXPECT_EQ(r.receive(), 0);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.receive(), 4) << "the empty frame was consumed";
    }
}

TEST(WsFrameSocketTest, BlockingSkipsEmptyFramesWithZeroFlags)
{
    // An empty continuation without FIN has flags 0 and length 0, the very result that means a
    // closed connection. A blocking receive therefore passes over it and returns the next frame.
    Receiver r;
    r.pair.write(frame(0x00, "") + frame(0x00, "") + frame(0x81, "after"));
    ASSERT_EQ(r.receive(), 5);
    EXPECT_EQ(r.payload(5), "after");

    Receiver many;
    std::string bytes;
    // The skipping has a bound: a run of 65 ends the call with 0 and flags 0.
    for (int i = 0; i < 65; ++i)
        bytes += frame(0x00, "");
    many.pair.write(bytes + frame(0x81, "x"));
    EXPECT_EQ(many.receive(), 0);
    EXPECT_EQ(many.flags, 0) << "65 in a row read as a closed connection";
    EXPECT_EQ(many.receive(), 1) << "all 65 were consumed";
}

TEST(WsFrameSocketTest, PeerCloseGivesZeroWithZeroFlags)
{
    // A close between two frames is an ordinary end and no exception, unlike a close inside a
    // frame.
    Receiver r;
    r.pair.closePeer();
    EXPECT_EQ(r.receive(), 0);
    EXPECT_EQ(r.flags, 0);
}

TEST(WsFrameSocketTest, OversizeFrameIsRefusedAndLeftUnread)
{
    struct Case {
        std::string header;
        const char* what;
    };
    // The length is 5 with the highest of its 64 bits set. Read as a signed number it is negative,
    // and a plain comparison with the maximum would let it through.
    std::string topBit = std::string("\x81\x7F", 2) + std::string("\x80\x00\x00\x00\x00\x00\x00\x05", 8);
    // Each header is cut to 10 bytes: flags, length marker and the 8-byte length. In the masked
    // case the four key bytes would come next, so the refusal cannot depend on them; its 262145 is
    // one more than the maximum.
    const std::vector<Case> cases = {
        {frame(0x82, pattern(300000), false, 64).substr(0, 10), "64-bit length above the maximum"},
        {frame(0x82, pattern(262145), true, 64).substr(0, 10), "refused before the masking key arrived"},
        {topBit, "64-bit length with the top bit set"},
    };
    for (const auto& c : cases) {
        Receiver r;
        r.ws.setMaxPayloadSize(262144);
        r.pair.write(c.header);
        try {
            r.receive();
            ADD_FAILURE() << c.what;
        } catch (const Poco::Net::WebSocketException& e) {
            EXPECT_EQ(e.code(), kTooBig) << c.what;
            EXPECT_EQ(e.message(), "Payload too big") << c.what;
        }
    }

    // The refused frame stays in place: with a larger maximum it is received whole.
    Receiver r;
    const std::string big = pattern(300000);
    r.ws.setMaxPayloadSize(262144);
    // The frame is larger than the socket buffers may hold, so the writer can still be blocked
    // while the first receive refuses the frame.
    std::thread writer([&] { r.pair.write(frame(0x82, big)); });
    EXPECT_THROW(r.receive(), Poco::Net::WebSocketException);
    // Raising the maximum to exactly the payload length is enough, so the limit itself is allowed.
    r.ws.setMaxPayloadSize(300000);
    ASSERT_EQ(r.receive(), 300000);
    writer.join();
    EXPECT_EQ(r.payload(300000), big);
}

TEST(WsFrameSocketTest, InsufficientBufferLeavesFrameForRetry)
{
    for (bool blocking : {true, false}) {
        Receiver r;
        const std::string text = pattern(200);
        // The whole frame is written first, so the non-blocking round finds everything present and
        // fails on the buffer size rather than returning -1.
        r.pair.write(frame(0x81, text, true));
        r.ws.setBlocking(blocking);
        try {
            r.receive(100);
            ADD_FAILURE() << "no error";
        } catch (const Poco::Net::WebSocketException& e) {
            EXPECT_EQ(e.code(), kTooBig);
            EXPECT_EQ(e.message(), "Insufficient buffer for payload size 200");
        }
        // The failed call took nothing from the frame for good: a buffer of exactly 200 bytes now
        // gets the payload from its first byte.
        ASSERT_EQ(r.receive(200), 200) << "blocking " << blocking;
        EXPECT_EQ(r.payload(200), text);
    }
}

TEST(WsFrameSocketTest, NonBlockingHeaderSplitOverTwoCalls)
{
    Receiver r;
    r.ws.setBlocking(false);
    const std::string bytes = frame(0x81, pattern(300), true); // 8-byte header
    EXPECT_EQ(r.receive(), -1) << "nothing yet";
    // The header is 2 bytes, 2 of length and 4 of key. Three bytes end in the middle of the
    // length, so the call must remember a half-read number.
    r.pair.write(bytes.substr(0, 3));
    EXPECT_EQ(r.receive(), -1);
    // With -1 the flags are 0, even though the frame's first byte has already come in.
    EXPECT_EQ(r.flags, 0);
    r.pair.write(bytes.substr(3));
    ASSERT_EQ(r.receive(), 300);
    EXPECT_EQ(r.payload(300), pattern(300));
}

TEST(WsFrameSocketTest, NonBlockingPayloadInThreePiecesUnmasksAcrossPieces)
{
    Receiver r;
    r.ws.setBlocking(false);
    const std::string text = pattern(1001);
    const std::string bytes = frame(0x82, text, true);
    // What the wire has beyond the text is the header, so the cuts below can be counted in payload
    // bytes.
    const std::size_t header = bytes.size() - text.size();
    // The payload comes as 333, 5 and 663 bytes. The later pieces start at offsets 333 and 338,
    // which are key positions 1 and 2, so unmasking that began again at key byte 0 for each piece
    // would garble them.
    r.pair.write(bytes.substr(0, header + 333));
    EXPECT_EQ(r.receive(), -1);
    r.pair.write(bytes.substr(header + 333, 5));
    EXPECT_EQ(r.receive(), -1);
    r.pair.write(bytes.substr(header + 338));
    ASSERT_EQ(r.receive(), 1001);
    EXPECT_EQ(r.payload(1001), text);
    EXPECT_EQ(r.flags, 0x82);
}

TEST(WsFrameSocketTest, PeerClosingMidPayloadIsAnIncompleteFrame)
{
    for (bool blocking : {true, false}) {
        Receiver r;
        r.ws.setBlocking(blocking);
        // Twenty bytes are the 2-byte header and 18 of the 50 payload bytes.
        r.pair.write(frame(0x81, pattern(50)).substr(0, 20));
        if (!blocking) {
            // The non-blocking socket first takes in the part that came and reports "not yet";
            // only the next call can notice the close.
            EXPECT_EQ(r.receive(), -1);
        }
        r.pair.closePeer();
        try {
            r.receive();
            ADD_FAILURE() << "no error";
        } catch (const Poco::Net::WebSocketException& e) {
            EXPECT_EQ(e.code(), Poco::Net::WebSocket::WS_ERR_INCOMPLETE_FRAME);
            EXPECT_EQ(e.message(), "Incomplete frame received");
        }
    }
}

// A peer that pauses inside a frame for longer than the receive timeout: the timeout is passed on
// and the next call goes on with the same frame, for both kinds of buffer.
TEST(WsFrameSocketTest, BlockingTimeoutInsideAPayloadKeepsTheFrame)
{
    for (bool masked : {false, true}) {
        for (bool growable : {false, true}) {
            Receiver r;
            // The timeout is 50 ms, which keeps the two expected waits short.
            r.ws.setReceiveTimeout(Poco::Timespan(0, 50000));
            const std::string text = pattern(3000);
            const std::string wire = frame(0x81, text, masked) + frame(0x81, "next");
            // The cut leaves 997 payload bytes after the 4-byte header, or 993 after the 8-byte
            // masked one. The masked case therefore goes on at key position 1.
            r.pair.write(wire.substr(0, 1001));
            Poco::Buffer<char> buffer(0);
            const auto receive = [&] { return growable ? r.ws.receiveFrame(buffer, r.flags) : r.receive(); };
            EXPECT_THROW(receive(), Poco::TimeoutException) << masked << growable;
            // A second timeout without any new byte must not lose the part already received
            // either.
            EXPECT_THROW(receive(), Poco::TimeoutException) << "nothing more came";
            r.pair.write(wire.substr(1001));
            ASSERT_EQ(receive(), 3000) << masked << growable;
            EXPECT_EQ(growable ? std::string(buffer.begin(), buffer.size()) : r.payload(3000), text);
            EXPECT_EQ(r.flags, 0x81);
            // Getting "next" whole shows that the resumed call stopped exactly at the end of the
            // first frame.
            ASSERT_EQ(r.receive(), 4) << "the next frame follows";
            EXPECT_EQ(r.payload(4), "next");
        }
    }
}

// A receive deadline bounds the whole frame, not each gap: a peer that keeps sending a byte well
// inside the receive timeout is stopped at the deadline, with the frame kept; a frame that is
// whole before its deadline arrives as ever, however slowly it came.
TEST(WsFrameSocketTest, ReceiveDeadlineBoundsAWholeFrameNotEachGap)
{
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* label;
        std::chrono::milliseconds deadline;
        bool whole; // every byte arrives before the deadline
    };
    const std::vector<Case> cases = {
        {"trickle past the deadline", std::chrono::milliseconds(300), false},
        {"slow but whole in time", std::chrono::seconds(60), true},
    };
    for (const auto& c : cases) {
        for (bool growable : {false, true}) {
            Receiver r;
            r.ws.setReceiveTimeout(Poco::Timespan(60, 0)); // far longer than any gap below
            // The slow case: 200 bytes at one per 5 ms, about a second. The trickle: 2,000 bytes,
            // about ten seconds, of which the deadline lets 300 ms pass.
            const std::size_t length = c.whole ? 200 : 2000;
            const std::string text = pattern(length);
            const std::string wire = frame(0x81, text, true);
            std::atomic<bool> stop{false};
            // Counts the bytes written. It is raised after each write, so once the thread is
            // joined it gives the exact place where the rest of the frame begins.
            std::atomic<std::size_t> sent{0};
            std::thread trickler([&] {
                for (std::size_t i = 0; i < wire.size() && !stop.load(); ++i) {
                    r.pair.write(wire.substr(i, 1));
                    sent.store(i + 1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
            // The deadline is a point in time, not a span, and is set once before the receive;
            // arriving bytes do not move it.
            r.ws.setReceiveDeadline(Clock::now() + c.deadline);
            Poco::Buffer<char> buffer(0);
            const auto receive = [&] { return growable ? r.ws.receiveFrame(buffer, r.flags) : r.receive(); };
            if (c.whole) {
                ASSERT_EQ(receive(), int(length)) << c.label << growable;
                EXPECT_EQ(growable ? std::string(buffer.begin(), buffer.size()) : r.payload(int(length)), text);
                trickler.join();
                continue;
            }
            EXPECT_THROW(receive(), Poco::TimeoutException) << c.label << growable;
            // The trickler has to be stopped and joined before its count is used, or one more byte
            // could go out and the rest would be sent from the wrong place.
            stop.store(true);
            trickler.join();
            ASSERT_LT(sent.load(), wire.size()) << "cut before the frame was whole";
            // The frame was kept: with the deadline gone it completes once the rest has come.
            r.pair.write(wire.substr(sent.load()));
            r.ws.clearReceiveDeadline();
            ASSERT_EQ(receive(), int(length)) << c.label << growable;
            EXPECT_EQ(growable ? std::string(buffer.begin(), buffer.size()) : r.payload(int(length)), text);
        }
    }
}

TEST(WsFrameSocketTest, NonBlockingPeerClosingInsideAHeaderIsAnIncompleteFrame)
{
    Receiver r;
    r.ws.setBlocking(false);
    // Three of the eight header bytes arrive, so the payload length is not known yet. The close
    // must still count as a broken frame and not as an ordinary end.
    r.pair.write(frame(0x81, pattern(300), true).substr(0, 3));
    EXPECT_EQ(r.receive(), -1);
    r.pair.closePeer();
    EXPECT_THROW(r.receive(), Poco::Net::WebSocketException);
}

TEST(WsFrameSocketTest, PendingSendContinuesWithTheStoredFrame)
{
    SocketPair pair;
    // A small send buffer makes sure that 100000 bytes cannot leave in one non-blocking call.
    int small = 4096;
    ::setsockopt(pair.socket.impl()->sockfd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    WsFrameSocket ws(pair.socket, nullptr, 0, false);
    ws.setBlocking(false);
    const std::string data = pattern(100000);
    ASSERT_EQ(ws.sendFrame(data.data(), 100000), -1) << "the socket buffer cannot take it all";
    // While a frame is pending, a retry must name the same length. The refusal leaves the stored
    // frame alone, so the same call can be made again below to check the message.
    EXPECT_THROW(ws.sendFrame(data.data(), 99999), Poco::InvalidArgumentException);
    try {
        ws.sendFrame(data.data(), 99999);
    } catch (const Poco::InvalidArgumentException& e) {
        EXPECT_EQ(e.message(), "Pending send buffer length mismatch");
    }
    std::string wire;
    // The header of an unmasked 100000-byte frame takes 10 bytes: 2, and 8 for the length. Without
    // this reader the socket would never become writable again.
    std::thread reader([&] { wire = pair.read(10 + 100000); });
    const std::string other(100000, 'z'); // the data argument is not looked at while pending
    int result = -1;
    // Each -1 means that part of the frame is still stored; the poll waits up to a second for room
    // before the next try.
    while ((result = ws.sendFrame(other.data(), 100000)) == -1)
        ws.socket().poll(Poco::Timespan(1, 0), Poco::Net::Socket::SELECT_WRITE);
    reader.join();
    // The final result counts the whole payload, without the header and not just the bytes of the
    // last call.
    EXPECT_EQ(result, 100000);
    EXPECT_EQ(wire.substr(10), data);
}

TEST(WsFrameSocketTest, MaxPayloadOfZeroIsRefused)
{
    Receiver r;
    // A value other than 0 is set first, so the last check can show that the refused call left it
    // unchanged.
    r.ws.setMaxPayloadSize(1000);
    try {
        r.ws.setMaxPayloadSize(0);
        ADD_FAILURE() << "accepted 0";
    } catch (const Poco::AssertionViolationException& e) {
        EXPECT_NE(e.message().find("maxPayloadSize > 0"), std::string::npos) << e.message();
    }
    EXPECT_EQ(r.ws.getMaxPayloadSize(), 1000);
}

TEST(WsFrameSocketTest, BytesReadAheadByTheHttpSessionComeFirst)
{
    SocketPair pair;
    // The early bytes hold one whole frame and the first 3 of the second frame's bytes, which end
    // inside its masking key. The second frame must be joined from these bytes and the socket.
    const std::string early = frame(0x81, "first", true) + frame(0x81, "sec", true).substr(0, 3);
    WsFrameSocket ws(pair.socket, early.data(), early.size(), false);
    // Bytes handed over at construction count as available, though the socket itself has received
    // nothing yet.
    EXPECT_EQ(ws.available(), int(early.size()));
    pair.write(frame(0x81, "sec", true).substr(3));
    char buf[64];
    int flags = 0;
    ASSERT_EQ(ws.receiveFrame(buf, sizeof buf, flags), 5);
    EXPECT_EQ(std::string(buf, 5), "first");
    ASSERT_EQ(ws.receiveFrame(buf, sizeof buf, flags), 3);
    EXPECT_EQ(std::string(buf, 3), "sec");
}

TEST(WsFrameSocketTest, GrowableBufferAppendsPayloads)
{
    for (bool blocking : {true, false}) {
        SocketPair pair;
        WsFrameSocket ws(pair.socket, nullptr, 0, false);
        ws.setBlocking(blocking);
        // A text message in two fragments: 0x01 opens it without FIN, and 0x80 is the final
        // continuation.
        pair.write(frame(0x01, "abc", true) + frame(0x80, "defg", true) + frame(0x88, ""));
        Poco::Buffer<char> buffer(0);
        int flags = 0;
        EXPECT_EQ(ws.receiveFrame(buffer, flags), 3);
        EXPECT_EQ(flags, 0x01);
        // The result is this frame's own length, 4, while the buffer has grown to 7 because the
        // caller did not clear it.
        EXPECT_EQ(ws.receiveFrame(buffer, flags), 4);
        EXPECT_EQ(std::string(buffer.begin(), buffer.size()), "abcdefg");
        EXPECT_EQ(ws.receiveFrame(buffer, flags), 0);
        EXPECT_EQ(flags, 0x88);
    }
}

} // namespace
} // namespace tvq
