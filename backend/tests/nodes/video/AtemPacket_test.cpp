/*
 * Builds ATEM packets byte by byte and checks the functions that answer and read them. A packet
 * here is a 12-byte header followed by blocks, and the helpers below assemble both so that a case
 * can also carry a wrong block length. The first test covers hello, acknowledgement and session
 * id; the others walk blocks and compare the optional values found.
 */
#include "nodes/video/AtemPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq::nodes;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes header(uint8_t flags, uint16_t session, uint16_t packetId) {
    // Session and packet id are stored high byte first, at offsets 2 and 10. The length byte stays
    // 12 even when packetOf appends blocks, so the reader has to go by the size it is passed.
    return {flags, 0x0C, static_cast<uint8_t>(session >> 8), static_cast<uint8_t>(session), 0, 0, 0, 0, 0, 0,
            static_cast<uint8_t>(packetId >> 8), static_cast<uint8_t>(packetId)};
}

Bytes block(const std::string& name, const Bytes& payload, int lengthOverride = -1) {
    // The stated length includes the 8 bytes of length, filler and four-letter name. An override
    // changes only the stated length, not the bytes that follow.
    const std::size_t length = lengthOverride >= 0 ? static_cast<std::size_t>(lengthOverride) : 8 + payload.size();
    Bytes out{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0, 0};
    for (const char c : name) out.push_back(static_cast<uint8_t>(c));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes packetOf(const std::vector<Bytes>& blocks) {
    Bytes out = header(0x88, 0x8001, 1);
    for (const auto& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

AtemBlocks read(const Bytes& packet) { return readAtemBlocks(packet.data(), packet.size()); }

} // namespace

TEST(AtemPacket, HelloAndAcknowledgement) {
    EXPECT_EQ(Bytes(atemHello().begin(), atemHello().end()),
              (Bytes{0x80, 0x14, 0x53, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}));
    // Bytes 4 to 9 are filled with distinct values so that copying them into the acknowledgement
    // would show; only the session and the packet id may be carried over.
    const Bytes packet = {0x88, 0x18, 0x81, 0x23, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00, 0x42};
    const auto ack = atemAck(packet.data());
    EXPECT_EQ(Bytes(ack.begin(), ack.end()), (Bytes{0x80, 0x0C, 0x81, 0x23, 0x00, 0x42, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(atemSessionId(packet.data()), 0x8123);

    EXPECT_TRUE(atemWantsAck(packet.data(), 12));
    EXPECT_FALSE(atemWantsAck(packet.data(), 11)); // shorter than a header
    const Bytes plain = header(0x80, 1, 2);
    EXPECT_FALSE(atemWantsAck(plain.data(), plain.size()));
    const Bytes retransmit = header(0x28, 1, 2); // another flag beside 0x08
    EXPECT_TRUE(atemWantsAck(retransmit.data(), retransmit.size()));
}

TEST(AtemPacket, StateBlocks) {
    // The name ends at the zero byte, so the trailing x and y must not appear in the product.
    const Bytes name = {'A', 'T', 'E', 'M', ' ', 'M', 'i', 'n', 'i', 0, 'x', 'y'};
    const Bytes prg = {0, 0, 0x00, 0x05};
    const Bytes prv = {0, 0, 0x03, 0xE8, 0, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes packet;
        std::optional<std::string> product;
        std::optional<uint16_t> program, preview;
    };
    // A bad length ends the walk but keeps what was read before. In the case with length 40, PrvI
    // starts at byte 24 of a 40-byte packet and would end at 64, so only program 5 remains.
    const Case cases[] = {
        {"all three", packetOf({block("_pin", name), block("PrgI", prg), block("PrvI", prv)}), "ATEM Mini", 5, 1000},
        {"name without a zero byte", packetOf({block("_pin", {'A', 'B'})}), "AB", {}, {}},
        {"empty name payload is skipped", packetOf({block("_pin", {})}), {}, {}, {}},
        {"short PrgI is skipped", packetOf({block("PrgI", {0, 0, 7}), block("PrvI", prv)}), {}, {}, 1000},
        {"length 7 stops the walk", packetOf({block("PrgI", prg), block("PrvI", prv, 7), block("_pin", name)}), {}, 5, {}},
        {"length past the end stops", packetOf({block("PrgI", prg), block("PrvI", prv, 40)}), {}, 5, {}},
        {"other blocks are skipped", packetOf({block("Time", {1, 2, 3, 4}), block("PrgI", prg)}), {}, 5, {}},
        {"the last block wins", packetOf({block("PrgI", prg), block("PrgI", {0, 0, 0, 9})}), {}, 9, {}},
        {"second bank is not the program", packetOf({block("PrgI", prg), block("PrgI", {1, 0, 0, 9})}), {}, 5, {}},
        {"second bank is not the preview", packetOf({block("PrvI", {1, 0, 0, 9})}), {}, {}, {}},
        {"header only", header(0x88, 1, 1), {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto blocks = read(c.packet);
        EXPECT_EQ(blocks.productName, c.product) << c.what;
        EXPECT_EQ(blocks.programInput, c.program) << c.what;
        EXPECT_EQ(blocks.previewInput, c.preview) << c.what;
    }
}

TEST(AtemPacket, PacketsUnderTwentyBytesAreNotWalked) {
    // A block of length 8 fits in 20 bytes; one byte less and nothing is read.
    Bytes packet = packetOf({block("PrgI", {})});
    EXPECT_EQ(packet.size(), 20u);
    packet = packetOf({block("_pin", {'A'})});
    EXPECT_EQ(read(packet).productName, "A");
    // The packet had 21 bytes: 12 of header, 8 of block head and one letter. At 19 it is below the
    // minimum.
    packet.resize(19);
    EXPECT_FALSE(read(packet).productName);
}
