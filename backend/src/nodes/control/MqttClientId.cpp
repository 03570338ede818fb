/*
 * Builds an MQTT client id of at most 23 characters from a fixed prefix, the machine's hardware
 * address in hex and the start of the node id.
 */
#include "nodes/control/MqttClientId.h"

#include <Poco/Net/NetworkInterface.h>

#include <cstdio>

namespace tvq::nodes {

namespace {

constexpr std::size_t kMaxClientIdLength = 23;

std::string firstHardwareAddress() {
    try {
        for (const auto& nic : Poco::Net::NetworkInterface::list(true, true)) {
            if (nic.isLoopback() || !nic.isRunning() || nic.addressList().empty()) continue;
            const auto& mac = nic.macAddress();
            if (mac.empty()) continue;
            // These are the raw address bytes, not text; the caller turns them into hex.
            return std::string(mac.begin(), mac.end());
        }
    } catch (...) {
        // No interface list: the node id alone names the client.
    }
    return {};
}

} // namespace

std::string makeMqttClientId(const std::string& nodeId, const std::string& hardwareAddress) {
    std::string id = "NORV";
    if (hardwareAddress.empty()) return id + nodeId.substr(0, 12);
    for (unsigned char byte : hardwareAddress) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        id += hex;
    }
    // A six-byte address gives 4 + 12 = 16 characters, leaving room for seven of the node id.
    if (id.size() < kMaxClientIdLength) id += nodeId.substr(0, kMaxClientIdLength - id.size());
    return id.substr(0, kMaxClientIdLength);
}

std::string makeMqttClientId(const std::string& nodeId) {
    return makeMqttClientId(nodeId, firstHardwareAddress());
}

} // namespace tvq::nodes
