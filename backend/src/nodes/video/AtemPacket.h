#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tvq::nodes {

// The ATEM switcher's UDP control packets. Each starts with a 12-byte header: byte 0 holds
// the flags (0x08 asks for an acknowledgement), bytes 2-3 the session id, bytes 10-11 the
// sender's packet id, all numbers big-endian. State blocks follow the header. No socket
// here, so tests and the fuzz target drive it directly.

constexpr std::size_t kAtemHeaderBytes = 12;

// The Hello that opens a session.
const std::array<uint8_t, 20>& atemHello();

// Session id of a packet of at least 12 bytes.
uint16_t atemSessionId(const uint8_t* packet);

// Whether a packet asks to be acknowledged; shorter than a header never does.
bool atemWantsAck(const uint8_t* packet, std::size_t length);

// The acknowledgement of a packet of at least 12 bytes: 80 0C, its session id, its packet
// id, six zero bytes.
std::array<uint8_t, 12> atemAck(const uint8_t* packet);

// What the state blocks of one packet say; a field is set when a block carried it, the
// last such block winning.
struct AtemBlocks {
    std::optional<std::string> productName;
    std::optional<uint16_t> programInput;
    std::optional<uint16_t> previewInput;
};

// Walks the blocks after the header of a packet of at least 20 bytes. A block is its length
// (2 bytes, its own 8-byte header included), 2 bytes not examined, a four-letter name and
// the payload. "_pin" carries the product name (up to a zero byte); "PrgI" and "PrvI" the
// program and preview input of a mix effect bank (byte 0 the bank, bytes 2-3 the input):
// only the first bank's are taken, so a switcher with several banks does not show the
// others' inputs as its program and preview. Other blocks, and blocks too short for their
// payload, are skipped. A length below 8, or one past the end, stops the walk; what was
// read before stays.
AtemBlocks readAtemBlocks(const uint8_t* packet, std::size_t length);

} // namespace tvq::nodes
