#pragma once
#include <cstdint>
#include <string>

namespace tvq {

// One stored node as the configuration export and import read it.
struct NodeRow {
    std::string id;
    std::string type;
    std::string name;
    std::string ip;
    uint16_t port = 0;
    std::string password;
    std::string options; // JSON text; empty when none
};

} // namespace tvq
