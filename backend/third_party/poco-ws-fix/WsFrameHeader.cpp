/*
 * Turns the first bytes of a WebSocket frame into its flags, lengths and masking key. neededLength
 * tells from the second byte how many bytes to gather, and decode then reads them, starting from
 * cleared fields on each call.
 */
#include "poco-ws-fix/WsFrameHeader.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/WebSocket.h>

namespace tvq {

namespace {
[[noreturn]] void throwTooBig()
{
    throw Poco::Net::WebSocketException("Payload too big", Poco::Net::WebSocket::WS_ERR_PAYLOAD_TOO_BIG);
}
} // namespace

int WsFrameHeader::neededLength(uint8_t secondByte)
{
    // For 0xFE the mask bit is set and the length code is 126, giving 2 + 4 + 2 = 8.
    int needed = 2;
    if (secondByte & 0x80)
        needed += 4;
    const int len7 = secondByte & 0x7F;
    if (len7 == 126)
        needed += 2;
    else if (len7 == 127)
        needed += 8;
    return needed;
}

int WsFrameHeader::decode(const uint8_t* bytes, int have, int maxPayload)
{
    *this = WsFrameHeader{};
    if (have < 2)
        return -1;
    flags = bytes[0];
    masked = (bytes[1] & 0x80) != 0;
    const int len7 = bytes[1] & 0x7F;
    uint64_t length = 0;
    int offset = 2;
    if (len7 == 127) {
        if (have < 10) {
            flags = 0;
            return -1;
        }
        // Lengths arrive with the highest byte first.
        for (int i = 0; i < 8; ++i)
            length = (length << 8) | bytes[2 + i];
        offset = 10;
    } else if (len7 == 126) {
        if (have < 4) {
            flags = 0;
            return -1;
        }
        length = (uint64_t(bytes[2]) << 8) | bytes[3];
        offset = 4;
    } else {
        length = uint64_t(len7);
    }
    // Compared as unsigned 64-bit, so a set top bit counts as huge; the cast to int below then
    // loses nothing.
    if (length > uint64_t(maxPayload < 0 ? 0 : maxPayload))
        throwTooBig();
    if (masked) {
        if (have < offset + 4) {
            flags = 0;
            return -1;
        }
        for (int i = 0; i < 4; ++i)
            maskingKey[i] = bytes[offset + i];
        offset += 4;
    }
    headerLength = offset;
    payloadLength = int(length);
    return payloadLength;
}

} // namespace tvq
