#pragma once
// A private network for the Dante tests: this process in a namespace of its own with a veth
// pair, "tvq-dante-a" (10.21.0.1, the controller's side) and "tvq-dante-b" (10.21.0.2, where
// announced devices live). Entered once per process, before any thread starts.

#include "support/NetNamespace.h"

#include <string>

namespace tvq::test {

struct DanteNetwork {
    static constexpr const char* kLocalAdapter = "tvq-dante-a";
    static constexpr const char* kLocalAddress = "10.21.0.1";
    static constexpr const char* kDeviceAddress = "10.21.0.2";

    bool ok = false;
    std::string error;

    static const DanteNetwork& get() {
        static const DanteNetwork network = [] {
            DanteNetwork n;
            NetNamespace ns;
            n.ok = ns.enter() && ns.addVethPair(kLocalAdapter, kLocalAddress, "tvq-dante-b", kDeviceAddress);
            n.error = ns.error();
            return n;
        }();
        return network;
    }
};

} // namespace tvq::test
