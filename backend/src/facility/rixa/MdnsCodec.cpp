/*
 * Builds DNS queries and reads DNS messages in buffers the caller owns, without allocating or
 * keeping state. mdnsParseMessage skips the questions, then walks answers, authority and
 * additional in the order they lie in the message, handing whole records to the handler. A record
 * holds offsets into the message rather than decoded data, so the handler can pass them with the
 * same message to mdnsReadA, mdnsReadPtr, mdnsReadSrv or mdnsReadTxt. Names go through
 * mdnsSkipName or mdnsReadName, which check offsets against the message length and limit the
 * pointers they follow.
 */
#include "facility/rixa/MdnsCodec.h"

#include <cstring>

namespace rixa {

namespace {

// A compressed name can point back at itself. The first limit ends a chain of bare pointers, the
// second a loop that passes through labels; a name of 64 labels passes, one of 65 does not.
constexpr int kMaxPointersInRow = 16;
constexpr int kMaxLabels = 64;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t u32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
bool isPointer(uint8_t b) { return (b & 0xC0) == 0xC0; }

bool dataInside(std::size_t length, std::size_t offset, std::size_t dataLength) {
    // Testing offset first keeps the subtraction from wrapping, where a sum of offset and
    // dataLength could overflow.
    return offset <= length && dataLength <= length - offset;
}

// Walks the answer, authority or additional section; false when fewer records were
// handed over than the header announced.
bool walkSection(const uint8_t* msg, std::size_t length, std::size_t& pos, uint16_t count, MdnsEntryKind kind,
                 uint16_t id, MdnsRecordHandler handler, void* user, const sockaddr* sender,
                 std::size_t senderLength, std::size_t& handed) {
    std::size_t inSection = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const std::size_t nameOffset = pos;
        std::size_t after = pos;
        std::size_t nameLength = 0;
        if (mdnsSkipName(msg, length, after)) {
            nameLength = after - pos;
            pos = after;
        }
        // Type, class, TTL and data length take 10 bytes. pos may already lie past the end,
        // because a record's data length is added even when the data does not fit, so it is tested
        // before the subtraction.
        if (pos > length || length - pos < 10) break;
        const uint16_t type = u16(msg + pos);
        const uint16_t rclass = u16(msg + pos + 2);
        const uint32_t ttl = u32(msg + pos + 4);
        const uint16_t dataLength = u16(msg + pos + 8);
        pos += 10;
        if (dataLength <= length - pos) {
            ++inSection;
            // Counted without a handler too, so a null handler turns the parse into a count of
            // whole records.
            ++handed;
            if (handler) {
                const MdnsRecord record{sender, senderLength, kind,  id,  type,       rclass,
                                        ttl,    msg,          length, nameOffset, nameLength, pos,
                                        dataLength};
                if (handler(record, user) != 0) {
                    pos += dataLength;
                    return inSection == count;
                }
            }
        }
        pos += dataLength;
    }
    return inSection == count;
}

} // namespace

int mdnsBuildQuery(const MdnsQuestion* questions, std::size_t count, uint8_t* buffer, std::size_t capacity,
                   uint16_t queryId, uint16_t questionClass) {
    if (count == 0 || !questions || !buffer || capacity < kMdnsHeaderSize + 6 * count || count > 0xFFFF) return -1;
    std::memset(buffer, 0, kMdnsHeaderSize);
    buffer[0] = static_cast<uint8_t>(queryId >> 8);
    buffer[1] = static_cast<uint8_t>(queryId & 0xFF);
    buffer[4] = static_cast<uint8_t>(count >> 8);
    buffer[5] = static_cast<uint8_t>(count & 0xFF);
    std::size_t pos = kMdnsHeaderSize;
    for (std::size_t q = 0; q < count; ++q) {
        const char* name = questions[q].name ? questions[q].name : "";
        std::size_t nameLength = questions[q].name ? questions[q].length : 0;
        // A trailing dot would add an empty label, a second zero byte that shifts type and class
        // by one. "_x.local" and "_x.local." both become 2 _x 5 local 0.
        if (nameLength > 0 && name[nameLength - 1] == '.') --nameLength;
        std::size_t start = 0;
        while (nameLength > 0 && start <= nameLength) {
            std::size_t end = start;
            while (end < nameLength && name[end] != '.') ++end;
            const std::size_t label = end - start;
            // The label, then at least one more byte must still fit.
            if (label + 1 >= capacity - pos) return -1;
            buffer[pos++] = static_cast<uint8_t>(label);
            std::memcpy(buffer + pos, name + start, label);
            pos += label;
            start = end + 1;
            if (end == nameLength) break;
        }
        if (capacity - pos < 1) return -1;
        // A null or empty name skips the loop and leaves just this byte, the root name.
        buffer[pos++] = 0;
        if (capacity - pos < 4) return -1;
        buffer[pos++] = static_cast<uint8_t>(questions[q].type >> 8);
        buffer[pos++] = static_cast<uint8_t>(questions[q].type & 0xFF);
        buffer[pos++] = static_cast<uint8_t>(questionClass >> 8);
        buffer[pos++] = static_cast<uint8_t>(questionClass & 0xFF);
    }
    return static_cast<int>(pos);
}

