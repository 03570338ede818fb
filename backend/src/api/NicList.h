#pragma once
// The network interfaces a user may pin discovery to. GET /api/nics shows those that are up,
// not loopback, with an IPv4 address that is not link-local; the interface change takes any
// IPv4 address of such an interface, link-local included (a network without DHCP).

#include <string>
#include <vector>

namespace tvq {

struct NicEntry {
    std::string ip;   // the interface's first IPv4 address
    std::string name; // as the operating system shows it
};

// In the system's order; what was gathered when the listing fails part way.
std::vector<NicEntry> listNics();

// True when `ip` is an IPv4 address of one of this machine's up, non-loopback interfaces,
// a link-local one (169.254/16) included.
bool isInterfaceAddress(const std::string& ip);

}  // namespace tvq
