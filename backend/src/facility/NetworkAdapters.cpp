/*
 * Reads the system's adapter list and turns an interface setting into an address to bind or join
 * with. getifaddrs reports an adapter once per address, so listNetworkAdapters folds those nodes
 * into one record per name. resolveInterfaceAddress tries the text as a dotted address first and
 * as an adapter name second, which rereads the list on each call.
 */
#include "facility/NetworkAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace tvq {

namespace {

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes must be compared first, since std::equal reads as many characters of b as a has.
    // The casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::vector<NetworkAdapter> listNetworkAdapters() {
    std::vector<NetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return adapters;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_name) continue;
        auto found = std::find_if(adapters.begin(), adapters.end(),
                                  [&](const NetworkAdapter& a) { return a.name == it->ifa_name; });
        // The first node of a name creates the record and sets its flags; later nodes of that name
        // can only add the address.
        if (found == adapters.end()) {
            NetworkAdapter adapter;
            adapter.name = it->ifa_name;
            adapter.up = (it->ifa_flags & IFF_UP) != 0;
            adapter.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
            adapter.multicast = (it->ifa_flags & IFF_MULTICAST) != 0;
            adapter.broadcast = (it->ifa_flags & IFF_BROADCAST) != 0;
            adapters.push_back(adapter);
            found = adapters.end() - 1;
        }
        // The test for 0 lets the first IPv4 address win. ifa_addr may be null for an adapter
        // without an address.
        if (found->ipv4 == 0 && it->ifa_addr && it->ifa_addr->sa_family == AF_INET)
            found->ipv4 = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
    }
    ::freeifaddrs(list);
    return adapters;
}

std::optional<uint32_t> adapterIpv4(const std::string& name) {
    for (const NetworkAdapter& adapter : listNetworkAdapters())
        if (adapter.ipv4 != 0 && sameNameIgnoringCase(adapter.name, name)) return adapter.ipv4;
    return std::nullopt;
}

uint32_t resolveInterfaceAddress(const std::string& text) {
    if (text.empty()) return htonl(INADDR_ANY);
    in_addr address{};
    // inet_pton returns 1 only for a complete dotted address; a text such as eth0 gives 0 and is
    // looked up as a name.
    if (::inet_pton(AF_INET, text.c_str(), &address) == 1) return address.s_addr;
    return adapterIpv4(text).value_or(htonl(INADDR_ANY));
}

} // namespace tvq
