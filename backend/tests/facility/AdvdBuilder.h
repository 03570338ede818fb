/*
 * Assembles test packets from the inside out as plain byte vectors, with numbers most significant
 * byte first. The scalar and text helpers each yield one tagged item, container wraps a list of
 * items as the value of another item, and datagram puts the header and item count in front.
 * Nothing is validated, so tests can build malformed input as well.
 */
#pragma once
// Builds advd datagrams item by item for the Livewire tests.

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::test {

using Bytes = std::vector<uint8_t>;

// Only the low n bytes of v are kept: putBe(b, 0x1234, 2) appends 0x12, 0x34.
inline void putBe(Bytes& b, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Adds no length of its own; callers with values of variable size put the prefix into value.
inline Bytes item(const std::string& tag, uint8_t type, const Bytes& value) {
    Bytes b(tag.begin(), tag.end());
    b.push_back(type);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}
inline Bytes u32(const std::string& tag, uint32_t v) {
    Bytes val;
    putBe(val, v, 4);
    return item(tag, 1, val);
}
inline Bytes u16(const std::string& tag, uint16_t v) {
    Bytes val;
    putBe(val, v, 2);
    return item(tag, 8, val);
}
inline Bytes u8(const std::string& tag, uint8_t v) { return item(tag, 7, {v}); }
inline Bytes text(const std::string& tag, const std::string& s) {
    Bytes val;
    putBe(val, s.size(), 2);
    val.insert(val.end(), s.begin(), s.end());
    return item(tag, 3, val);
}
// The length also covers the four zero bytes and the count: one u8 item of 6 bytes gives 4 + 2 + 6
// = 12.
inline Bytes container(const std::string& tag, const std::vector<Bytes>& items) {
    Bytes inner = {0, 0, 0, 0};
    putBe(inner, items.size(), 2);
    for (const auto& i : items) inner.insert(inner.end(), i.begin(), i.end());
    Bytes val;
    putBe(val, inner.size(), 2);
    val.insert(val.end(), inner.begin(), inner.end());
    return item(tag, 6, val);
}
inline Bytes datagram(const std::vector<Bytes>& items, uint8_t byte2 = 2) {
    Bytes d = {0x03, 0x00, byte2, 0x06, 0, 0, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
    putBe(d, items.size(), 2);
    for (const auto& i : items) d.insert(d.end(), i.begin(), i.end());
    return d;
}
// A device container with the usual items; name empty leaves ATRN out.
inline Bytes term(uint32_t inip, uint32_t advv, const std::string& name, uint16_t nums = 2, uint16_t hwid = 0x1234) {
    std::vector<Bytes> items = {u32("INIP", inip), u16("HWID", hwid), u32("ADVV", advv), u16("NUMS", nums)};
    if (!name.empty()) items.push_back(text("ATRN", name));
    return container("TERM", items);
}
inline Bytes source(const std::string& tag, uint32_t psid, uint32_t fsid, uint8_t fast, const std::string& name) {
    return container(tag, {u32("PSID", psid), u32("FSID", fsid), u8("FAST", fast), text("PSNM", name)});
}

}  // namespace tvq::test
