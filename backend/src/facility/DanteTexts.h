#pragma once
// Texts the Dante controller derives from what the library reports.

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::dante {

struct NamedChannel {
    uint16_t id;
    std::string name;
};

// A receive channel given as a decimal number (1..65535, strtol rules, whole text) or as
// the device's name for it; 0 when neither resolves.
uint16_t resolveRxChannel(const std::string& text, const std::vector<NamedChannel>& channels);

// Name of a subscription status word; empty for 0, "fault" for values without a name.
std::string subscriptionStatusName(uint16_t status);

// The service instance name up to "._rtsp._tcp" or "._http._tcp", else the whole name.
std::string ravennaNameFromInstance(const std::string& instance);

// Dotted quad of an address stored in network byte order.
std::string ipv4Text(uint32_t networkOrder);

} // namespace tvq::dante
