#pragma once
// Hand-built DNS messages for the mDNS tests.

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::test::dns {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v & 0xFF));
}

// The 12-byte header of a response with the given section counts.
inline Bytes header(uint16_t id, uint16_t questions, uint16_t answers, uint16_t authority, uint16_t additional) {
    Bytes b;
    for (uint16_t v : {id, uint16_t(0x8400), questions, answers, authority, additional}) put16(b, v);
    return b;
}

// A name in labels, uncompressed; a trailing "." is optional.
inline void putName(Bytes& b, std::string name) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        b.push_back(static_cast<uint8_t>(end - start));
        b.insert(b.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(end));
        start = end + 1;
    }
    b.push_back(0);
}

inline void putRecord(Bytes& b, const std::string& owner, uint16_t type, const Bytes& data, uint16_t rclass = 1) {
    putName(b, owner);
    put16(b, type);
    put16(b, rclass);
    b.insert(b.end(), {0, 0, 0, 120});
    put16(b, static_cast<uint16_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

} // namespace tvq::test::dns
