/*
 * Turns node state, transport and direction codes into fixed texts; they are string literals, so
 * callers never free them.
 */
#include "core/NodeTypes.h"

namespace tvq {

const char* nodeStateText(int32_t state) {
    switch (state) {
    case Connecting: return "connecting";
    case Connected: return "connected";
    case Failed: return "failed";
    default: return "disconnected";
    }
}

const char* nodeTransportText(int32_t transport) {
    switch (transport) {
    case Tcp: return "tcp";
    case Udp: return "udp";
    case Osc: return "osc";
    // OtherTransport (3) ends here too.
    default: return "unknown";
    }
}

const char* nodeDirectionText(int32_t direction) {
    switch (direction) {
    case In: return "in";
    case Out: return "out";
    // InOut (2) ends here too.
    default: return "inout";
    }
}

} // namespace tvq
