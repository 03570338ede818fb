#pragma once
// The advd datagrams of Livewire devices: advertisements as read and the READ query as sent.
// No sockets here; every item access is checked against the end of its list.

#include "facility/LivewireRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvq {

struct AdvdAdvertisement {
    int type = 0;         // ADVT: 1 full (with sources), 2 short
    uint32_t address = 0; // INIP, the device's IPv4 address
    uint16_t hwid = 0;
    uint32_t version = 0; // ADVV
    uint32_t numSources = 0;
    std::string name;     // ATRN, printable, may be empty
    std::vector<LivewireSource> sources; // only for type 1
};

// The advertisement a datagram carries, or nothing for a short, foreign or incomplete one.
std::optional<AdvdAdvertisement> readAdvd(const uint8_t* data, size_t length);

constexpr size_t kAdvdReadQuerySize = 28;
// The query that asks every device to advertise, carrying the sequence number.
std::array<uint8_t, kAdvdReadQuerySize> advdReadQuery(uint32_t sequence);

// "a.b.c.d" of a big-endian 32-bit address.
std::string addressText(uint32_t address);

} // namespace tvq