std::size_t mdnsParseMessage(const uint8_t* msg, std::size_t length, MdnsRecordHandler handler, void* user,
                             uint16_t onlyQueryId, const sockaddr* sender, std::size_t senderLength) {
    if (!msg || length < kMdnsHeaderSize) return 0;
    const uint16_t id = u16(msg);
    const uint16_t questions = u16(msg + 4);
    const uint16_t answers = u16(msg + 6);
    const uint16_t authority = u16(msg + 8);
    const uint16_t additional = u16(msg + 10);
    if (onlyQueryId > 0 && id != onlyQueryId) return 0;
    std::size_t pos = kMdnsHeaderSize;
    for (uint16_t i = 0; i < questions; ++i) {
        // The answers start where the questions end, so a question that cannot be skipped leaves
        // nothing to parse. The 4 bytes after its name are type and class.
        if (!mdnsSkipName(msg, length, pos)) return 0;
        pos += 4;
        if (pos > length) return 0;
    }
    std::size_t handed = 0;
    // A section's start is known only from the end of the one before, so a short section stops the
    // chain. Records already handed over still count.
    if (walkSection(msg, length, pos, answers, kMdnsAnswer, id, handler, user, sender, senderLength, handed) &&
        walkSection(msg, length, pos, authority, kMdnsAuthority, id, handler, user, sender, senderLength, handed))
        walkSection(msg, length, pos, additional, kMdnsAdditional, id, handler, user, sender, senderLength, handed);
    return handed;
}

bool mdnsSkipName(const uint8_t* msg, std::size_t length, std::size_t& position) {
    std::size_t p = position;
    int labels = 0;
    while (p < length) {
        if (labels > kMaxLabels) return false;
        const uint8_t b = msg[p];
        if (b == 0) {
            position = p + 1;
            return true;
        }
        if (isPointer(b)) {
            // The name ends here, 2 bytes on, whatever it points to. The chain is followed only to
            // check that it arrives at a label or a closing zero inside the message: C0 0C points
            // to offset 12, just behind the header.
            std::size_t at = p;
            for (int pointers = 1;; ++pointers) {
                if (pointers > kMaxPointersInRow || at + 1 >= length) return false;
                const std::size_t target = u16(msg + at) & 0x3FFF;
                if (target >= length) return false;
                if (!isPointer(msg[target])) {
                    if ((msg[target] & 0xC0) != 0) return false; // reserved label types
                    if (target + 1 + msg[target] > length) return false;
                    break;
                }
                at = target;
            }
            position = p + 2;
            return true;
        }
        if ((b & 0xC0) != 0) return false;
        if (p + 1 + b > length) return false;
        ++labels;
        p += 1 + b;
    }
    return false;
}

