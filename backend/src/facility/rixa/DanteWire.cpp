/*
 * Turns control requests into bytes and reply bytes into records, with 16-bit fields stored high
 * byte first. The builders share one path: startRequest lays down an 8-byte head with a zero
 * length, the body is appended, and finish writes the total size into bytes 2 and 3, so nothing
 * may be appended after it. The reply parsers go through parseReplyHeader before reading further
 * and follow text offsets with readTextAt. None of them judges the result field; that is left to
 * the caller.
 */
#include "facility/rixa/DanteWire.h"

namespace rixa {

namespace {

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

std::vector<uint8_t> startRequest(uint16_t sequence, uint16_t opcode) {
    std::vector<uint8_t> out;
    out.reserve(64);
    out.push_back(0x27);
    out.push_back(0xFF);
    putU16(out, 0); // length, filled in last
    putU16(out, sequence);
    putU16(out, opcode);
    return out;
}

std::vector<uint8_t> finish(std::vector<uint8_t> out) {
    const auto length = static_cast<uint16_t>(out.size());
    out[2] = static_cast<uint8_t>(length >> 8);
    out[3] = static_cast<uint8_t>(length & 0xFF);
    return out;
}

std::vector<uint8_t> pageRequest(uint16_t sequence, uint16_t opcode, uint16_t page) {
    std::vector<uint8_t> out = startRequest(sequence, opcode);
    const uint8_t constant[] = {0x00, 0x00, 0x00, 0x01};
    out.insert(out.end(), constant, constant + 4);
    // Pages count from 0 and channels from 1: page 0 asks from channel 1, page 2 from 2 * 16 + 1 =
    // 33. Page 4095 is the last whose start fits in 16 bits.
    putU16(out, static_cast<uint16_t>(page * kPageChannels + 1));
    putU16(out, 0);
    return finish(std::move(out));
}

// Page replies carry a header, two uninterpreted bytes, then records.
bool pageHeaderOk(const uint8_t* bytes, std::size_t size, uint16_t opcode) {
    ReplyHeader header;
    if (!parseReplyHeader(bytes, size, header)) return false;
    if (header.opcode != opcode) return false;
    // parseReplyHeader has made sure of 10 bytes, so the subtraction cannot wrap. A 14-byte reply
    // passes with no room for a record; the page parsers then return true with an empty list.
    return size - kReplyHeaderSize >= 4;
}

} // namespace

std::vector<uint8_t> buildChannelCountsRequest(uint16_t sequence) {
    std::vector<uint8_t> out = startRequest(sequence, kOpChannelCounts);
    putU16(out, 0);
    return finish(std::move(out));
}

std::vector<uint8_t> buildTxChannelPageRequest(uint16_t sequence, uint16_t page) {
    return pageRequest(sequence, kOpTxChannels, page);
}

std::vector<uint8_t> buildRxChannelPageRequest(uint16_t sequence, uint16_t page) {
    return pageRequest(sequence, kOpRxChannels, page);
}

std::vector<uint8_t> buildSubscribeRequest(uint16_t sequence, uint16_t rxChannel, const std::string& txChannel,
                                           const std::string& txDevice) {
    if (txChannel.size() > kMaxNameBytes || txDevice.size() > kMaxNameBytes) return {};
    std::vector<uint8_t> out = startRequest(sequence, kOpSubscribe);
    putU16(out, 0x0000);
    out.push_back(0x02);
    out.push_back(0x01);
    putU16(out, rxChannel);
    // Both text positions count from the start of the packet. 18 bytes precede the 34 zeros, so
    // the channel name starts at 52 and the device name follows its terminating zero: for "Mic",
    // 53 + 3 = 56. A change to the layout before the names must change these numbers too.
    putU16(out, 52);
    putU16(out, static_cast<uint16_t>(53 + txChannel.size()));
    out.insert(out.end(), 34, 0);
    out.insert(out.end(), txChannel.begin(), txChannel.end());
    out.push_back(0);
    out.insert(out.end(), txDevice.begin(), txDevice.end());
    out.push_back(0);
    return finish(std::move(out));
}

std::vector<uint8_t> buildUnsubscribeRequest(uint16_t sequence, uint32_t rxChannel) {
    std::vector<uint8_t> out = startRequest(sequence, kOpUnsubscribe);
    const uint8_t constant[] = {0x00, 0x00, 0x00, 0x01};
    out.insert(out.end(), constant, constant + 4);
    // This request carries the channel as 32 bits, high half first, unlike the 16-bit field of a
    // subscribe; channel 5 becomes 00 00 00 05.
    putU16(out, static_cast<uint16_t>(rxChannel >> 16));
    putU16(out, static_cast<uint16_t>(rxChannel & 0xFFFF));
    return finish(std::move(out));
}

bool parseReplyHeader(const uint8_t* bytes, std::size_t size, ReplyHeader& header) {
    if (!bytes || size < kReplyHeaderSize) return false;
    const uint16_t length = getU16(bytes + 2);
    // The stated length may be less than the bytes received but not more, so a cut-off reply is
    // refused. The header is filled only after this test.
    if (length < kReplyHeaderSize || length > size) return false;
    header.marker = getU16(bytes);
    header.length = length;
    header.sequence = getU16(bytes + 4);
    header.opcode = getU16(bytes + 6);
    header.result = getU16(bytes + 8);
    return true;
}

bool parseChannelCounts(const uint8_t* bytes, std::size_t size, ChannelCounts& counts) {
    ReplyHeader header;
    if (size < 24 || !parseReplyHeader(bytes, size, header) || header.opcode != kOpChannelCounts) return false;
    counts.tx = getU16(bytes + 12);
    counts.rx = getU16(bytes + 14);
    return true;
}

std::string readTextAt(const uint8_t* bytes, std::size_t size, uint16_t offset) {
    // An offset inside the header, 0 included, gives no text. Text without a zero byte ends with
    // the datagram or after 64 bytes.
    if (offset < kReplyHeaderSize || offset >= size) return {};
    std::size_t end = offset;
    while (end < size && bytes[end] != 0 && end - offset < kMaxReplyText) ++end;
    return std::string(reinterpret_cast<const char*>(bytes + offset), end - offset);
}

bool parseTxChannelPage(const uint8_t* bytes, std::size_t size, std::vector<TxChannelRecord>& records) {
    records.clear();
    if (!pageHeaderOk(bytes, size, kOpTxChannels)) return false;
    constexpr std::size_t kRecord = 8;
    uint16_t previous = 0;
    for (std::size_t pos = 12; pos + kRecord <= size && records.size() < 128; pos += kRecord) {
        const uint16_t channel = getU16(bytes + pos);
        // No record count is read, so the table ends where the numbers stop rising by one. The
        // first record may carry any number but 0, since a later page does not start at 1.
        if (channel == 0 || (!records.empty() && channel != static_cast<uint16_t>(previous + 1))) break;
        records.push_back({channel, readTextAt(bytes, size, getU16(bytes + pos + 6))});
        previous = channel;
    }
    return true;
}

bool parseRxChannelPage(const uint8_t* bytes, std::size_t size, std::vector<RxChannelRecord>& records) {
    records.clear();
    if (!pageHeaderOk(bytes, size, kOpRxChannels)) return false;
    constexpr std::size_t kRecord = 20;
    uint16_t previous = 0;
    for (std::size_t pos = 12; pos + kRecord <= size && records.size() < 64; pos += kRecord) {
        const uint16_t channel = getU16(bytes + pos);
        // Besides a break in the run, a number above 1024 ends this table; the records read before
        // it are kept.
        if (channel < 1 || channel > 1024 || (!records.empty() && channel != previous + 1)) break;
        RxChannelRecord record;
        record.channel = channel;
        record.txChannel = readTextAt(bytes, size, getU16(bytes + pos + 6));
        record.txDevice = readTextAt(bytes, size, getU16(bytes + pos + 8));
        record.name = readTextAt(bytes, size, getU16(bytes + pos + 10));
        record.status = getU16(bytes + pos + 14);
        records.push_back(std::move(record));
        previous = channel;
    }
    return true;
}

} // namespace rixa
