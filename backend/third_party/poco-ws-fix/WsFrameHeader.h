#pragma once
#include <cstdint>

namespace tvq {

// One RFC 6455 frame header, decoded from the bytes received so far. Decoding looks at
// the bytes only; nothing is consumed, so a caller can leave a frame it refuses unread.
struct WsFrameHeader {
    int flags = 0;          // first byte as received: FIN, three reserved bits, opcode
    bool masked = false;
    uint8_t maskingKey[4] = {0, 0, 0, 0};
    int headerLength = 0;   // 2 to 14 bytes, masking key included
    int payloadLength = 0;

    // Header length announced by the first two bytes (2, plus 2 or 8 for the extended
    // length, plus 4 for a masking key).
    static int neededLength(uint8_t secondByte);

    // Decodes `have` header bytes. Returns the payload length, or -1 when the header is
    // still incomplete (flags are then 0). A length above `maxPayload` (a 64-bit length
    // with the top bit set included) throws Poco::Net::WebSocketException "Payload too
    // big" with code 10; that check comes before the masking key is checked for being
    // complete.
    int decode(const uint8_t* bytes, int have, int maxPayload);
};

} // namespace tvq
