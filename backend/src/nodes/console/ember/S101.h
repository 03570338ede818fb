#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tvq::nodes::ember {

class GlowReader;

// S101 framing of Ember+ over TCP: BOF 0xFE, escaped body (slot, message type, command,
// version, EmBER header, payload), complemented CRC-16 (reflected CCITT), EOF 0xFF.
// No sockets here: the node's connections feed received chunks in and send what the
// builders return.

constexpr uint8_t kS101Bof = 0xFE;
constexpr uint8_t kS101Eof = 0xFF;
constexpr uint8_t kS101Escape = 0xFD;
constexpr uint16_t kS101CrcResidue = 0xF0B8;
// Largest unescaped frame the decoder keeps; longer ones are dropped (providers split large
// messages into packets of about 1 KiB).
constexpr std::size_t kMaxS101FrameBytes = 1024u * 1024u;

uint16_t s101Crc(uint16_t crc, const uint8_t* data, std::size_t size);

// One single-packet EmBER frame (flags 0xC0, DTD Glow, application bytes 32 02).
std::vector<uint8_t> encodeS101Frame(const uint8_t* payload, std::size_t size);
std::vector<uint8_t> encodeKeepAliveRequest();
std::vector<uint8_t> encodeKeepAliveResponse();

// Stream decoder of one connection: feed chunks in order; each good frame reaches the
// handler as its unescaped bytes from the slot through the payload (CRC removed).
// Frames with a bad CRC, an empty body or above kMaxS101FrameBytes are dropped.
class S101Decoder {
public:
    using MessageHandler = std::function<void(const uint8_t* message, std::size_t size)>;

    void feed(const uint8_t* data, std::size_t size, const MessageHandler& onMessage);
    void reset();

private:
    std::vector<uint8_t> frame_;
    bool inFrame_ = false;
    bool escape_ = false;
    bool overflow_ = false;
    uint16_t crc_ = 0xFFFF;
};

// Acts on one decoded message: answers a KeepAlive request through sendKeepAliveResponse,
// feeds the payload of an EmBER packet to the reader, ignores everything else. A reader
// that rejects the payload is reset, so one bad message does not spoil the next ones;
// the result is then false. Lets no exception out.
bool handleS101Message(const uint8_t* message, std::size_t size, GlowReader& reader,
                       const std::function<void()>& sendKeepAliveResponse);

} // namespace tvq::nodes::ember
