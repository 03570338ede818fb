/*
 * Checks the Dante message format in both directions without any network: requests are compared
 * byte for byte, and replies are assembled by hand and given to the parsers. Numbers are
 * big-endian, and a 10-byte header carries the length at 2, the sequence number at 4 and the
 * opcode at 6. Records refer to their texts by offset from the start of the message, so a reply is
 * built with its records first and its texts appended after them. The parsers must cope with wrong
 * lengths, foreign opcodes and offsets that point nowhere useful.
 */
#include "facility/rixa/DanteWire.h"
#include "facility/rixa/rixa.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace rixa;

namespace {

// The rest stays zero for the test to fill in. size must be at least 8, since the header bytes are
// written without a check, and it becomes the declared length.
std::vector<uint8_t> reply(uint16_t seq, uint16_t opcode, std::size_t size) {
    std::vector<uint8_t> out(size, 0);
    out[2] = static_cast<uint8_t>(size >> 8);
    out[3] = static_cast<uint8_t>(size & 0xFF);
    out[4] = static_cast<uint8_t>(seq >> 8);
    out[5] = static_cast<uint8_t>(seq & 0xFF);
    out[6] = static_cast<uint8_t>(opcode >> 8);
    out[7] = static_cast<uint8_t>(opcode & 0xFF);
    return out;
}

void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

// Returns the offset at which the text starts, ready to be stored in a record. The declared length
// is updated too, because the text has to lie inside the message. The vector may move, so data()
// must be taken after the last call.
uint16_t addText(std::vector<uint8_t>& b, const std::string& text, bool nul = true) {
    const auto at = static_cast<uint16_t>(b.size());
    b.insert(b.end(), text.begin(), text.end());
    if (nul) b.push_back(0);
    put16(b, 2, static_cast<uint16_t>(b.size()));
    return at;
}

} // namespace

TEST(DanteWire, SubscribeRequestGoldenBytes) {
    const std::vector<uint8_t> req = buildSubscribeRequest(0x1234, 3, "01", "dev");
    ASSERT_EQ(req.size(), 59u);
    // The length 0x3B is 59. The channel name starts at 0x34 = 52, after 18 set bytes and 34
    // zeros; "01" with its NUL takes 3 bytes, so the device name starts at 0x37 = 55 and ends with
    // its NUL at 59.
    std::vector<uint8_t> expected = {0x27, 0xFF, 0x00, 0x3B, 0x12, 0x34, 0x30, 0x10, 0x00, 0x00,
                                     0x02, 0x01, 0x00, 0x03, 0x00, 0x34, 0x00, 0x37};
    expected.insert(expected.end(), 34, 0);
    for (char c : std::string("01")) expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    for (char c : std::string("dev")) expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    EXPECT_EQ(req, expected);
}

TEST(DanteWire, OtherRequestsGoldenBytes) {
    EXPECT_EQ(buildChannelCountsRequest(7), (std::vector<uint8_t>{0x27, 0xFF, 0, 10, 0, 7, 0x10, 0x00, 0, 0}));
    // Pages count from 0 and channels from 1, with 16 channels to a page: page 2 starts at 2 * 16
    // + 1 = 33.
    EXPECT_EQ(buildRxChannelPageRequest(2, 2),
              (std::vector<uint8_t>{0x27, 0xFF, 0, 16, 0, 2, 0x30, 0x00, 0, 0, 0, 1, 0, 33, 0, 0}));
    EXPECT_EQ(buildTxChannelPageRequest(1, 0),
              (std::vector<uint8_t>{0x27, 0xFF, 0, 16, 0, 1, 0x20, 0x00, 0, 0, 0, 1, 0, 1, 0, 0}));
    // Channel 256 fills the high byte, which shows the byte order.
    EXPECT_EQ(buildUnsubscribeRequest(9, 256),
              (std::vector<uint8_t>{0x27, 0xFF, 0, 16, 0, 9, 0x30, 0x14, 0, 0, 0, 1, 0, 0, 1, 0}));
}

TEST(DanteWire, NameLimits) {
    // 31 characters are the longest name accepted. A longer one yields an empty request instead of
    // a shortened name, which could address a different channel or device.
    const std::string n31(31, 'a'), n32(32, 'a');
    EXPECT_FALSE(buildSubscribeRequest(1, 1, n31, n31).empty());
    EXPECT_TRUE(buildSubscribeRequest(1, 1, n32, "d").empty());
    EXPECT_TRUE(buildSubscribeRequest(1, 1, "c", n32).empty());
}

