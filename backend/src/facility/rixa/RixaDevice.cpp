// Dante device handles: open by address or by discovered name, list channels and
// subscriptions, subscribe and unsubscribe. Every operation queries the device afresh.

#include "facility/rixa/DanteTransact.h"
#include "facility/rixa/DanteWire.h"
#include "facility/rixa/RixaContext.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

// The context is borrowed, not owned: each request reads its settings, so it must outlive the use
// of this handle.
struct rixa_device {
    rixa_context* ctx = nullptr;
    std::string name;
    uint8_t ipv4[4] = {0, 0, 0, 0};
    uint16_t controlPort = 4440;
    // Atomic, so concurrent calls on one handle draw different numbers; it wraps from 65535 to 0.
    std::atomic<uint16_t> sequence{1};
};

namespace rixa {

namespace {

// Bounds the number of page requests whatever channel count a device reports.
constexpr std::size_t kMaxListedChannels = 512;

uint16_t nextSequence(rixa_device& device) { return device.sequence.fetch_add(1); }

// Settings are copied from the context for each request, so a changed control interface applies
// from the next one. The same sequence number must be in the request bytes and in the argument.
// Whatever makes the exchange fail is reported as a timeout.
int rixa_request(rixa_device& device, const std::vector<uint8_t>& request, uint16_t sequence,
                 std::vector<uint8_t>& reply) {
    TransactSettings settings;
    settings.timeoutMs = device.ctx->timeoutMs;
    settings.retries = device.ctx->retries;
    settings.interfaceText = device.ctx->controlInterface;
    char address[16];
    std::snprintf(address, sizeof address, "%u.%u.%u.%u", device.ipv4[0], device.ipv4[1], device.ipv4[2],
                  device.ipv4[3]);
    const ControlEndpoint endpoint{address, device.controlPort};
    return rixa_transact(settings, endpoint, request, sequence, reply) ? RIXA_OK : RIXA_ETIMEDOUT;
}

int queryChannelCounts(rixa_device& device, ChannelCounts& counts) {
    const uint16_t seq = nextSequence(device);
    std::vector<uint8_t> reply;
    const int status = rixa_request(device, buildChannelCountsRequest(seq), seq, reply);
    if (status != RIXA_OK) return status;
    return parseChannelCounts(reply.data(), reply.size(), counts) ? RIXA_OK : RIXA_EPROTO;
}

// Pages through the channels of one direction. A page that fails or does not parse makes
// the whole listing fail: a partial list must not pass for the device's channels.
template <typename Record, typename Build, typename Parse>
int pageChannels(rixa_device& device, std::size_t count, Build build, Parse parse, std::vector<Record>& out) {
    // Rounds up: with P channels to a page, 2P + 1 channels take 3 pages. A count of 0 takes none
    // and yields an empty list with RIXA_OK.
    const std::size_t pages = (count + kPageChannels - 1) / kPageChannels;
    std::vector<Record> page;
    for (std::size_t p = 0; p < pages; ++p) {
        const uint16_t seq = nextSequence(device);
        std::vector<uint8_t> reply;
        const int status = rixa_request(device, build(seq, static_cast<uint16_t>(p)), seq, reply);
        if (status != RIXA_OK) return status;
        if (!parse(reply.data(), reply.size(), page)) return RIXA_EPROTO;
        out.insert(out.end(), page.begin(), page.end());
        // A page that is not full is taken as the last one, even when the reported count promised
        // more.
        if (page.size() < kPageChannels) break;
    }
    return RIXA_OK;
}

int listRxRecords(rixa_device& device, std::vector<RxChannelRecord>& records) {
    ChannelCounts counts;
    int status = queryChannelCounts(device, counts);
    if (status != RIXA_OK) return status;
    // Each listing asks for the counts first, because they decide how many pages are requested.
    return pageChannels(device, std::min<std::size_t>(counts.rx, kMaxListedChannels), buildRxChannelPageRequest,
                        parseRxChannelPage, records);
}

int listTxRecords(rixa_device& device, std::vector<TxChannelRecord>& records) {
    ChannelCounts counts;
    int status = queryChannelCounts(device, counts);
    if (status != RIXA_OK) return status;
    // Gathered apart from the caller's vector, so nothing reaches it when a page fails and repeats
    // can be dropped first.
    std::vector<TxChannelRecord> all;
    status = pageChannels(device, std::min<std::size_t>(counts.tx, kMaxListedChannels), buildTxChannelPageRequest,
                          parseTxChannelPage, all);
    if (status != RIXA_OK) return status;
    // Overlapping pages repeat channel numbers: keep the first of each.
    std::vector<bool> seen(65536, false);
    // The table holds one flag for each 16-bit number. Pages with channels 1, 2, 3 and 3, 4 give
    // 1, 2, 3, 4 in the order of arrival.
    for (TxChannelRecord& r : all)
        if (!seen[r.channel]) {
            seen[r.channel] = true;
            records.push_back(std::move(r));
        }
    return RIXA_OK;
}

// Cuts by bytes and always terminates. destSize must be at least 1, since destSize - 1 would wrap
// around at 0.
void copyCut(char* dest, std::size_t destSize, const std::string& text) {
    const std::size_t n = std::min(destSize - 1, text.size());
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// Keeps two failures apart: a reply whose header cannot be read is a protocol error, while a
// readable one with any result but accepted is a refusal by the device.
int judgeRoutingReply(const std::vector<uint8_t>& reply) {
    ReplyHeader header;
    if (!parseReplyHeader(reply.data(), reply.size(), header)) return RIXA_EPROTO;
    return header.result == kResultAccepted ? RIXA_OK : RIXA_EREJECTED;
}

// Changes only A to Z and does not depend on the locale, so the bytes of UTF-8 names pass through
// unchanged.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

} // namespace rixa

using namespace rixa;

extern "C" {

// Dotted address text is used directly, with the default port and without discovery; other text is
// looked up among the discovered names for about four seconds. The unique_ptr frees the unfinished
// handle on every failing path, and *out is written only on success.
int rixa_device_open(rixa_context* ctx, const char* nameOrAddress, rixa_device** out) {
    if (!ctx || !nameOrAddress || !out) return RIXA_EINVAL;
    try {
        auto device = std::make_unique<rixa_device>();
        device->ctx = ctx;
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(nameOrAddress, "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
            if (a > 255 || b > 255 || c > 255 || d > 255) return RIXA_EINVAL;
            device->ipv4[0] = static_cast<uint8_t>(a);
            device->ipv4[1] = static_cast<uint8_t>(b);
            device->ipv4[2] = static_cast<uint8_t>(c);
            device->ipv4[3] = static_cast<uint8_t>(d);
            device->name = nameOrAddress;
            *out = device.release();
            return RIXA_OK;
        }
        const std::string wanted = lowerAscii(nameOrAddress);
        // The lookup needs a running browser, so one is started when no browse handle has done so.
        // It is not counted as a handle and is left running when the lookup ends.
        if (!discoveryStart(*ctx)) return RIXA_ENETWORK;
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            for (const PublishedDevice& record : snapshotDevices(*ctx)) {
                // The comparison ignores ASCII case, and the handle then takes the spelling that
                // discovery published.
                if (record.ipv4 == 0 || lowerAscii(record.name) != wanted) continue;
                device->name = record.name;
                std::memcpy(device->ipv4, &record.ipv4, 4); // network order: first octet first
                device->controlPort = record.controlPort == 0 ? 4440 : record.controlPort;
                *out = device.release();
                return RIXA_OK;
            }
            // Checked after a search, so a device already known is found without waiting. Each
            // round waits 300 ms, so the limit is passed after 14 rounds, at about 4.2 seconds.
            if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(4)) return RIXA_ENOTFOUND;
            discoveryWait(*ctx, 0, 300);
        }
    } catch (...) {
        return RIXA_ENOMEM;
    }
}

void rixa_device_close(rixa_device* device) { delete device; }

// Both directions are reduced to pairs of number and name, so the copying below is shared. Every
// call queries the device, even one that only asks for the count, so the number may differ between
// two calls.
int rixa_get_channels(rixa_device* device, int isRx, rixa_channel_info* items, size_t capacity, size_t* count) {
    if (!device || !count) return RIXA_EINVAL;
    try {
        std::vector<std::pair<uint16_t, std::string>> list;
        if (isRx) {
            std::vector<RxChannelRecord> records;
            const int status = listRxRecords(*device, records);
            if (status != RIXA_OK) return status;
            for (auto& r : records) list.emplace_back(r.channel, std::move(r.name));
        } else {
            std::vector<TxChannelRecord> records;
            const int status = listTxRecords(*device, records);
            if (status != RIXA_OK) return status;
            for (auto& r : records) list.emplace_back(r.channel, std::move(r.name));
        }
        if (!items) {
            *count = list.size();
            return RIXA_OK;
        }
        // A smaller array gets the first channels only, and *count then gives the number written,
        // not the total.
        const size_t n = std::min(list.size(), capacity);
        for (size_t i = 0; i < n; ++i) {
            // Clears the rest of the name field and any member not set below, so no old bytes of
            // the caller's array remain.
            std::memset(&items[i], 0, sizeof items[i]);
            items[i].id = list[i].first;
            items[i].isRx = isRx;
            copyCut(items[i].name, sizeof items[i].name, list[i].second);
        }
        *count = n;
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_get_subscriptions(rixa_device* device, rixa_subscription_info* items, size_t capacity, size_t* count) {
    if (!device || !count) return RIXA_EINVAL;
    try {
        std::vector<RxChannelRecord> records;
        const int status = listRxRecords(*device, records);
        if (status != RIXA_OK) return status;
        // Drops receive channels that name neither a transmit channel nor a device, as they have
        // no subscription. A channel with just one of the two is kept.
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [](const RxChannelRecord& r) { return r.txChannel.empty() && r.txDevice.empty(); }),
                      records.end());
        if (!items) {
            *count = records.size();
            return RIXA_OK;
        }
        const size_t n = std::min(records.size(), capacity);
        for (size_t i = 0; i < n; ++i) {
            rixa_subscription_info& item = items[i];
            std::memset(&item, 0, sizeof item);
            item.rxChannel = records[i].channel;
            copyCut(item.txChannel, sizeof item.txChannel, records[i].txChannel);
            copyCut(item.txDevice, sizeof item.txDevice, records[i].txDevice);
            item.status = records[i].status;
            // Four hexadecimal digits at least: a status of 9 reads "0x0009".
            std::snprintf(item.statusText, sizeof item.statusText, "0x%04X", static_cast<unsigned>(item.status));
        }
        *count = n;
        return RIXA_OK;
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_subscribe(rixa_device* device, uint16_t rxChannel, const char* txChannel, const char* txDevice) {
    if (!device || !txChannel || !txDevice || rxChannel > 255) return RIXA_EINVAL;
    try {
        const uint16_t seq = nextSequence(*device);
        const std::vector<uint8_t> request = buildSubscribeRequest(seq, rxChannel, txChannel, txDevice);
        // The builder signals input it cannot encode with an empty request, so nothing is sent.
        // The sequence number drawn above is simply skipped.
        if (request.empty()) return RIXA_EINVAL;
        std::vector<uint8_t> reply;
        const int status = rixa_request(*device, request, seq, reply);
        if (status != RIXA_OK) return status;
        // RIXA_OK therefore means the device answered and accepted, not just that the request went
        // out.
        return judgeRoutingReply(reply);
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

int rixa_unsubscribe(rixa_device* device, uint16_t rxChannel) {
    if (!device) return RIXA_EINVAL;
    try {
        const uint16_t seq = nextSequence(*device);
        std::vector<uint8_t> reply;
        // The receive channel alone identifies what to remove; the reply is judged the same way as
        // for a subscribe.
        const int status = rixa_request(*device, buildUnsubscribeRequest(seq, rxChannel), seq, reply);
        if (status != RIXA_OK) return status;
        return judgeRoutingReply(reply);
    } catch (...) {
        return RIXA_EINTERNAL;
    }
}

} // extern "C"
