#pragma once
// One Livewire source as advertised and one destination as the routing protocol lists it.

#include <cstdint>
#include <string>

namespace tvq {

struct LivewireSource {
    uint32_t psid = 0;
    std::string name;
    std::string streamIp; // the stream's multicast address; empty when not advertised
    int channel = 0;      // low 16 bits of the stream id
    int channels = 2;
    std::string sxxx;     // tag of the advertisement container, "S001" ...
};

struct LivewireDestination {
    int port = 0;
    std::string name;
    std::string sourceUrl;
    std::string sourceIp;
    int channel = 0;
};

} // namespace tvq
