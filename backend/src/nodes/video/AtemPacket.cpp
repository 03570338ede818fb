/*
 * Builds and decodes ATEM control packets from raw bytes, keeping no state between calls. A
 * session starts with the Hello bytes; replies are then read for their session id, their state
 * blocks and their wish for an acknowledgement. atemSessionId() and atemAck() index the header
 * unchecked, so the caller tests the length first, as atemWantsAck() does for the acknowledgement.
 */
#include "nodes/video/AtemPacket.h"

#include <cstring>

namespace tvq::nodes {

namespace {

uint16_t bigEndian16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

constexpr std::size_t kBlockHeaderBytes = 8;

} // namespace

const std::array<uint8_t, 20>& atemHello() {
    static const std::array<uint8_t, 20> hello{0x80, 0x14, 0x53, 0xAB, 0, 0, 0, 0, 0, 0,
                                               0,    0,    0x01, 0,    0, 0, 0, 0, 0, 0};
    return hello;
}

uint16_t atemSessionId(const uint8_t* packet) { return bigEndian16(packet + 2); }

bool atemWantsAck(const uint8_t* packet, std::size_t length) {
    return length >= kAtemHeaderBytes && (packet[0] & 0x08) != 0;
}

std::array<uint8_t, 12> atemAck(const uint8_t* packet) {
    return {0x80, 0x0C, packet[2], packet[3], packet[10], packet[11], 0, 0, 0, 0, 0, 0};
}

AtemBlocks readAtemBlocks(const uint8_t* packet, std::size_t length) {
    AtemBlocks blocks;
    if (length < kAtemHeaderBytes + kBlockHeaderBytes) return blocks;
    std::size_t offset = kAtemHeaderBytes;
    while (offset + kBlockHeaderBytes <= length) {
        const std::size_t blockLength = bigEndian16(packet + offset);
        // The loop condition keeps offset below length, so the subtraction cannot wrap. Refusing
        // lengths under 8 keeps payloadLength from wrapping and makes the walk advance. In a
        // 24-byte packet, a 12-byte block at offset 12 has 4 payload bytes and moves offset to 24,
        // which ends the loop.
        if (blockLength < kBlockHeaderBytes || blockLength > length - offset) break;
        const char* name = reinterpret_cast<const char*>(packet + offset + 4);
        const uint8_t* payload = packet + offset + kBlockHeaderBytes;
        const std::size_t payloadLength = blockLength - kBlockHeaderBytes;
        if (std::memcmp(name, "_pin", 4) == 0 && payloadLength >= 1) {
            // Without a zero byte memchr gives null and the whole payload becomes the name.
            const auto* zero = static_cast<const uint8_t*>(std::memchr(payload, 0, payloadLength));
            blocks.productName.emplace(reinterpret_cast<const char*>(payload),
                                       zero ? static_cast<std::size_t>(zero - payload) : payloadLength);
        } else if (std::memcmp(name, "PrgI", 4) == 0 && payloadLength >= 4 && payload[0] == 0) {
            blocks.programInput = bigEndian16(payload + 2);
        } else if (std::memcmp(name, "PrvI", 4) == 0 && payloadLength >= 4 && payload[0] == 0) {
            blocks.previewInput = bigEndian16(payload + 2);
        }
        offset += blockLength;
    }
    return blocks;
}

} // namespace tvq::nodes
