/*
 * Checks the BER layer from both sides: values go through the writer and back through the decoder,
 * and hand-written byte strings pin the exact encoding and the refusals. Decoding happens in two
 * stages, first the generic tag, length and contents, then a conversion of the contents to a C++
 * type. Incomplete input and invalid input are kept apart: berExtent() returns 0 for the first and
 * throws BerError for the second.
 */
#include "nodes/console/ember/Ber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tvq::nodes::ember;

namespace {
using Bytes = std::vector<uint8_t>;

// Also checks that the decoder consumed the whole buffer, so leftover bytes fail the calling test.
BerValue decodeAll(const Bytes& b) {
    BerValue v;
    EXPECT_EQ(decodeBer(b.data(), b.size(), v), b.size());
    return v;
}
} // namespace

// Contents are two's complement with no spare leading byte. 128 needs 0x00 in front because 0x80
// alone means -128, and -129 needs two bytes, 0xFF 0x7F.
TEST(Ber, IntegersRoundTripInShortestForm) {
    struct Case {
        int64_t value;
        Bytes contents;
    };
    const Case cases[] = {
        {0, {0x00}}, {1, {0x01}}, {127, {0x7F}}, {128, {0x00, 0x80}}, {-1, {0xFF}}, {-128, {0x80}},
        {-129, {0xFF, 0x7F}}, {256, {0x01, 0x00}}, {3000000000LL, {0x00, 0xB2, 0xD0, 0x5E, 0x00}},
        {std::numeric_limits<int64_t>::max(), {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<int64_t>::min(), {0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(integerContents(c.value), c.contents) << c.value;
        BerWriter w;
        w.integer(c.value);
        const BerValue v = decodeAll(w.bytes());
        EXPECT_EQ(v.tag.number, universal::Integer);
        EXPECT_EQ(berToInteger(v.bytes), c.value);
    }
    EXPECT_THROW(berToInteger(Bytes(9, 0x01)), BerError) << "wider than 64 bits";
    EXPECT_THROW(berToInteger({}), BerError);
}

TEST(Ber, RealsRoundTripIncludingSpecialValues) {
    const double cases[] = {0.0, -0.0, 0.5, 1.0, -3.0, 0.1, 1234567.0, 1e300, -2.5e-300, 100000000.0,
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double d : cases) {
        BerWriter w;
        w.real(d);
        const BerValue v = decodeAll(w.bytes());
        const double back = berToReal(v.bytes);
        EXPECT_EQ(back, d) << d;
        // 0.0 == -0.0 holds in C++, so the sign of zero needs its own check.
        EXPECT_EQ(std::signbit(back), std::signbit(d)) << d;
    }
    // NaN does not compare equal to itself, which keeps it out of the table above.
    EXPECT_TRUE(std::isnan(berToReal(realContents(std::nan("")))));
    EXPECT_EQ(realContents(0.0), Bytes{});
    EXPECT_EQ(realContents(-0.0), Bytes{0x43});
    EXPECT_EQ(realContents(std::numeric_limits<double>::infinity()), Bytes{0x40});
    // 0.5 = 1 x 2^-1: binary, base 2, one exponent byte
    EXPECT_EQ(realContents(0.5), (Bytes{0x80, 0xFF, 0x01}));
    // Ember+ peers write 1.fraction x 2^exponent: 0.75 as exponent -1 and mantissa binary 11;
    // some send the full 53-bit significand (0.5 below); -2.5 is -1.01b x 2^1.
    EXPECT_EQ(realContents(0.75), (Bytes{0x80, 0xFF, 0x03}));
    EXPECT_EQ(berToReal({0x80, 0xFF, 0x03}), 0.75);
    // The mantissa's highest set bit counts as the units place, whatever its width. 0x10 followed
    // by six zero bytes is therefore 1.0, and 1.0 x 2^-1 is 0.5. Reading it as a plain integer
    // would give a huge number.
    EXPECT_EQ(berToReal({0x80, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), 0.5);
    // 0xC0 adds the sign bit to the binary form; 5 is 101b, read as 1.01b = 1.25, and 1.25 x 2^1
    // gives 2.5.
    EXPECT_EQ(berToReal({0xC0, 0x01, 0x05}), -2.5);
    EXPECT_THROW(berToReal({0x03, '1', '.', '5'}), BerError) << "decimal form";
}

TEST(Ber, OtherPrimitivesRoundTrip) {
    BerWriter w;
    w.boolean(true);
    w.boolean(false);
    w.utf8("Fader 1 \xC3\xA4");
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    w.octets(std::string("\0\xFF", 2));
    w.null();
    w.relativeOid({1, 127, 128, 16384, 4294967295u});
    const Bytes bytes = w.take();
    std::size_t pos = 0;
    std::vector<BerValue> values;
    // The values lie back to back, and each decode returns the number of bytes to step over.
    while (pos < bytes.size()) {
        values.emplace_back();
        pos += decodeBer(bytes.data() + pos, bytes.size() - pos, values.back());
    }
    ASSERT_EQ(values.size(), 6u);
    EXPECT_TRUE(berToBoolean(values[0].bytes));
    EXPECT_FALSE(berToBoolean(values[1].bytes));
    EXPECT_EQ(std::string(values[2].bytes.begin(), values[2].bytes.end()), "Fader 1 \xC3\xA4");
    EXPECT_EQ(values[3].bytes, (Bytes{0x00, 0xFF}));
    EXPECT_EQ(values[4].tag.number, universal::Null);
    EXPECT_TRUE(values[4].bytes.empty());
    EXPECT_EQ(berToRelativeOid(values[5].bytes), (std::vector<uint32_t>{1, 127, 128, 16384, 4294967295u}));
    // 0x81 has its continuation bit set, so another byte must follow. The next case has six groups
    // of seven bits, and its first group lands above bit 31.
    EXPECT_THROW(berToRelativeOid({0x81}), BerError) << "cut short";
    EXPECT_THROW(berToRelativeOid({0x90, 0x80, 0x80, 0x80, 0x80, 0x01}), BerError) << "above 32 bits";
}

TEST(Ber, MultiByteTagsAndLongLengths) {
    // Values on both sides of each size step: 30 is the last number that fits in the tag byte, and
    // above it each further byte holds seven bits, with steps at 128 and 16384.
    const uint32_t numbers[] = {0, 30, 31, 127, 128, 16383, 16384, 1u << 27};
    for (uint32_t n : numbers) {
        BerWriter w;
        w.constructed({BerClass::Context, true, n}, Bytes(300, 0x05));
        const BerValue v = [&] {
            BerValue out;
            BerWriter inner;
            // The temporary buffer lives until the end of this statement, long enough for the
            // writer to use its pointer. 200 bytes already need the long length form.
            inner.primitive({BerClass::Private, false, n}, Bytes(200, 0x01).data(), 200);
            decodeBer(inner.bytes().data(), inner.bytes().size(), out);
            return out;
        }();
        EXPECT_EQ(v.tag.cls, BerClass::Private);
        EXPECT_EQ(v.tag.number, n);
        EXPECT_EQ(v.bytes.size(), 200u);
        // The 300 filler bytes are not meant as nested values, so just the header of this one is
        // read.
        BerHeader h;
        ASSERT_TRUE(readBerHeader(w.bytes().data(), w.bytes().size(), h));
        EXPECT_EQ(h.tag.number, n);
        EXPECT_EQ(h.length, 300u);
    }
}

TEST(Ber, IndefiniteLengthsAreFollowedToTheirEnd) {
    // [APPLICATION 0] indefinite { [0] indefinite { INTEGER 5 } EOC } EOC
    const Bytes b{0x60, 0x80, 0xA0, 0x80, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00};
    // Each shorter prefix has to report "need more" rather than throw, because a stream may be cut
    // at any byte.
    for (std::size_t n = 0; n < b.size(); ++n) EXPECT_EQ(berExtent(b.data(), n), 0u) << "incomplete at " << n;
    EXPECT_EQ(berExtent(b.data(), b.size()), b.size());
    const BerValue v = decodeAll(b);
    ASSERT_EQ(v.children.size(), 1u);
    ASSERT_EQ(v.children[0].children.size(), 1u);
    EXPECT_EQ(berToInteger(v.children[0].children[0].bytes), 5);
}

// The inputs are refused on what their headers claim. Returning 0 instead would leave a reader
// waiting and buffering for contents that do not come.
TEST(Ber, HostileInputThrowsWithoutAllocating) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"length above the cap", {0x04, 0x84, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"length field of 9 bytes", {0x04, 0x89, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"indefinite length on a primitive", {0x04, 0x80, 0x00, 0x00}},
        {"tag number above 32 bits", {0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}},
        {"padded tag number", {0x1F, 0x80, 0x01, 0x00}},
    };
    for (const Case& c : cases) EXPECT_THROW(berExtent(c.bytes.data(), c.bytes.size()), BerError) << c.what;

    // Each 0xA0 0x80 pair opens one more indefinite level and none is closed, so the depth limit
    // has to act before the input counts as incomplete.
    Bytes deep;
    for (int i = 0; i < kMaxBerDepth + 5; ++i) {
        deep.push_back(0xA0);
        deep.push_back(0x80);
    }
    EXPECT_THROW(berExtent(deep.data(), deep.size()), BerError) << "nesting too deep";

    const Bytes lying{0x30, 0x05, 0x02, 0x07, 0x01, 0x02, 0x03};  // child claims more than its parent holds
    BerValue v;
    EXPECT_THROW(decodeBer(lying.data(), lying.size(), v), BerError);
}
