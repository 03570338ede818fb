/*
 * Decodes advertisement datagrams and builds the query that asks for them. A datagram is a header
 * followed by a counted list of tagged items, and a container item holds such a list again, so one
 * bounds-checked walker serves both levels. Reading goes from the top list into the device
 * container and, for full advertisements, into each source container. Items point into the
 * caller's buffer while parsing; what is returned owns its data.
 */
#include "facility/AdvdCodec.h"

#include <cstring>

namespace tvq {

namespace {

// Points into the datagram and is valid only as long as that buffer. The tag is four bytes without
// a terminating zero.
struct Item {
    const uint8_t* tag;
    uint8_t type;
    const uint8_t* value; // after the length field for the types that have one
    size_t size;          // bytes of value
};

// Each byte is widened before the shift: as an int, a first byte of 0x80 or more would overflow
// when shifted by 24.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// One list of items: the top level of a datagram or the inside of one container.
class ItemList {
public:
    // The count comes from the datagram and is only an upper limit: the walk also ends where the
    // bytes do.
    ItemList(const uint8_t* begin, const uint8_t* end, size_t count) : begin_(begin), end_(end), count_(count) {}

    // Calls visit for every well-formed item in order; stops at the first malformed one or
    // when visit returns false.
    template <typename Visit>
    void walk(Visit visit) const {
        const uint8_t* p = begin_;
        for (size_t i = 0; i < count_; ++i) {
            Item item{};
            if (!next(p, item)) return;
            if (!visit(item)) return;
        }
    }

    // Tag and type must both match, so a caller that asks for a fixed-size type may read its full
    // width without checking the size.
    std::optional<Item> find(const char* tag, uint8_t type) const {
        std::optional<Item> found;
        walk([&](const Item& item) {
            if (item.type == type && std::memcmp(item.tag, tag, 4) == 0) {
                found = item;
                return false;
            }
            return true;
        });
        return found;
    }

private:
    // Reads one item and moves p behind it; p moves only on success.
    bool next(const uint8_t*& p, Item& item) const {
        if (end_ - p < 5) return false;
        item.tag = p;
        item.type = p[4];
        const uint8_t* v = p + 5;
        size_t fixed = 0;   // bytes before the elements
        size_t element = 0; // element size of counted types, 1 for byte strings
        switch (item.type) {
        case 1: fixed = 4; break;
        case 7: fixed = 1; break;
        case 8: fixed = 2; break;
        case 9: fixed = 8; break;
        case 4: element = 2; break;
        case 5: element = 4; break;
        case 10: element = 8; break;
        case 2: case 3: case 6: element = 1; break;
        // An unknown type has an unknown length, so the start of the next item cannot be found and
        // the walk ends.
        default: return false;
        }
        const size_t left = static_cast<size_t>(end_ - v);
        if (element == 0) {
            if (left < fixed) return false;
            item.value = v;
            item.size = fixed;
            p = v + fixed;
            return true;
        }
        if (left < 2) return false;
        // The length field counts elements, not bytes: type 5 with a count of 3 has 12 bytes of
        // value and takes 5 + 2 + 12 = 19 bytes in all. The largest product, 65535 * 8, fits
        // easily.
        const size_t n = be16(v) * element;
        if (left - 2 < n) return false;
        item.value = v + 2;
        item.size = n;
        p = v + 2 + n;
        return true;
    }

