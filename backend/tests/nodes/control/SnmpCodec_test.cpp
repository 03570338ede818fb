// Golden vectors of the SNMP BER codec.
#include "nodes/control/SnmpCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tvq::nodes;

namespace {

// The first byte is printed without a leading space, which the empty output string tells. The
// buffer of 4 fits the longer form exactly: space, two digits and the terminating NUL.
std::string hex(const BerBytes& bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, out.empty() ? "%02X" : " %02X", b);
        out += two;
    }
    return out;
}

// Taking int lets a list mix hex literals, decimal numbers and characters such as 'a'. Each one is
// then cut to a single byte.
BerBytes bytes(std::initializer_list<int> list) {
    BerBytes out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Builds elements with tags of the caller's choice, which the malformed messages need. The length
// comes from the codec under test, whose results have their own golden values in the Lengths test.
BerBytes tlv(uint8_t tag, const BerBytes& content) {
    BerBytes out{tag};
    const BerBytes length = encodeBerLength(content.size());
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// Joins the parts without adding a header, so the result can serve as the content of an enclosing
// element.
BerBytes cat(std::initializer_list<BerBytes> parts) {
    BerBytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A Response message with the given request-id, error-status and raw bindings.
BerBytes response(int requestId, int errorStatus, const BerBytes& bindings) {
    const BerBytes pdu = cat({encodeBerInteger(static_cast<uint64_t>(requestId)),
                              encodeBerInteger(static_cast<uint64_t>(errorStatus)), encodeBerInteger(0),
                              encodeBerSequence(bindings)});
    // The message is version 1 (SNMPv2c), the community and the PDU under tag 0xA2, which marks a
    // Response. The PDU holds request-id, error-status, error-index 0 and the list of bindings, in
    // this order.
    return encodeBerSequence(cat({encodeBerInteger(1), encodeBerOctetString("public"), tlv(0xA2, pdu)}));
}

// The value is taken as finished bytes and not checked, so a test can put any tag or a wrong
// length into an otherwise correct binding.
BerBytes binding(const std::string& oid, const BerBytes& value) { return encodeBerSequence(cat({encodeBerOid(oid), value})); }

std::vector<SnmpVarbind> decode(const BerBytes& message) { return decodeSnmpResponse(message.data(), message.size()); }

} // namespace

// Lengths up to 127 take one byte. Above that the first byte is 0x80 plus the number of length
// bytes, which follow with the highest first: 300 is 0x012C and becomes 82 01 2C.
TEST(SnmpCodec, Lengths) {
    EXPECT_EQ(hex(encodeBerLength(0)), "00");
    EXPECT_EQ(hex(encodeBerLength(127)), "7F");
    EXPECT_EQ(hex(encodeBerLength(128)), "81 80");
    EXPECT_EQ(hex(encodeBerLength(200)), "81 C8");
    EXPECT_EQ(hex(encodeBerLength(300)), "82 01 2C");
    EXPECT_EQ(hex(encodeBerLength(70000)), "83 01 11 70");
}

// BER integers are signed. When the top bit of the first byte would be set, a zero byte goes in
// front: 128 is 00 80, since 80 alone would read as -128.
TEST(SnmpCodec, Integers) {
    EXPECT_EQ(hex(encodeBerInteger(0)), "02 01 00");
    EXPECT_EQ(hex(encodeBerInteger(1)), "02 01 01");
    EXPECT_EQ(hex(encodeBerInteger(127)), "02 01 7F");
    EXPECT_EQ(hex(encodeBerInteger(128)), "02 02 00 80");
    EXPECT_EQ(hex(encodeBerInteger(0x7FFFFFFF)), "02 04 7F FF FF FF");
    EXPECT_EQ(hex(encodeBerInteger(0x80000000)), "02 05 00 80 00 00 00");
}

TEST(SnmpCodec, ObjectIdentifiers) {
    // The first two arcs share one number, 40 times the first plus the second: 1.3 gives 43, or
    // 2B. Larger numbers are split into groups of 7 bits with the top bit set on all but the last,
    // so 99999 becomes 86 8D 1F. Empty arcs are skipped, and an arc beyond 32 bits turns the whole
    // name into a single zero.
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"1.3.6.1.2.1.1.1.0", "06 08 2B 06 01 02 01 01 01 00"},
        {"1.3.6.1.4.1.99999", "06 08 2B 06 01 04 01 86 8D 1F"},
        {".1.3.6", "06 02 2B 06"},
        {"1..3.6", "06 02 2B 06"},
        {"1.3.6.", "06 02 2B 06"},
        {"1.3x6", "06 01 4C"}, // arcs 1 and 36
        {"1.3.6.99999999999", "06 01 00"},
        {"", "06 01 00"},
        {"1", "06 01 28"},
        {"2.999", "06 02 88 37"},
        {"1.3.4294967295", "06 06 2B 8F FF FF FF 7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(encodeBerOid(c.text)), c.encoded) << c.text;
}

TEST(SnmpCodec, OidContentToText) {
    // Decoding must split the first number again. 0x27 is 39, below 40, and gives 0.39. The bytes
    // 88 37 make 1079, which is 80 or more, so the first arc is 2 and the second 1079 - 80 = 999.
    const struct {
        BerBytes content;
        const char* text;
    } cases[] = {
        {bytes({0x2B, 0x06, 0x01}), "1.3.6.1"},
        {bytes({0x88, 0x37}), "2.999"},
        {bytes({0x27}), "0.39"},
        {bytes({0x2B, 0x86, 0x8D, 0x1F}), "1.3.99999"},
        {bytes({0x2B, 0x06, 0x81}), "1.3.6"}, // an unfinished last subidentifier is dropped
        {bytes({}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(berOidToText(c.content.data(), c.content.size()), c.text) << c.text;
}

TEST(SnmpCodec, GetRequestMessage) {
    // Each requested name is paired with a null value, the closing 05 00, because a request has no
    // value to give.
    EXPECT_EQ(hex(encodeSnmpGetRequest("public", {"1.3.6.1.2.1.1.1.0"}, 1)),
              "30 26 02 01 01 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 "
              "01 02 01 01 01 00 05 00");
    // Long communities and many OIDs take long-form lengths.
    const BerBytes big = encodeSnmpGetRequest(std::string(200, 'c'), {"1.3.6.1.2.1.1.5.0"}, 0x12345678);
    // The content is 3 bytes of version, 203 of community with its header and 30 of PDU, together
    // 236 or 0xEC. That is above 127, so 81 announces one length byte.
    EXPECT_EQ(hex(BerBytes(big.begin(), big.begin() + 3)), "30 81 EC");
    // decodeSnmpMessage also reads a GetRequest, so the encoder's output can be checked by a round
    // trip that includes the request-id.
    const SnmpResponse read = decodeSnmpMessage(big.data(), big.size());
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(read.requestId, 0x12345678);
    ASSERT_EQ(read.bindings.size(), 1u);
    EXPECT_EQ(read.bindings[0].oid, "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(read.bindings[0].value, "(null)");
}

TEST(SnmpCodec, ValueTypes) {
    const struct {
        BerBytes value;
        // A std::string, because one expected text contains a NUL byte at which a C string would
        // end.
        std::string text;
    } cases[] = {
        {bytes({0x02, 0x01, 0xFF}), "-1"},
        {bytes({0x02, 0x00}), "0"},
        {bytes({0x02, 0x02, 0x01, 0x00}), "256"},
        {bytes({0x04, 0x03, 'a', 0x00, 'b'}), std::string("a\0b", 3)},
        {bytes({0x05, 0x00}), "(null)"},
        {bytes({0x06, 0x03, 0x2B, 0x06, 0x01}), "1.3.6.1"},
        {bytes({0x40, 0x04, 192, 168, 1, 20}), "192.168.1.20"},
        {bytes({0x40, 0x03, 1, 2, 3}), ""},
        {bytes({0x41, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
        {bytes({0x42, 0x01, 0x07}), "7"},
        {bytes({0x46, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "18446744073709551615"},
        {bytes({0x43, 0x02, 0x30, 0x39}), "12345 (1/100s)"},
        {bytes({0x80, 0x00}), "(noSuchObject)"},
        {bytes({0x81, 0x00}), "(noSuchInstance)"},
        {bytes({0x82, 0x00}), "(endOfMibView)"},
        {bytes({0x44, 0x03, 1, 2, 3}), "(tag 0x44, 3 bytes)"},
    };
    // Signedness depends on the tag: FF under 02 is -1, while four FF bytes under 41 are
    // 4294967295. An address that is not 4 bytes long gives an empty text and an unknown tag a
    // description. None of them costs the message its binding.
    for (const auto& c : cases) {
        const auto got = decode(response(7, 0, binding("1.3.6.1.2.1.1.1.0", c.value)));
        ASSERT_EQ(got.size(), 1u) << c.text;
        EXPECT_EQ(got[0].oid, "1.3.6.1.2.1.1.1.0");
        EXPECT_EQ(got[0].value, c.text);
    }
}

// A nonzero error-status does not make the decoder drop anything; the bindings sent along with it
// are still returned.
TEST(SnmpCodec, ErrorStatusStillGivesBindings) {
    const auto got = decode(response(9, 2, cat({binding("1.3.6.1.2.1.1.5.0", bytes({0x05, 0x00}))})));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, "(null)");
}

TEST(SnmpCodec, MalformedMessages) {
    const BerBytes two = cat({binding("1.3.6.1.2.1.1.5.0", encodeBerOctetString("a")),
                              binding("1.3.6.1.2.1.1.6.0", encodeBerOctetString("b"))});
    // The third binding is not a SEQUENCE, or its name is not an OID: the first two stay.
    const BerBytes badThird = response(1, 0, cat({two, tlv(0x31, cat({encodeBerOid("1.3"), bytes({0x05, 0x00})}))}));
    const BerBytes badOid = response(1, 0, cat({two, encodeBerSequence(cat({encodeBerOctetString("x"), bytes({0x05, 0x00})}))}));
    const BerBytes noValue = response(1, 0, cat({two, encodeBerSequence(encodeBerOid("1.3"))}));
    // Reading stops at the first malformed binding and keeps those before it. The list alone does
    // not show that something was cut off; the complete flag of decodeSnmpMessage does.
    EXPECT_EQ(decode(badThird).size(), 2u);
    EXPECT_EQ(decode(badOid).size(), 2u);
    EXPECT_EQ(decode(noValue).size(), 2u);
    EXPECT_FALSE(decodeSnmpMessage(badThird.data(), badThird.size()).complete);

    const BerBytes good = response(1, 0, two);
    EXPECT_EQ(decode(good).size(), 2u);
    EXPECT_TRUE(decodeSnmpMessage(good.data(), good.size()).complete);
    // Cut short anywhere: the outer header no longer fits.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_TRUE(decodeSnmpResponse(good.data(), n).empty()) << n;
    // Five length bytes.
    EXPECT_TRUE(decode(bytes({0x30, 0x85, 0, 0, 0, 0, 3, 2, 1, 1})).empty());
    // Length byte 0x80 announces BER's indefinite form, which the decoder refuses.
    EXPECT_TRUE(decode(bytes({0x30, 0x80, 0x02, 0x01, 0x01})).empty());
    EXPECT_TRUE(decode(bytes({0x30, 0x00})).empty());
    EXPECT_TRUE(decodeSnmpResponse(nullptr, 0).empty());
    // A PDU of another kind (a SetRequest) is not read.
    BerBytes set = good;
    // Offset 13 is the PDU tag: 2 bytes of outer header, 3 of version and 8 of community come
    // before it. This holds because the message is shorter than 128 bytes and its outer length
    // takes one byte.
    set[13] = 0xA3;
    EXPECT_TRUE(decode(set).empty());
}

TEST(SnmpCodec, TlvHeaders) {
    // The length 2 is written in long form with a leading zero byte, which the reader accepts. On
    // success the position moves past the 4 header bytes to the first byte of content.
    const BerBytes data = bytes({0x04, 0x82, 0x00, 0x02, 'h', 'i'});
    std::size_t pos = 0;
    uint8_t tag = 0;
    std::size_t length = 0;
    ASSERT_TRUE(readBerTlv(data.data(), pos, data.size(), tag, length));
    EXPECT_EQ(tag, 0x04);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(pos, 4u);
    // The position is both input and output, so it is set back to the tag before each further
    // call.
    pos = 0;
    // With the end at 5, only one of the two content bytes is inside. The header itself is whole,
    // so this refusal comes from the content length.
    EXPECT_FALSE(readBerTlv(data.data(), pos, 5, tag, length)) << "content past the end";
    pos = 0;
    EXPECT_FALSE(readBerTlv(data.data(), pos, 3, tag, length)) << "length bytes past the end";
    pos = 0;
    EXPECT_FALSE(readBerTlv(data.data(), pos, 1, tag, length)) << "no length byte";
}
