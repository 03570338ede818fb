#include "nodes/control/ArtNetPacket.h"

#include <algorithm>

namespace tvq::nodes::artnet {

ArtDmxPacket buildArtDmx(uint8_t sequence, uint8_t subUniverse, uint8_t net, const Universe& levels) {
    ArtDmxPacket packet{};
    static constexpr char kId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', '\0'};
    std::copy(std::begin(kId), std::end(kId), packet.begin());
    packet[8] = 0x00;   // OpCode 0x5000, low byte first
    packet[9] = 0x50;
    packet[10] = 0;     // protocol version 14, high byte first
    packet[11] = 14;
    packet[12] = sequence;
    packet[13] = 0;     // physical input port: not meaningful for a controller
    packet[14] = subUniverse;
    packet[15] = net;
    packet[16] = static_cast<uint8_t>(kUniverseSize >> 8);  // length, high byte first
    packet[17] = static_cast<uint8_t>(kUniverseSize & 0xFF);
    std::copy(levels.begin(), levels.end(), packet.begin() + 18);
    return packet;
}

} // namespace tvq::nodes::artnet
