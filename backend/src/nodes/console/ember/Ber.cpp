/*
 * Reads and writes the BER encoding that carries Glow messages. A receiver can use berExtent to
 * learn whether a whole value has arrived, then decodeBer to turn it into a tree of tags with
 * either raw bytes or children; the berTo functions interpret the raw bytes of a primitive value.
 * BerWriter goes the other way and appends to one buffer, inner contents first, since a length
 * precedes what it measures. Malformed input throws BerError, while the header and extent readers
 * report merely incomplete input by their return value.
 */
#include "nodes/console/ember/Ber.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tvq::nodes::ember {

// False means that more bytes are needed, and out may then be partly filled; input that no further
// byte can mend throws. The bytes 30 03 give a universal constructed tag 16, length 3 and
// headerSize 2.
bool readBerHeader(const uint8_t* data, std::size_t size, BerHeader& out) {
    std::size_t pos = 0;
    if (size < 1) return false;
    const uint8_t first = data[pos++];
    out.tag.cls = static_cast<BerClass>(first >> 6);
    out.tag.constructed = (first & 0x20) != 0;
    uint32_t number = first & 0x1F;
    if (number == 0x1F) {
        number = 0;
        // Numbers from 31 up follow in groups of seven bits, high group first, with 0x80 on all
        // but the last: 7F 81 00 is number 128. Four groups at most, so the number stays within 28
        // bits and the shift loses nothing.
        for (int i = 0;; ++i) {
            if (pos >= size) return false;
            const uint8_t b = data[pos++];
            if (i == 0 && b == 0x80) throw BerError("BER tag with a padded number");
            if (i >= 4) throw BerError("BER tag number too large");
            number = (number << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) break;
        }
    }
    out.tag.number = number;

    if (pos >= size) return false;
    const uint8_t len = data[pos++];
    out.indefinite = false;
    if (len < 0x80) {
        out.length = len;
    } else if (len == 0x80) {
        // Contents of a primitive value may themselves hold 00 00, so its end could not be found
        // without a length.
        if (!out.tag.constructed) throw BerError("BER indefinite length on a primitive value");
        out.indefinite = true;
        out.length = 0;
    } else {
        // The low bits give the count of length bytes that follow: 82 01 00 means 256.
        const int count = len & 0x7F;
        if (count > 4) throw BerError("BER length field too long");
        std::size_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (pos >= size) return false;
            value = (value << 8) | data[pos++];
        }
        if (value > kMaxBerLength) throw BerError("BER length " + std::to_string(value) + " above the limit");
        out.length = value;
    }
    out.headerSize = pos;
    return true;
}

// Size of the first whole value, or 0 while it is incomplete; 0 is unambiguous because a header
// alone takes two bytes. A definite length is taken from the header without looking inside. An
// indefinite one is walked child by child to its 00 00: for 30 80 05 00 00 00 the child ends at 4
// and the result is 6.
std::size_t berExtent(const uint8_t* data, std::size_t size, int depth) {
    if (depth > kMaxBerDepth) throw BerError("BER nesting too deep");
    BerHeader h;
    if (!readBerHeader(data, size, h)) return 0;
    if (!h.indefinite) {
        const std::size_t total = h.headerSize + h.length;
        return size >= total ? total : 0;
    }
    std::size_t pos = h.headerSize;
    for (;;) {
        if (size - pos < 2) return 0;
        if (data[pos] == 0 && data[pos + 1] == 0) return pos + 2;
        const std::size_t child = berExtent(data + pos, size - pos, depth + 1);
        if (child == 0) return 0;
        pos += child;
        // An indefinite length announces no size, so the limit is applied to the running total
        // instead.
        if (pos > kMaxBerLength) throw BerError("BER value above the limit");
    }
}

