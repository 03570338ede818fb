// mDNS messages come from anyone on the network: any bytes must walk without reading past
// the message, decode every record's names and data within bounds, and feed the browser's
// tables without harm.
#include "facility/rixa/MdnsCodec.h"
#include "facility/rixa/RixaContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int decodeAll(const rixa::MdnsRecord& r, void*) {
    char name[rixa::kMdnsNameBuffer];
    std::size_t pos = r.nameOffset;
    if (rixa::mdnsReadName(r.message, r.messageLength, pos, name, sizeof name) > sizeof name) std::abort();
    if (pos > r.messageLength) std::abort();
    char target[rixa::kMdnsNameBuffer];
    rixa::mdnsReadA(r.message, r.messageLength, r.dataOffset, r.dataLength);
    if (rixa::mdnsReadPtr(r.message, r.messageLength, r.dataOffset, r.dataLength, target, sizeof target) >
        sizeof target)
        std::abort();
    const rixa::MdnsSrv srv = rixa::mdnsReadSrv(r.message, r.messageLength, r.dataOffset, r.dataLength, target,
                                                sizeof target);
    if (srv.targetLength > sizeof target) std::abort();
    rixa::MdnsTxtEntry entries[rixa::kMdnsMaxTxtEntries];
    const std::size_t n =
        rixa::mdnsReadTxt(r.message, r.messageLength, r.dataOffset, r.dataLength, entries, rixa::kMdnsMaxTxtEntries);
    for (std::size_t i = 0; i < n; ++i) {
        const auto* end = reinterpret_cast<const char*>(r.message + r.messageLength);
        if (entries[i].key + entries[i].keyLength > end) std::abort();
        if (entries[i].value && entries[i].value + entries[i].valueLength > end) std::abort();
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer sees any read beyond the message.
    const std::vector<uint8_t> message(data, data + size);
    rixa::mdnsParseMessage(message.data(), message.size(), decodeAll, nullptr, 0);
    // A fresh context per input, so that findings reproduce from one input alone.
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return 0;
    rixa_browse_add_type(ctx, "_ravenna_session._sub._rtsp._tcp.local.");
    rixa::discoveryIngest(*ctx, message.data(), message.size());
    rixa::discoveryIngest(*ctx, message.data(), message.size()); // the same records again
    rixa_context_free(ctx);
    return 0;
}
