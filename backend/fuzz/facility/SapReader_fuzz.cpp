// SAP datagrams arrive from anyone on the network: any bytes must give a record without
// reading past the datagram, an SDP text that lies inside it, and a bounded preview.
#include "facility/DiscoveryService.h"
#include "facility/SapReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> datagram(data, data + size);
    const auto sap = tvq::readSap(datagram.data(), datagram.size());
    if (sap.sdp.size() > size) std::abort();
    const auto packet = tvq::DiscoveryService::sapPacket(datagram.data(), datagram.size(), "10.0.0.1:9875");
    if (packet.preview.size() > 128 * 4 + 16) std::abort();
    (void)tvq::DiscoveryService::packetToJson(packet);
    const auto lw = tvq::DiscoveryService::livewirePacket(datagram.data(), datagram.size(), "[fe80::1]:4001");
    if (lw.sender.empty()) std::abort();
    return 0;
}