namespace {

// The budget is shared by reference over the whole tree, so it bounds the total number of values,
// while depth bounds the recursion. Unlike in berExtent, input that is cut short is an error here.
std::size_t decodeBerBounded(const uint8_t* data, std::size_t size, BerValue& out, int depth, std::size_t& budget) {
    if (depth > kMaxBerDepth) throw BerError("BER nesting too deep");
    if (budget == 0) throw BerError("BER message holds too many values");
    --budget;
    BerHeader h;
    if (!readBerHeader(data, size, h)) throw BerError("BER value cut short");
    out.tag = h.tag;
    out.bytes.clear();
    out.children.clear();
    std::size_t pos = h.headerSize;
    if (h.indefinite) {
        for (;;) {
            if (size - pos < 2) throw BerError("BER value cut short");
            if (data[pos] == 0 && data[pos + 1] == 0) return pos + 2;
            out.children.emplace_back();
            // The reference to the last child stays valid during the call, since deeper calls only
            // grow that child's own list.
            pos += decodeBerBounded(data + pos, size - pos, out.children.back(), depth + 1, budget);
        }
    }
    if (size - pos < h.length) throw BerError("BER value cut short");
    const std::size_t end = pos + h.length;
    if (!h.tag.constructed) {
        out.bytes.assign(data + pos, data + end);
        return end;
    }
    while (pos < end) {
        out.children.emplace_back();
        // The child is given only the bytes up to its parent's end, so a child length reaching
        // beyond that throws.
        pos += decodeBerBounded(data + pos, end - pos, out.children.back(), depth + 1, budget);
    }
    return end;
}

} // namespace

// Returns the bytes used; anything after the first value is left to the caller. The outer value
// counts too, so a sequence of two integers needs maxValues of at least 3.
std::size_t decodeBer(const uint8_t* data, std::size_t size, BerValue& out, std::size_t maxValues) {
    std::size_t budget = maxValues;
    return decodeBerBounded(data, size, out, 0, budget);
}

int64_t berToInteger(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) throw BerError("BER INTEGER without contents");
    if (bytes.size() > 8) throw BerError("BER INTEGER wider than 64 bits");
    // Starting with all ones for a set top bit extends the sign: FF 38 gives -200, while 00 80
    // gives 128.
    uint64_t v = (bytes[0] & 0x80) ? ~uint64_t{0} : 0;
    for (uint8_t b : bytes) v = (v << 8) | b;
    return static_cast<int64_t>(v);
}

bool berToBoolean(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != 1) throw BerError("BER BOOLEAN of " + std::to_string(bytes.size()) + " bytes");
    return bytes[0] != 0;
}

// No contents mean 0.0. Otherwise the first byte selects a special value or the binary form, where
// it also holds sign, base, scale and the size of the exponent.
double berToReal(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return 0.0;
    const uint8_t first = bytes[0];
    if ((first & 0x80) == 0) {
        if ((first & 0x40) == 0) throw BerError("BER REAL in decimal form is not supported");
        switch (first) {
        case 0x40: return std::numeric_limits<double>::infinity();
        case 0x41: return -std::numeric_limits<double>::infinity();
        case 0x42: return std::numeric_limits<double>::quiet_NaN();
        case 0x43: return -0.0;
        default: throw BerError("BER REAL with an unknown special value");
        }
    }
    const bool negative = (first & 0x40) != 0;
    const int baseBits = (first >> 4) & 0x03;
    if (baseBits == 3) throw BerError("BER REAL with a reserved base");
    const int scale = (first >> 2) & 0x03;
    std::size_t pos = 1;
    std::size_t expLen = (first & 0x03) + 1;
    // Size code 3 means that the next byte holds the exponent's length.
    if (expLen == 4) {
        if (bytes.size() < 2) throw BerError("BER REAL cut short");
        expLen = bytes[1];
        pos = 2;
    }
    if (expLen == 0 || expLen > 8 || bytes.size() < pos + expLen) throw BerError("BER REAL exponent malformed");
    std::vector<uint8_t> exp(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                             bytes.begin() + static_cast<std::ptrdiff_t>(pos + expLen));
    const int64_t exponent = berToInteger(exp);
    pos += expLen;
    if (bytes.size() - pos > 8) throw BerError("BER REAL mantissa wider than 64 bits");
    uint64_t mantissa = 0;
    for (; pos < bytes.size(); ++pos) mantissa = (mantissa << 8) | bytes[pos];
    // Has to return before the highest bit is looked for, because __builtin_clzll is undefined for
    // 0.
    if (mantissa == 0) return negative ? -0.0 : 0.0;
    // One exponent step is worth 1, 3 or 4 bits for base 2, 8 or 16.
    const int64_t bitsPerDigit = baseBits == 0 ? 1 : baseBits == 1 ? 3 : 4;
    const int64_t maxExp = 100000;
    // Such exponents lie far outside the range of a double, so the result is infinity or zero with
    // the sign kept. Leaving here also keeps the product below from overflowing and the shift
    // within an int.
    if (exponent > maxExp || exponent < -maxExp)
        return exponent > 0 ? (negative ? -HUGE_VAL : HUGE_VAL) : (negative ? -0.0 : 0.0);
    // Ember+ peers read the mantissa as 1.fraction: its highest set bit is the binary point.
    const int highBit = 63 - __builtin_clzll(mantissa);
    // For 80 01 03 the exponent is 1 and highBit is 1, so the shift is 0 and the value 3; a
    // mantissa read as a whole number would give 6.
    const int64_t shift = exponent * bitsPerDigit + scale - highBit;
    const double value = std::ldexp(static_cast<double>(mantissa), static_cast<int>(shift));
    return negative ? -value : value;
}

