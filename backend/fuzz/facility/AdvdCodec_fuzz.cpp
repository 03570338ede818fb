// Livewire advertisements arrive from anyone on the network: any bytes must parse without
// reading past the datagram, and a merged advertisement must leave a consistent table.
#include "facility/AdvdCodec.h"
#include "facility/LivewireController.h"

#include <Poco/Logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> datagram(data, data + size);
    const auto ad = tvq::readAdvd(datagram.data(), datagram.size());
    if (ad) {
        if (ad->address == 0 || (ad->type != 1 && ad->type != 2)) std::abort();
        if (ad->type == 2 && !ad->sources.empty()) std::abort();
        if (ad->sources.size() > size / 5) std::abort();
        for (const auto& s : ad->sources)
            if (s.name.empty() || s.sxxx.size() != 4 || (s.channels != 2 && s.channels != 8)) std::abort();
        static tvq::LivewireController controller(Poco::Logger::get("fuzz"));
        controller.parseAdvd(datagram.data(), datagram.size(), ad->address);
        for (const auto& d : controller.devices())
            if (d.ip.empty() || d.name.empty()) std::abort();
    }
    return 0;
}
