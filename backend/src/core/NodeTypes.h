#pragma once
#include <cstdint>
#include <string>

namespace tvq {

// Connection state of a node, as shown to users.
enum NodeState : int32_t { Disconnected = 0, Connecting = 1, Connected = 2, Failed = 3 };

// How a node kind reaches its device.
enum NodeTransport : int32_t { Tcp = 0, Udp = 1, Osc = 2, OtherTransport = 3 };

// Which way values flow between the hub and the device.
enum NodeDirection : int32_t { In = 0, Out = 1, InOut = 2 };

// Node add/replace/remove notifications.
enum class NodeEvent : int32_t { Added = 0, Replaced = 1, Removed = 2 };

// Texts used wherever codes are shown or matched; out-of-range codes fall back as documented.
const char* nodeStateText(int32_t state);         // other -> "disconnected"
const char* nodeTransportText(int32_t transport); // other -> "unknown"
const char* nodeDirectionText(int32_t direction); // other -> "inout"

// Descriptor of one node kind, offered to the web app with its defaults.
struct NodeTypeInfo {
    std::string type;
    std::string displayName;
    std::string description;
    uint16_t defaultPort = 0;
    NodeTransport transport = OtherTransport;
    NodeDirection direction = InOut;
};

} // namespace tvq