// Seven bits per byte, with 0x80 on each byte that another follows: 81 00 05 gives 128 and 5.
// Empty contents give an empty list.
std::vector<uint32_t> berToRelativeOid(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> ids;
    uint64_t current = 0;
    bool inside = false;
    for (uint8_t b : bytes) {
        if (!inside && b == 0x80) throw BerError("RELATIVE-OID with a padded sub-identifier");
        current = (current << 7) | (b & 0x7F);
        // Checked after each byte, so the 64-bit accumulator cannot overflow however long the
        // input is.
        if (current > std::numeric_limits<uint32_t>::max()) throw BerError("RELATIVE-OID sub-identifier too large");
        inside = (b & 0x80) != 0;
        if (!inside) {
            ids.push_back(static_cast<uint32_t>(current));
            current = 0;
        }
    }
    if (inside) throw BerError("RELATIVE-OID cut short");
    return ids;
}

void BerWriter::tag(const BerTag& t) {
    const uint8_t head = static_cast<uint8_t>((static_cast<uint8_t>(t.cls) << 6) | (t.constructed ? 0x20 : 0));
    if (t.number < 0x1F) {
        out_.push_back(static_cast<uint8_t>(head | t.number));
        return;
    }
    out_.push_back(static_cast<uint8_t>(head | 0x1F));
    // Five groups hold any 32-bit number. They are collected low group first and written in
    // reverse, so 128 becomes 81 00. readBerHeader accepts four groups, so numbers above
    // 0x0FFFFFFF cannot be read back.
    uint8_t groups[5];
    int n = 0;
    uint32_t v = t.number;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n-- > 0) out_.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

// Writes the definite form with as few bytes as possible: 127 is 7F, 300 is 82 01 2C.
void BerWriter::length(std::size_t n) {
    if (n < 0x80) {
        out_.push_back(static_cast<uint8_t>(n));
        return;
    }
    uint8_t buf[8];
    int count = 0;
    while (n != 0) {
        buf[count++] = static_cast<uint8_t>(n & 0xFF);
        n >>= 8;
    }
    out_.push_back(static_cast<uint8_t>(0x80 | count));
    while (count-- > 0) out_.push_back(buf[count]);
}

// The contents must already be encoded. The constructed bit is set here whatever the given tag
// says; primitive() writes its tag as given.
void BerWriter::constructed(const BerTag& t, const std::vector<uint8_t>& contents) {
    BerTag c = t;
    c.constructed = true;
    tag(c);
    length(contents.size());
    out_.insert(out_.end(), contents.begin(), contents.end());
}

void BerWriter::primitive(const BerTag& t, const uint8_t* contents, std::size_t n) {
    tag(t);
    length(n);
    out_.insert(out_.end(), contents, contents + n);
}

