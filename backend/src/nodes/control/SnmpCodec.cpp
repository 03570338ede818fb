/*
 * Encodes SNMP get requests and decodes messages into OID and value texts, using the BER
 * tag-length-value format. Encoding works from the inside out, because a header needs the length
 * of its finished content. Decoding walks one position forward through the buffer: readBerTlv()
 * reads and bounds-checks a header, and expect() and skip() build on it. Nothing is shared between
 * calls.
 */
#include "nodes/control/SnmpCodec.h"

#include <cstdio>

namespace tvq::nodes {

namespace {

constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kGetRequest = 0xA0;
constexpr uint8_t kResponse = 0xA2;
constexpr uint8_t kReport = 0xA8;

// Puts tag and length before the content: the integer 5 becomes 02 01 05.
BerBytes element(uint8_t tag, const BerBytes& content) {
    BerBytes out{tag};
    const BerBytes length = encodeBerLength(content.size());
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

void append(BerBytes& out, const BerBytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Writes seven bits per byte, highest group first, with the top bit set on all but the last byte:
// 840 is 6 * 128 + 72 and becomes 86 48. Ten groups are enough for 64 bits.
void appendBase128(BerBytes& out, uint64_t value) {
    uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

uint64_t unsignedValue(const uint8_t* content, std::size_t length) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | content[i];
    return value;
}

int64_t signedValue(const uint8_t* content, std::size_t length) {
    if (length == 0) return 0;
    // Starting from all ones extends the sign of a negative number: FF gives -1, while 00 80 gives
    // 128.
    uint64_t value = (content[0] & 0x80) ? ~uint64_t{0} : 0;
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | content[i];
    return static_cast<int64_t>(value);
}

// Texts for display. Octet strings are passed on as raw bytes, a four-byte address is written with
// dots, and an unknown tag is named with its size instead of failing the message.
std::string valueText(uint8_t tag, const uint8_t* content, std::size_t length) {
    switch (tag) {
    case kInteger: return std::to_string(signedValue(content, length));
    case kOctetString: return std::string(reinterpret_cast<const char*>(content), length);
    case 0x05: return "(null)";
    case kOid: return berOidToText(content, length);
    case 0x40:
        if (length != 4) return {};
        return std::to_string(content[0]) + "." + std::to_string(content[1]) + "." + std::to_string(content[2]) +
               "." + std::to_string(content[3]);
    case 0x41:
    case 0x42:
    case 0x46: return std::to_string(unsignedValue(content, length));
    case 0x43: return std::to_string(unsignedValue(content, length)) + " (1/100s)";
    case 0x80: return "(noSuchObject)";
    case 0x81: return "(noSuchInstance)";
    case 0x82: return "(endOfMibView)";
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "(tag 0x%x, %zu bytes)", tag, length);
        return text;
    }
    }
}

// Reads a header that must carry `tag`.
bool expect(const uint8_t* bytes, std::size_t& pos, std::size_t end, uint8_t tag, std::size_t& length) {
    // On a mismatch pos has already moved past the header, so callers give up rather than try
    // another tag at the same place.
    uint8_t got = 0;
    return readBerTlv(bytes, pos, end, got, length) && got == tag;
}

bool skip(const uint8_t* bytes, std::size_t& pos, std::size_t end, uint8_t tag) {
    std::size_t length = 0;
    if (!expect(bytes, pos, end, tag, length)) return false;
    // Cannot pass end, because readBerTlv() has checked that the content fits.
    pos += length;
    return true;
}

} // namespace

// Up to 127 the length is a single byte. Above that, the first byte is 0x80 plus the number of
// length bytes: 300 becomes 82 01 2C.
BerBytes encodeBerLength(std::size_t length) {
    if (length <= 127) return {static_cast<uint8_t>(length)};
    BerBytes digits;
    for (std::size_t n = length; n != 0; n >>= 8) digits.insert(digits.begin(), static_cast<uint8_t>(n & 0xFF));
    BerBytes out{static_cast<uint8_t>(0x80 + digits.size())};
    append(out, digits);
    return out;
}

BerBytes encodeBerInteger(uint64_t value) {
    BerBytes content;
    for (uint64_t n = value; n != 0; n >>= 8) content.insert(content.begin(), static_cast<uint8_t>(n & 0xFF));
    // BER integers are signed, so a set top bit needs a zero byte before it: 128 is sent as 00 80.
    // The same line gives zero its one required byte.
    if (content.empty() || (content[0] & 0x80)) content.insert(content.begin(), 0x00);
    return element(kInteger, content);
}

BerBytes encodeBerOctetString(const std::string& text) {
    return element(kOctetString, BerBytes(text.begin(), text.end()));
}

BerBytes encodeBerSequence(const BerBytes& content) { return element(kSequence, content); }

BerBytes encodeBerOid(const std::string& oid) {
    std::vector<uint64_t> arcs;
    bool pending = false;
    bool tooLarge = false;
    uint64_t number = 0;
    auto finish = [&] {
        if (pending) arcs.push_back(number);
        pending = false;
        number = 0;
    };
    for (char c : oid) {
        if (c >= '0' && c <= '9') {
            pending = true;
            number = number * 10 + static_cast<uint64_t>(c - '0');
            if (number > 0xFFFFFFFFull) {
                tooLarge = true;
                number = 0xFFFFFFFFull + 1; // stays above the limit without overflowing
            }
        } else if (c == '.') {
            finish();
        }
    }
    finish();
    // A number above 32 bits discards the whole OID, which the padding below then turns into 0.0;
    // a text without digits ends up the same way.
    if (tooLarge) arcs.clear();
    while (arcs.size() < 2) arcs.push_back(0);
    BerBytes content;
    appendBase128(content, 40 * arcs[0] + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) appendBase128(content, arcs[i]);
    return element(kOid, content);
}

BerBytes encodeSnmpGetRequest(const std::string& community, const std::vector<std::string>& oids, uint32_t requestId) {
    BerBytes bindings;
    for (const auto& oid : oids) {
        BerBytes binding = encodeBerOid(oid);
        // A NULL stands in the value's place, since a get request only names what it wants.
        append(binding, {0x05, 0x00});
        append(bindings, encodeBerSequence(binding));
    }
    // The order is fixed by the protocol: request id, error status, error index, then the
    // bindings. The two error fields are zero in a request.
    BerBytes pdu = encodeBerInteger(requestId);
    append(pdu, encodeBerInteger(0));
    append(pdu, encodeBerInteger(0));
    append(pdu, encodeBerSequence(bindings));

    // Version 1 on the wire means SNMPv2c, as numbering starts at 0.
    BerBytes message = encodeBerInteger(1);
    append(message, encodeBerOctetString(community));
    append(message, element(kGetRequest, pdu));
    return encodeBerSequence(message);
}

// On success pos stands at the first content byte and the content is known to fit before end.
// False means a truncated or unsupported header, and pos may have moved.
bool readBerTlv(const uint8_t* bytes, std::size_t& pos, std::size_t end, uint8_t& tag, std::size_t& length) {
    if (pos >= end) return false;
    tag = bytes[pos++];
    if (pos >= end) return false;
    const uint8_t first = bytes[pos++];
    if (first < 0x80) {
        length = first;
    } else {
        const std::size_t count = first & 0x7F;
        // A count of zero is BER's indefinite form, which is not supported; more than four length
        // bytes are refused as well.
        if (count == 0 || count > 4 || end - pos < count) return false;
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | bytes[pos++];
    }
    // Compared by subtraction, because pos + length could overflow for a huge length.
    return end - pos >= length;
}

std::string berOidToText(const uint8_t* content, std::size_t length) {
    std::string text;
    uint32_t value = 0;
    bool first = true;
    for (std::size_t i = 0; i < length; ++i) {
        value = (value << 7) | (content[i] & 0x7F);
        if (content[i] & 0x80) continue;
        if (first) {
            // The first value carries two numbers. Only a leading 2 allows a second number above
            // 39, so everything from 80 up belongs to it: 1079 reads as 2.999.
            if (value < 40)
                text = "0." + std::to_string(value);
            else if (value < 80)
                text = "1." + std::to_string(value - 40);
            else
                text = "2." + std::to_string(value - 80);
            first = false;
        } else {
            text += "." + std::to_string(value);
        }
        value = 0;
    }
    return text;
}

// Stops at the first thing it cannot read and returns what it has so far. Callers must look at
// complete to tell a full message from a partial one, whose request id and earlier bindings may
// already be filled in.
SnmpResponse decodeSnmpMessage(const uint8_t* bytes, std::size_t count) {
    SnmpResponse response;
    if (!bytes || count < 2) return response;
    std::size_t pos = 0;
    std::size_t length = 0;
    if (!expect(bytes, pos, count, kSequence, length) || pos >= count) return response;
    const std::size_t end = count;
    if (!skip(bytes, pos, end, kInteger) || !skip(bytes, pos, end, kOctetString)) return response;
    uint8_t pduTag = 0;
    if (!readBerTlv(bytes, pos, end, pduTag, length)) return response;
    if (pduTag != kGetRequest && pduTag != kResponse && pduTag != kReport) return response;
    if (!expect(bytes, pos, end, kInteger, length)) return response;
    response.requestId = signedValue(bytes + pos, length);
    pos += length;
    // Passes over the error status and error index, which are not reported to the caller.
    if (!skip(bytes, pos, end, kInteger) || !skip(bytes, pos, end, kInteger)) return response;
    if (!expect(bytes, pos, end, kSequence, length)) return response;
    const std::size_t bindingsEnd = pos + length;
    while (pos < bindingsEnd) {
        if (!expect(bytes, pos, end, kSequence, length)) return response;
        const std::size_t bindingEnd = pos + length;
        if (!expect(bytes, pos, end, kOid, length)) return response;
        SnmpVarbind binding;
        binding.oid = berOidToText(bytes + pos, length);
        pos += length;
        uint8_t tag = 0;
        if (pos >= bindingEnd || !readBerTlv(bytes, pos, end, tag, length)) return response;
        binding.value = valueText(tag, bytes + pos, length);
        // Jumps to the end given by the binding's own header, so extra elements after the value
        // are ignored.
        pos = bindingEnd;
        response.bindings.push_back(std::move(binding));
    }
    response.complete = true;
    return response;
}

// Drops the complete flag and the request id, so a cut-off message looks the same here as a
// shorter one.
std::vector<SnmpVarbind> decodeSnmpResponse(const uint8_t* bytes, std::size_t count) {
    return decodeSnmpMessage(bytes, count).bindings;
}

} // namespace tvq::nodes
