#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tvq::nodes::artnet {

constexpr std::size_t kUniverseSize = 512;
// Header (18 bytes) and a full universe: every packet carries all 512 channels.
constexpr std::size_t kArtDmxSize = 18 + kUniverseSize;
constexpr uint16_t kDefaultPort = 6454;

using Universe = std::array<uint8_t, kUniverseSize>;
using ArtDmxPacket = std::array<uint8_t, kArtDmxSize>;

// One ArtDmx (OpDmx, protocol version 14) packet: ID "Art-Net\0", OpCode 0x5000 little-endian,
// the sequence, physical 0, SubUni and Net, length 512 big-endian, then channel 1 to 512.
ArtDmxPacket buildArtDmx(uint8_t sequence, uint8_t subUniverse, uint8_t net, const Universe& levels);

} // namespace tvq::nodes::artnet