// At least one byte remains, so 0 is 00 and -1 is FF. 128 keeps its leading zero as 00 80, because
// 80 alone would read as -128.
std::vector<uint8_t> integerContents(int64_t v) {
    std::vector<uint8_t> bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> shift));
    std::size_t start = 0;
    // Shortest two's complement: drop a leading byte that only repeats the sign.
    while (start + 1 < bytes.size() && ((bytes[start] == 0x00 && (bytes[start + 1] & 0x80) == 0) ||
                                        (bytes[start] == 0xFF && (bytes[start + 1] & 0x80) != 0)))
        ++start;
    return {bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end()};
}

// Counterpart of berToReal. For 3.0, frexp gives 0.75 and 2, so the exponent is 1, the mantissa
// shrinks to 3 and the bytes are 80 01 03.
std::vector<uint8_t> realContents(double v) {
    if (v == 0.0) {
        if (std::signbit(v)) return {0x43};
        return {};
    }
    if (std::isnan(v)) return {0x42};
    if (std::isinf(v)) return {static_cast<uint8_t>(v > 0 ? 0x40 : 0x41)};
    // Written as Ember+ peers read it: value = 1.fraction x 2^exponent, the mantissa holding
    // the leading 1 and the fraction bits without trailing zeros.
    int exp2 = 0;
    const double fraction = std::frexp(std::fabs(v), &exp2);  // fabs(v) = fraction * 2^exp2, fraction in [0.5, 1)
    // A double has 53 significant bits, so this scaling makes a whole number without loss. It is
    // not zero here, which lets the loop below end.
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    // frexp puts the fraction in [0.5, 1) but 1.fraction is written, hence one less.
    const int64_t exponent = static_cast<int64_t>(exp2) - 1;
    while ((mantissa & 1) == 0) mantissa >>= 1;
    const std::vector<uint8_t> e = integerContents(exponent);
    std::vector<uint8_t> out;
    // The exponent of a double fits in two bytes, so size minus one is 0 or 1 and fits the low two
    // bits.
    out.push_back(static_cast<uint8_t>(0x80 | (v < 0 ? 0x40 : 0) | (e.size() - 1)));
    out.insert(out.end(), e.begin(), e.end());
    std::vector<uint8_t> m;
    while (mantissa != 0) {
        m.insert(m.begin(), static_cast<uint8_t>(mantissa & 0xFF));
        mantissa >>= 8;
    }
    out.insert(out.end(), m.begin(), m.end());
    return out;
}

void BerWriter::integer(int64_t v) {
    const auto c = integerContents(v);
    primitive({BerClass::Universal, false, universal::Integer}, c.data(), c.size());
}

void BerWriter::boolean(bool v) {
    const uint8_t b = v ? 0xFF : 0x00;
    primitive({BerClass::Universal, false, universal::Boolean}, &b, 1);
}

void BerWriter::real(double v) {
    const auto c = realContents(v);
    primitive({BerClass::Universal, false, universal::Real}, c.data(), c.size());
}

void BerWriter::utf8(const std::string& v) {
    primitive({BerClass::Universal, false, universal::Utf8String}, reinterpret_cast<const uint8_t*>(v.data()), v.size());
}

void BerWriter::octets(const std::string& v) {
    primitive({BerClass::Universal, false, universal::OctetString}, reinterpret_cast<const uint8_t*>(v.data()),
              v.size());
}

void BerWriter::null() { primitive({BerClass::Universal, false, universal::Null}, nullptr, 0); }

void BerWriter::relativeOid(const std::vector<uint32_t>& ids) {
    std::vector<uint8_t> c;
    for (uint32_t id : ids) {
        uint8_t groups[5];
        int n = 0;
        // The loop body runs at least once, so that id 0 still produces one byte.
        do {
            groups[n++] = static_cast<uint8_t>(id & 0x7F);
            id >>= 7;
        } while (id != 0);
        while (n-- > 0) c.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
    }
    primitive({BerClass::Universal, false, universal::RelativeOid}, c.data(), c.size());
}

} // namespace tvq::nodes::ember
