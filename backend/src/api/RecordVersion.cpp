/*
 * Collects a record's fields into one byte string and turns it into a short keyed text; callers
 * must add the same fields in the same order each time, or equal records get different versions.
 */
#include "api/RecordVersion.h"

#include "core/ServiceKey.h"

namespace tvq {

RecordVersion& RecordVersion::text(std::string_view field) {
    const uint64_t size = field.size();
    // Eight length bytes, highest first, go before the field: "ab","c" and "a","bc" would
    // otherwise both read "abc".
    for (int shift = 56; shift >= 0; shift -= 8) fields_.push_back(static_cast<char>((size >> shift) & 0xff));
    fields_.append(field);
    return *this;
}

RecordVersion& RecordVersion::number(int64_t field) { return text(std::to_string(field)); }

RecordVersion& RecordVersion::flag(bool field) { return text(field ? "1" : "0"); }

std::string RecordVersion::digest() const {
    const auto mac = ServiceKey::mac("record version", fields_);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The first 16 bytes of the MAC give two characters each: 0x3f becomes "3f".
    for (unsigned int i = 0; i < 16; ++i) {
        out.push_back(hex[mac[i] >> 4]);
        out.push_back(hex[mac[i] & 0xf]);
    }
    return out;
}

}  // namespace tvq
