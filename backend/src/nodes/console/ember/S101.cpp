/*
 * Frames and unframes the byte stream of one Ember+ connection. Outgoing messages all pass through
 * buildFrame, which adds the markers, the escaping and the checksum; incoming chunks go through
 * S101Decoder, which hands each intact frame to a handler such as handleS101Message. Both
 * directions share crcStep and its table. The decoder keeps its state between calls, so a frame
 * may be cut at any byte across chunks, but one connection needs its own decoder and its chunks in
 * order.
 */
#include "nodes/console/ember/S101.h"

#include "nodes/console/ember/GlowReader.h"

#include <array>

namespace tvq::nodes::ember {

namespace {

// Each entry is the CRC of one byte shifted out bit by bit, low bit first. For i = 1 the steps run
// 0x8408, 0x4204, 0x2102, 0x1081, 0x8C48, 0x4624, 0x2312 and end at 0x1189.
constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

constexpr uint8_t kMessageEmber = 0x0E;
constexpr uint8_t kCommandEmber = 0x00;
constexpr uint8_t kCommandKeepAliveRequest = 0x01;
constexpr uint8_t kCommandKeepAliveResponse = 0x02;

inline uint16_t crcStep(uint16_t crc, uint8_t b) {
    return static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
}

// Bytes from 0xF8 up become two, so a marker value cannot occur inside the body: 0xFE goes out as
// FD DE.
void putEscaped(std::vector<uint8_t>& out, uint8_t b) {
    if (b >= 0xF8) {
        out.push_back(kS101Escape);
        out.push_back(static_cast<uint8_t>(b ^ 0x20));
    } else {
        out.push_back(b);
    }
}

std::vector<uint8_t> buildFrame(const std::vector<uint8_t>& header, const uint8_t* payload, std::size_t size) {
    std::vector<uint8_t> out;
    out.reserve(header.size() + size + size / 16 + 8);
    out.push_back(kS101Bof);
    uint16_t crc = 0xFFFF;
    // The CRC runs over the plain bytes, before escaping, because the decoder checks it after
    // unescaping.
    for (uint8_t b : header) {
        crc = crcStep(crc, b);
        putEscaped(out, b);
    }
    for (std::size_t i = 0; i < size; ++i) {
        crc = crcStep(crc, payload[i]);
        putEscaped(out, payload[i]);
    }
    // Sent complemented and low byte first; only this form makes the receiver's CRC over body and
    // checksum end at kS101CrcResidue. The CRC bytes can need escaping too.
    crc = static_cast<uint16_t>(~crc);
    putEscaped(out, static_cast<uint8_t>(crc & 0xFF));
    putEscaped(out, static_cast<uint8_t>(crc >> 8));
    out.push_back(kS101Eof);
    return out;
}

} // namespace

uint16_t s101Crc(uint16_t crc, const uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) crc = crcStep(crc, data[i]);
    return crc;
}

std::vector<uint8_t> encodeS101Frame(const uint8_t* payload, std::size_t size) {
    static const std::vector<uint8_t> header{0x00, kMessageEmber, kCommandEmber, 0x01, 0xC0, 0x01, 0x02, 0x32, 0x02};
    return buildFrame(header, payload, size);
}

std::vector<uint8_t> encodeKeepAliveRequest() {
    return buildFrame({0x00, kMessageEmber, kCommandKeepAliveRequest, 0x01}, nullptr, 0);
}

std::vector<uint8_t> encodeKeepAliveResponse() {
    return buildFrame({0x00, kMessageEmber, kCommandKeepAliveResponse, 0x01}, nullptr, 0);
}

void S101Decoder::reset() {
    frame_.clear();
    inFrame_ = false;
    escape_ = false;
    overflow_ = false;
    crc_ = 0xFFFF;
}

void S101Decoder::feed(const uint8_t* data, std::size_t size, const MessageHandler& onMessage) {
    for (std::size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b == kS101Bof) {
            // A BOF restarts decoding even in mid-frame, so a truncated frame costs only itself.
            reset();
            inFrame_ = true;
            continue;
        }
        if (!inFrame_) continue;  // noise between frames (the unescaped 0xF8 form is not used)
        if (b == kS101Eof) {
            const bool good = !overflow_ && !escape_ && frame_.size() > 2 && crc_ == kS101CrcResidue;
            // The pointer is valid only during the call, since reset() clears frame_ right after.
            if (good && onMessage) onMessage(frame_.data(), frame_.size() - 2);
            reset();
            continue;
        }
        if (b == kS101Escape) {
            // The flag is a member because the escaped byte may arrive in the next chunk.
            escape_ = true;
            continue;
        }
        const uint8_t value = escape_ ? static_cast<uint8_t>(b ^ 0x20) : b;
        escape_ = false;
        if (overflow_) continue;
        if (frame_.size() >= kMaxS101FrameBytes) {
            overflow_ = true;
            frame_.clear();
            continue;
        }
        frame_.push_back(value);
        crc_ = crcStep(crc_, value);
    }
}

bool handleS101Message(const uint8_t* message, std::size_t size, GlowReader& reader,
                       const std::function<void()>& sendKeepAliveResponse) {
    if (size < 4 || message[1] != kMessageEmber) return true;
    if (message[2] == kCommandKeepAliveRequest) {
        try {
            if (sendKeepAliveResponse) sendKeepAliveResponse();
        } catch (...) {
            // a broken socket shows itself to the receive loop
        }
        return true;
    }
    if (message[2] != kCommandEmber) return true;
    // version, flags, DTD and the application-byte count must all be there
    if (size < 7) return true;
    // The payload starts after seven fixed bytes and the counted application bytes: with a count
    // of 2, as in encodeS101Frame, at index 9. A count past the end is clamped and gives the
    // reader zero bytes.
    std::size_t pos = 7 + message[6];
    if (pos > size) pos = size;
    try {
        reader.feed(message + pos, size - pos);
        return true;
    } catch (...) {
        reader.reset();
        return false;
    }
}

} // namespace tvq::nodes::ember
