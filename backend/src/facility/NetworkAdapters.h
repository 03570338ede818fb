#pragma once
// The machine's network adapters as getifaddrs reports them, and lookups by adapter name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvq {

struct NetworkAdapter {
    std::string name;
    uint32_t ipv4 = 0; // first IPv4 address, network byte order; 0 when none
    bool up = false;
    bool loopback = false;
    bool multicast = false;
    bool broadcast = false;
};

// One entry per adapter, in the order the system lists them. Empty when the list cannot be read.
std::vector<NetworkAdapter> listNetworkAdapters();

// First IPv4 address (network byte order) of the adapter whose name equals `name` without
// regard to ASCII case; nothing when no such adapter has one.
std::optional<uint32_t> adapterIpv4(const std::string& name);

// An interface setting (empty, dotted IPv4 or adapter name) as an IPv4 address in network
// byte order: empty or an unknown adapter gives INADDR_ANY.
uint32_t resolveInterfaceAddress(const std::string& text);

} // namespace tvq
