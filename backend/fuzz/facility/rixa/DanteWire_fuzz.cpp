// Dante control replies come from devices: any bytes must parse without reading past the
// datagram, and parsed pages keep the record limits.
#include "facility/rixa/DanteWire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> reply(data, data + size);
    rixa::ReplyHeader header;
    if (rixa::parseReplyHeader(reply.data(), reply.size(), header) && header.length > size) std::abort();
    rixa::ChannelCounts counts;
    rixa::parseChannelCounts(reply.data(), reply.size(), counts);
    std::vector<rixa::TxChannelRecord> tx;
    rixa::parseTxChannelPage(reply.data(), reply.size(), tx);
    if (tx.size() > 128) std::abort();
    for (const auto& r : tx)
        if (r.name.size() > rixa::kMaxReplyText) std::abort();
    std::vector<rixa::RxChannelRecord> rx;
    rixa::parseRxChannelPage(reply.data(), reply.size(), rx);
    if (rx.size() > 64) std::abort();
    for (const auto& r : rx)
        if (r.channel < 1 || r.channel > 1024 || r.name.size() > rixa::kMaxReplyText) std::abort();
    return 0;
}
