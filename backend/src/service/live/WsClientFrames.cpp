#include "service/live/WsClientFrames.h"

#include <Poco/UTF8Encoding.h>

namespace tvq {

namespace {

constexpr int kFin = 0x80;
constexpr int kReserved = 0x70;
constexpr int kOpcode = 0x0F;
constexpr std::size_t kMaxControlPayload = 125;

} // namespace

int WsClientFrames::check(int flags, bool masked, std::size_t payloadLength)
{
    const int opcode = flags & kOpcode;
    const bool fin = (flags & kFin) != 0;
    if ((flags & kReserved) != 0 || !masked) // no extension is negotiated; browsers always mask
        return kProtocolError;
    if (opcode >= 0x08) {
        if (opcode > 0x0A || !fin || payloadLength > kMaxControlPayload)
            return kProtocolError;
        return kOk;
    }
    switch (opcode) {
    case 0x00:
        if (!open_)
            return kProtocolError;
        break;
    case 0x01:
    case 0x02:
        if (open_)
            return kProtocolError; // a new message before the last one ended
        text_ = opcode == 0x01;
        break;
    default:
        return kProtocolError;
    }
    open_ = !fin;
    return kOk;
}

int WsClientFrames::closeAnswer(std::string_view payload)
{
    if (payload.empty())
        return kOk;
    if (payload.size() == 1)
        return kProtocolError;
    const int code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
    // Codes defined for endpoints to send (1004-1006 and 1015 are reserved, never sent), and
    // those registered for libraries (3000-3999) and applications (4000-4999).
    const bool sendable = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
                          (code >= 3000 && code <= 4999);
    if (!sendable)
        return kProtocolError;
    if (!validUtf8(payload.substr(2)))
        return kInvalidPayload;
    return code;
}

bool WsClientFrames::validUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
        // isLegal refuses bad lead bytes, overlong forms, surrogates and values above U+10FFFF.
        if (end - p < length || !Poco::UTF8Encoding::isLegal(p, length))
            return false;
        p += length;
    }
    return true;
}

} // namespace tvq