    const uint8_t* begin_;
    const uint8_t* end_;
    size_t count_;
};

// A container's value starts with six bytes, the last two being the item count. A shorter one is
// read as an empty list.
ItemList containerItems(const Item& container) {
    if (container.size < 6) return ItemList(container.value, container.value, 0);
    return ItemList(container.value + 6, container.value + container.size, be16(container.value + 4));
}

// Bytes up to the first zero, only 0x20..0x7E kept, trailing blanks removed.
std::string printable(const Item& item) {
    std::string text;
    for (size_t i = 0; i < item.size && item.value[i] != 0; ++i)
        if (item.value[i] >= 0x20 && item.value[i] <= 0x7E) text += static_cast<char>(item.value[i]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A missing item and a stored zero both give 0; callers cannot tell them apart.
uint32_t number(const std::optional<Item>& item) {
    if (!item) return 0;
    switch (item->type) {
    case 1: return be32(item->value);
    case 7: return item->value[0];
    case 8: return be16(item->value);
    default: return 0;
    }
}

bool isSourceTag(const uint8_t* tag) {
    return tag[0] == 'S' && tag[1] >= '0' && tag[1] <= '9' && tag[2] >= '0' && tag[2] <= '9' && tag[3] >= '0' &&
           tag[3] <= '9';
}

LivewireSource readSource(const Item& container) {
    const ItemList items = containerItems(container);
    LivewireSource source;
    source.psid = number(items.find("PSID", 1));
    const auto fsid = items.find("FSID", 1);
    if (fsid) {
        const uint32_t value = be32(fsid->value);
        source.streamIp = addressText(value);
        source.channel = static_cast<int>(value & 0xFFFFu);
    }
    const auto fast = items.find("FAST", 7);
    source.channels = (fast && fast->value[0] == 4) ? 8 : 2;
    const auto psnm = items.find("PSNM", 3);
    if (psnm) source.name = printable(*psnm);
    if (source.name.empty()) source.name = "src " + std::to_string(source.psid);
    source.sxxx.assign(reinterpret_cast<const char*>(container.tag), 4);
    return source;
}

} // namespace

std::string addressText(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<AdvdAdvertisement> readAdvd(const uint8_t* data, size_t length) {
    // The 22 bytes cover the header and the item count at offset 20, which is read next.
    if (length < 22 || data[2] != 2) return std::nullopt;
    const ItemList top(data + 22, data + length, be16(data + 20));
    const auto advt = top.find("ADVT", 7);
    if (!advt || (advt->value[0] != 1 && advt->value[0] != 2)) return std::nullopt;
    const auto term = top.find("TERM", 6);
    if (!term) return std::nullopt;
    const ItemList device = containerItems(*term);
    AdvdAdvertisement ad;
    ad.type = advt->value[0];
    ad.address = number(device.find("INIP", 1));
    // Rejects a missing INIP as well as a zero address, since both read as 0. The remaining device
    // items are optional and keep zero or an empty name.
    if (ad.address == 0) return std::nullopt;
    ad.hwid = static_cast<uint16_t>(number(device.find("HWID", 8)));
    ad.version = number(device.find("ADVV", 1));
    ad.numSources = number(device.find("NUMS", 8));
    const auto atrn = device.find("ATRN", 3);
    if (atrn) ad.name = printable(*atrn);
    if (ad.type == 1) {
        // Returns true for every item so that all sources are collected. A malformed item ends the
        // walk, and the sources before it are kept.
        top.walk([&](const Item& item) {
            if (item.type == 6 && isSourceTag(item.tag)) ad.sources.push_back(readSource(item));
            return true;
        });
    }
    return ad;
}

// Laid out as readAdvd expects a datagram: the sequence high byte first, a count of one at offset
// 20, then one item of type 7 with a single value byte, 22 + 4 + 1 + 1 = 28 bytes. Bytes not set
// here stay zero.
std::array<uint8_t, kAdvdReadQuerySize> advdReadQuery(uint32_t sequence) {
    std::array<uint8_t, kAdvdReadQuerySize> q{};
    q[0] = 0x03;
    q[1] = 0x00;
    q[2] = 0x02;
    q[3] = 0x07;
    q[4] = static_cast<uint8_t>(sequence >> 24);
    q[5] = static_cast<uint8_t>(sequence >> 16);
    q[6] = static_cast<uint8_t>(sequence >> 8);
    q[7] = static_cast<uint8_t>(sequence);
    std::memcpy(q.data() + 16, "READ", 4);
    q[20] = 0x00;
    q[21] = 0x01;
    std::memcpy(q.data() + 22, "ADVD", 4);
    q[26] = 0x07;
    q[27] = 0x01;
    return q;
}

} // namespace tvq