TEST(DanteWire, ReplyHeaderAndCounts) {
    ReplyHeader h;
    auto r = reply(5, 0x1000, 24);
    EXPECT_TRUE(parseReplyHeader(r.data(), 10, h) == false); // declared 24 > 10 received
    EXPECT_TRUE(parseReplyHeader(r.data(), r.size(), h));
    EXPECT_EQ(h.sequence, 5);
    put16(r, 12, 8);
    // 600 does not fit in one byte, so both bytes of the count must be read.
    put16(r, 14, 600);
    ChannelCounts c;
    ASSERT_TRUE(parseChannelCounts(r.data(), r.size(), c));
    EXPECT_EQ(c.tx, 8);
    EXPECT_EQ(c.rx, 600);
    // One byte short of the 24 that a counts reply needs.
    auto shortReply = reply(5, 0x1000, 23);
    EXPECT_FALSE(parseChannelCounts(shortReply.data(), shortReply.size(), c));
    auto otherOpcode = reply(5, 0x2000, 24);
    EXPECT_FALSE(parseChannelCounts(otherOpcode.data(), otherOpcode.size(), c));
    auto tooShortLength = reply(5, 0x1000, 24);
    // All 24 bytes are present, but a declared length of 9 is less than the header itself.
    put16(tooShortLength, 2, 9);
    EXPECT_FALSE(parseChannelCounts(tooShortLength.data(), tooShortLength.size(), c));
}

TEST(DanteWire, TxPageStopsAtGapAndZero) {
    struct Case {
        std::vector<uint16_t> numbers;
        std::size_t expected;
    };
    // Records are 8 bytes apart from offset 12 and must count up by one from whatever the first
    // number is: 5, 6, 7 gives three, 1, 2, 4 stops after two, and a 0 ends the list at once. The
    // page still counts as parsed.
    for (const Case& c : std::vector<Case>{{{1, 2, 4}, 2}, {{0, 1}, 0}, {{5, 6, 7}, 3}, {{}, 0}}) {
        auto r = reply(1, 0x2000, 12 + 8 * c.numbers.size());
        // Without records the formula gives 12 bytes, a payload of 2. A page needs at least 4, so
        // 14 is the smallest valid empty one.
        if (c.numbers.empty()) r = reply(1, 0x2000, 14);
        for (std::size_t i = 0; i < c.numbers.size(); ++i) put16(r, 12 + 8 * i, c.numbers[i]);
        std::vector<TxChannelRecord> records;
        EXPECT_TRUE(parseTxChannelPage(r.data(), r.size(), records));
        EXPECT_EQ(records.size(), c.expected);
    }
    auto tiny = reply(1, 0x2000, 13); // payload of 3 bytes
    std::vector<TxChannelRecord> records;
    EXPECT_FALSE(parseTxChannelPage(tiny.data(), tiny.size(), records));
    auto wrong = reply(1, 0x3000, 20);
    EXPECT_FALSE(parseTxChannelPage(wrong.data(), wrong.size(), records));
}

TEST(DanteWire, RxPageRangeAndTexts) {
    // A channel number of 0 or 1025 is out of range and ends the list, but the page itself is not
    // an error.
    for (uint16_t first : {uint16_t(0), uint16_t(1025)}) {
        auto r = reply(1, 0x3000, 32);
        put16(r, 12, first);
        std::vector<RxChannelRecord> records;
        EXPECT_TRUE(parseRxChannelPage(r.data(), r.size(), records));
        EXPECT_TRUE(records.empty());
    }
    // Two receive records of 20 bytes each after offset 12, at 12 and 32. Within a record the text
    // offsets stand at +6 (channel), +8 (device) and +10 (name), and the status at +14.
    auto r = reply(1, 0x3000, 52);
    put16(r, 12, 1);
    put16(r, 32, 2);
    put16(r, 12 + 6, addText(r, "ch-1"));
    put16(r, 12 + 8, addText(r, "tx-dev"));
    put16(r, 12 + 10, 9); // below the header: empty
    put16(r, 12 + 14, 9);
    put16(r, 32 + 10, addText(r, std::string(100, 'x'), false)); // runs to the end, cut at 64
    std::vector<RxChannelRecord> records;
    ASSERT_TRUE(parseRxChannelPage(r.data(), r.size(), records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].txChannel, "ch-1");
    EXPECT_EQ(records[0].txDevice, "tx-dev");
    EXPECT_EQ(records[0].name, "");
    EXPECT_EQ(records[0].status, 9);
    EXPECT_EQ(records[1].name, std::string(64, 'x'));
}

TEST(DanteWire, TextWithoutNulRunsToTheEnd) {
    auto r = reply(1, 0x2000, 12);
    const uint16_t at = addText(r, "abc", false);
    EXPECT_EQ(readTextAt(r.data(), r.size(), at), "abc");
    // An offset equal to the size is the first one outside the message and must give an empty text
    // without a read.
    EXPECT_EQ(readTextAt(r.data(), r.size(), static_cast<uint16_t>(r.size())), "");
}

TEST(DanteWire, StatusTexts) {
    EXPECT_STREQ(rixa_strerror(0), "ok");
    EXPECT_STREQ(rixa_strerror(-3), "timeout");
    EXPECT_STREQ(rixa_strerror(-7), "device rejected request");
    EXPECT_STREQ(rixa_strerror(-99), "internal error");
    // Codes without a text of their own, positive ones included, give "unknown" rather than a null
    // pointer.
    EXPECT_STREQ(rixa_strerror(-42), "unknown");
    EXPECT_STREQ(rixa_strerror(1), "unknown");
    EXPECT_STREQ(rixa::dante_category().name(), "dante");
    // The error category takes the same codes, so a status can be carried in a std::error_code
    // unchanged.
    EXPECT_EQ(std::error_code(-6, rixa::dante_category()).message(), "protocol error");
}