// Writes each label followed by a dot, such as "local.", with no terminating zero. When out is
// full the rest is dropped, yet the name is still walked so that position lands behind it. A
// return of 0 means a bad name, but also a root name or a null out; position moves only when the
// name is well formed.
std::size_t mdnsReadName(const uint8_t* msg, std::size_t length, std::size_t& position, char* out,
                         std::size_t capacity) {
    std::size_t p = position;
    std::size_t written = 0;
    std::size_t resume = 0;
    bool jumped = false;
    int labels = 0;
    int pointersInRow = 0;
    while (p < length) {
        if (labels > kMaxLabels) return 0;
        const uint8_t b = msg[p];
        if (b == 0) {
            position = jumped ? resume : p + 1;
            return written;
        }
        if (isPointer(b)) {
            if (++pointersInRow > kMaxPointersInRow || p + 1 >= length) return 0;
            const std::size_t target = u16(msg + p) & 0x3FFF;
            if (target >= length) return 0;
            // Only the first jump sets the point to resume from: what follows that pointer follows
            // the name, wherever later pointers lead.
            if (!jumped) {
                resume = p + 2;
                jumped = true;
            }
            p = target;
            continue;
        }
        if ((b & 0xC0) != 0 || p + 1 + b > length) return 0;
        pointersInRow = 0;
        ++labels;
        if (out && written < capacity) {
            const std::size_t take = b < capacity - written ? b : capacity - written;
            std::memcpy(out + written, msg + p + 1, take);
            written += take;
            if (written < capacity) out[written++] = '.';
        }
        p += 1 + b;
    }
    return 0;
}

uint32_t mdnsReadA(const uint8_t* msg, std::size_t length, std::size_t dataOffset, std::size_t dataLength) {
    if (dataLength != 4 || !dataInside(length, dataOffset, dataLength)) return 0;
    uint32_t address = 0;
    // The bytes are copied as they lie, so the result is in network byte order. A 0 stands for
    // unusable data and also for the all-zero address.
    std::memcpy(&address, msg + dataOffset, 4);
    return address;
}

std::size_t mdnsReadPtr(const uint8_t* msg, std::size_t length, std::size_t dataOffset, std::size_t dataLength,
                        char* out, std::size_t capacity) {
    if (dataLength < 2 || !dataInside(length, dataOffset, dataLength)) return 0;
    std::size_t pos = dataOffset;
    // The name is read against the whole message, not just the record's data, since a pointer may
    // lead outside it.
    return mdnsReadName(msg, length, pos, out, capacity);
}

MdnsSrv mdnsReadSrv(const uint8_t* msg, std::size_t length, std::size_t dataOffset, std::size_t dataLength,
                    char* out, std::size_t capacity) {
    MdnsSrv srv;
    if (dataLength < 8 || !dataInside(length, dataOffset, dataLength)) return srv;
    // Priority and weight fill the first 4 bytes and are not reported. A target that cannot be
    // read gives targetLength 0 while port stays set.
    srv.port = u16(msg + dataOffset + 4);
    std::size_t pos = dataOffset + 6;
    srv.targetLength = mdnsReadName(msg, length, pos, out, capacity);
    return srv;
}

std::size_t mdnsReadTxt(const uint8_t* msg, std::size_t length, std::size_t dataOffset, std::size_t dataLength,
                        MdnsTxtEntry* entries, std::size_t capacity) {
    if (dataOffset > length) return 0;
    // Data announced past the end is cut to the message. The entries point into msg without a
    // terminating zero, so they last only as long as that buffer.
    const std::size_t limit = dataLength < length - dataOffset ? dataOffset + dataLength : length;
    std::size_t p = dataOffset;
    std::size_t taken = 0;
    const std::size_t maxEntries = capacity < kMdnsMaxTxtEntries ? capacity : kMdnsMaxTxtEntries;
    while (p < limit && taken < maxEntries) {
        const std::size_t n = msg[p];
        // The length byte counts too: with 5 bytes left, n may be 4 at most.
        if (n >= limit - p) break;
        const char* s = reinterpret_cast<const char*>(msg + p + 1);
        if (n > 0) {
            // eq stays n when there is no '='. "path=/a" gives n 7, eq 4 and a 2-byte value;
            // "flag" gets a null value, "flag=" a non-null one of length 0. The scan stops at '=',
            // so only the key must be printable.
            std::size_t eq = n;
            bool printable = true;
            for (std::size_t i = 0; i < n; ++i) {
                if (s[i] == '=') {
                    eq = i;
                    break;
                }
                const auto c = static_cast<unsigned char>(s[i]);
                if (c < 0x20 || c > 0x7E) {
                    printable = false;
                    break;
                }
            }
            if (printable && eq != 0) {
                MdnsTxtEntry& e = entries[taken++];
                e.key = s;
                e.keyLength = eq;
                if (eq < n) {
                    e.value = s + eq + 1;
                    e.valueLength = n - eq - 1;
                } else {
                    e.value = nullptr;
                    e.valueLength = 0;
                }
            }
        }
        p += n + 1;
    }
    return taken;
}

} // namespace rixa
