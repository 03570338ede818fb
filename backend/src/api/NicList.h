#pragma once
// The network interfaces a user may pin discovery to: up, not loopback, with an IPv4 address
// that is not link-local. GET /api/nics shows them; the interface change takes only these.

#include <string>
#include <vector>

namespace tvq {

struct NicEntry {
    std::string ip;   // the interface's first IPv4 address
    std::string name; // as the operating system shows it
};

// In the system's order; what was gathered when the listing fails part way.
std::vector<NicEntry> listNics();

bool isListedNicAddress(const std::string& ip);

}  // namespace tvq
