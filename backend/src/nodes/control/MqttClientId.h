#pragma once
#include <string>

namespace tvq::nodes {

// The client identifier a node presents to its broker: "NORV", the hardware address of the
// first running non-loopback interface with an IP address (12 hex digits), and the first
// 7 characters of the node id, so that two nodes of one host never take over each other's
// session. Without such an interface: "NORV" and the first 12 characters of the node id.
// Never longer than 23 characters, the length every MQTT 3.1.1 broker must accept.
std::string makeMqttClientId(const std::string& nodeId);

// The same rule with the hardware address given (empty: no qualifying interface).
std::string makeMqttClientId(const std::string& nodeId, const std::string& hardwareAddress);

} // namespace tvq::nodes
