/*
 * Checks the S101 framing in both directions and what is then done with a decoded message.
 * encodeS101Frame wraps a payload, S101Decoder turns a byte stream back into messages, and
 * handleS101Message hands the Glow part of a message to a GlowReader or calls back to answer a
 * KeepAlive request. The framing tests work on raw frame bytes, while the message tests start from
 * bodies that are already unescaped. Decoder and reader both keep state between calls, which is
 * why split input and recovery after bad input have their own tests.
 */
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"
#include "nodes/console/ember/S101.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq::nodes::ember;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes frameOf(const std::string& payload) {
    return encodeS101Frame(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

// Runs one fresh decoder over the whole stream. A result is the unescaped body of a frame, header
// and payload without the CRC, and is copied so that it outlives the decoder.
std::vector<Bytes> decodeAll(const Bytes& stream) {
    S101Decoder decoder;
    std::vector<Bytes> messages;
    decoder.feed(stream.data(), stream.size(),
                 [&](const uint8_t* m, std::size_t n) { messages.emplace_back(m, m + n); });
    return messages;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes that frameOf() puts before the payload. Index 6 holds the count of application bytes,
// here 2, so the payload starts at 7 + 2 = 9, the offset that the tests below skip.
const Bytes kEmberHeader{0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x02, 0x32, 0x02};

} // namespace

TEST(S101, FramesAreByteExact) {
    struct Case {
        const char* what;
        Bytes got;
        Bytes expected;
    };
    // In the abc frame the second CRC byte is 0xFE, which would read as the start of a frame, so
    // it goes out as 0xFD 0xDE (0xFE ^ 0x20 = 0xDE). In the KeepAlive response 0xFC becomes 0xFD
    // 0xDC in the same way.
    const Case cases[] = {
        {"empty payload", frameOf(""), {0xFE, 0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x02, 0x32, 0x02, 0xB5, 0xC1, 0xFF}},
        {"abc (CRC low byte 0xFE escaped)", frameOf("abc"),
         {0xFE, 0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x02, 0x32, 0x02, 0x61, 0x62, 0x63, 0xA8, 0xFD, 0xDE, 0xFF}},
        {"KeepAlive request", encodeKeepAliveRequest(), {0xFE, 0x00, 0x0E, 0x01, 0x01, 0x94, 0xE4, 0xFF}},
        {"KeepAlive response", encodeKeepAliveResponse(), {0xFE, 0x00, 0x0E, 0x02, 0x01, 0xFD, 0xDC, 0xCE, 0xFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(S101, CrcOfBodyWithItsCrcGivesTheResidue) {
    for (const std::string& payload : std::vector<std::string>{"", "abc", std::string(300, '\xF9')}) {
        Bytes body = kEmberHeader;
        body.insert(body.end(), payload.begin(), payload.end());
        // The complemented CRC is appended low byte first. Running the CRC over body and CRC
        // together then gives one constant whatever the payload was, so a receiver can check a
        // frame without locating the CRC first. Either byte order swapped or the complement left
        // out would break this.
        const uint16_t crc = static_cast<uint16_t>(~s101Crc(0xFFFF, body.data(), body.size()));
        body.push_back(static_cast<uint8_t>(crc & 0xFF));
        body.push_back(static_cast<uint8_t>(crc >> 8));
        EXPECT_EQ(s101Crc(0xFFFF, body.data(), body.size()), kS101CrcResidue);
    }
}

TEST(S101, BytesFromF8UpAreEscapedAndDecodeBack) {
    for (int b = 0xF0; b <= 0xFF; ++b) {
        const std::string payload(1, static_cast<char>(b));
        const Bytes frame = frameOf(payload);
        // Offset 10 skips the BOF and the nine header bytes. None of those is 0xF8 or above, so
        // none is escaped and the offset is fixed.
        const Bytes withoutTrailer(frame.begin() + 10, frame.end());
        if (b >= 0xF8) {
            // An escaped byte takes two: 0xF8 becomes 0xFD 0xD8, while 0xF7 stays a single byte.
            EXPECT_EQ(withoutTrailer[0], 0xFD) << b;
            EXPECT_EQ(withoutTrailer[1], b ^ 0x20) << b;
        } else {
            EXPECT_EQ(withoutTrailer[0], b) << b;
        }
        const auto messages = decodeAll(frame);
        ASSERT_EQ(messages.size(), 1u) << b;
        Bytes expected = kEmberHeader;
        expected.push_back(static_cast<uint8_t>(b));
        EXPECT_EQ(messages[0], expected) << b;
    }
}

TEST(S101, DecoderDropsBadFramesAndKeepsGoing) {
    Bytes corrupted = frameOf("hello");
    // Index 10 is the first payload byte, so this turns the 'e' of "hello" into 'd' and the CRC no
    // longer fits.
    corrupted[11] ^= 0x01;
    const Bytes good = frameOf("next");
    Bytes cut = frameOf("lost");
    // Half of the frame is the BOF and a part of the header, with no EOF, so the next BOF arrives
    // while a frame is still open.
    cut.resize(cut.size() / 2);

    struct Case {
        const char* what;
        Bytes stream;
        std::size_t messages;
    };
    const Case cases[] = {
        {"corrupted payload byte, then a good frame", concat({corrupted, good}), 1},
        {"BOF in the middle discards the partial frame", concat({cut, good}), 1},
        {"noise between frames", concat({{0x01, 0x02, 0xFF, 0xFD}, good, {0x33}, good}), 2},
        {"EOF right after BOF", concat({{0xFE, 0xFF}, good}), 1},
        {"one-byte frame", concat({{0xFE, 0x00, 0xFF}, good}), 1},
    };
    for (const Case& c : cases) {
        const auto messages = decodeAll(c.stream);
        ASSERT_EQ(messages.size(), c.messages) << c.what;
        // The good frame is the last one in each stream, so the last message must be "next". The
        // count asserted above keeps back() from being called on an empty vector.
        EXPECT_EQ(Bytes(messages.back().begin() + 9, messages.back().end()), Bytes({'n', 'e', 'x', 't'})) << c.what;
    }
}

TEST(S101, DecoderAcceptsAFrameSplitIntoSingleBytes) {
    // The space ends the \xFD escape; without it the letters a, b and c would be read as further
    // hex digits. Fed byte by byte, the decoder must also remember a pending 0xFD from one call to
    // the next.
    const Bytes frame = frameOf(std::string("\xFE\xFF\xFD abc", 7));
    S101Decoder decoder;
    std::vector<Bytes> messages;
    for (uint8_t b : frame)
        decoder.feed(&b, 1, [&](const uint8_t* m, std::size_t n) { messages.emplace_back(m, m + n); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Bytes(messages[0].begin() + 9, messages[0].end()), Bytes({0xFE, 0xFF, 0xFD, ' ', 'a', 'b', 'c'}));
}

TEST(S101, OversizedFrameIsDroppedWithoutGrowingPastTheCap) {
    Bytes stream{0xFE};
    // 0x11 needs no escape and is no frame mark, so the frame stays open for ten bytes more than
    // the cap until the EOF.
    stream.insert(stream.end(), kMaxS101FrameBytes + 10, 0x11);
    stream.push_back(0xFF);
    const Bytes good = frameOf("ok");
    stream.insert(stream.end(), good.begin(), good.end());
    EXPECT_EQ(decodeAll(stream).size(), 1u);
}

namespace {

struct Handled {
    std::vector<GlowElement> roots;
    int keepAliveAnswers = 0;
    bool fed = true;
};

// One reader takes all the messages, so a Glow message split over two packets can be joined. With
// a shared reader the roots go to that reader's own callback and h.roots stays empty. The call
// stands left of && so that it still runs after an earlier message has failed.
Handled handle(const std::vector<Bytes>& messages, GlowReader* shared = nullptr) {
    Handled h;
    GlowReader own([&](GlowElement&& root) { h.roots.push_back(std::move(root)); });
    GlowReader& reader = shared ? *shared : own;
    for (const Bytes& m : messages)
        h.fed = handleS101Message(m.data(), m.size(), reader, [&] { ++h.keepAliveAnswers; }) && h.fed;
    return h;
}

Bytes message(const Bytes& header, const Bytes& payload) { return concat({header, payload}); }

Bytes emptyRoot() {
    GlowElement root;
    root.type = glow::RootElementCollection;
    return encodeGlow(root);
}

} // namespace

TEST(S101, MessageHandling) {
    const Bytes root = emptyRoot();
    struct Case {
        const char* what;
        std::vector<Bytes> messages;
        std::size_t roots;
        int answers;
    };
    // Glow data starts at 7 plus the count at index 6. A count of 9 in the eight-byte message
    // points to offset 16, past the end, so nothing is fed.
    const Case cases[] = {
        {"KeepAlive request is answered, nothing reaches the reader", {{0x00, 0x0E, 0x01, 0x01}}, 0, 1},
        {"KeepAlive response is ignored", {{0x00, 0x0E, 0x02, 0x01}}, 0, 0},
        {"other message type is ignored", {message({0x00, 0x0F, 0x00, 0x01, 0xC0, 0x01, 0x02, 0x32, 0x02}, root)}, 0, 0},
        {"fewer than 4 bytes", {{0x00, 0x0E, 0x01}}, 0, 0},
        {"EmBER packet of 4 to 6 bytes is too short to carry a header",
         {{0x00, 0x0E, 0x00, 0x01}, {0x00, 0x0E, 0x00, 0x01, 0xC0}, {0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01}}, 0, 0},
        {"EmBER packet", {message(kEmberHeader, root)}, 1, 0},
        {"application-byte count 0 feeds from offset 7", {message({0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x00}, root)}, 1, 0},
        {"application-byte count beyond the end", {{0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x09, 0x32}}, 0, 0},
        {"a message split over two packets",
         {message(kEmberHeader, Bytes(root.begin(), root.begin() + 3)), message(kEmberHeader, Bytes(root.begin() + 3, root.end()))}, 1, 0},
    };
    for (const Case& c : cases) {
        const Handled h = handle(c.messages);
        EXPECT_EQ(h.roots.size(), c.roots) << c.what;
        EXPECT_EQ(h.keepAliveAnswers, c.answers) << c.what;
    }
}

TEST(S101, RejectedMessageResetsTheReaderForTheNextOne) {
    const Bytes root = emptyRoot();
    std::vector<GlowElement> roots;
    // The reader must live through all three calls, as the test is about what it keeps between
    // them. The 11 bytes of the first message are nine of header and two of the root.
    GlowReader reader([&](GlowElement&& r) { roots.push_back(std::move(r)); });
    // A good start left half-read, then garbage that the reader rejects.
    handleS101Message(message(kEmberHeader, Bytes(root.begin(), root.begin() + 2)).data(), 11, reader, {});
    const Bytes bad = message(kEmberHeader, {0x60, 0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(handleS101Message(bad.data(), bad.size(), reader, {}));
    // Bytes left over from either earlier message would stand in front of the good one and spoil
    // its start.
    EXPECT_EQ(reader.buffered(), 0u);
    const Bytes good = message(kEmberHeader, root);
    EXPECT_TRUE(handleS101Message(good.data(), good.size(), reader, {}));
    EXPECT_EQ(roots.size(), 1u) << "the message after a rejected one is read from its start";
}

TEST(S101, FailingKeepAliveSendIsSwallowed) {
    GlowReader reader;
    const Bytes request{0x00, 0x0E, 0x01, 0x01};
    // The exception must not leave handleS101Message, and the result stays true, unlike for a
    // payload that the reader rejects.
    EXPECT_TRUE(handleS101Message(request.data(), request.size(), reader, [] { throw std::runtime_error("broken"); }));
}
