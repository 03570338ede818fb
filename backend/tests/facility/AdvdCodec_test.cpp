/*
 * Checks the advd reader against datagrams built item by item, and the query writer against
 * literal bytes. The reading cases go through read, which hands a byte vector to readAdvd and gets
 * an empty optional when the datagram is refused. They separate faults that reject the whole
 * datagram from those that only drop a source, blank a field or end the source list.
 */
#include "facility/AdvdCodec.h"

#include "AdvdBuilder.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using namespace test;

constexpr uint32_t kIp = 0xC0A80114; // 192.168.1.20

std::optional<AdvdAdvertisement> read(const Bytes& d) { return readAdvd(d.data(), d.size()); }

TEST(AdvdCodec, ReadsDeviceAndSources) {
    const Bytes d = datagram({u8("ADVT", 1), term(kIp, 7, "Studio 1  "),
                              source("S001", 7, 0xEFC00105, 4, "Mic 1"), source("S999", 8, 0xEFC00106, 2, "Mic 2")});
    const auto ad = read(d);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->type, 1);
    EXPECT_EQ(ad->address, kIp);
    EXPECT_EQ(ad->hwid, 0x1234);
    EXPECT_EQ(ad->version, 7u);
    EXPECT_EQ(ad->numSources, 2u);
    EXPECT_EQ(ad->name, "Studio 1");
    ASSERT_EQ(ad->sources.size(), 2u);
    EXPECT_EQ(ad->sources[0].psid, 7u);
    EXPECT_EQ(ad->sources[0].streamIp, "239.192.1.5");
    EXPECT_EQ(ad->sources[0].channel, 261);
    EXPECT_EQ(ad->sources[0].channels, 8);
    EXPECT_EQ(ad->sources[0].name, "Mic 1");
    EXPECT_EQ(ad->sources[0].sxxx, "S001");
    EXPECT_EQ(ad->sources[1].channels, 2);
    EXPECT_EQ(ad->sources[1].sxxx, "S999");
    EXPECT_EQ(addressText(kIp), "192.168.1.20");
}

TEST(AdvdCodec, IgnoresForeignOrIncompleteDatagrams) {
    const Bytes good = datagram({u8("ADVT", 1), term(kIp, 1, "x")});
    EXPECT_TRUE(read(good));
    // Header and item count take 22 bytes, so 21 cut the count in half.
    EXPECT_FALSE(read(Bytes(good.begin(), good.begin() + 21)));
    EXPECT_FALSE(read(datagram({u8("ADVT", 1), term(kIp, 1, "x")}, 3)));
    EXPECT_FALSE(read(datagram({})));
    EXPECT_FALSE(read(datagram({u8("ADVT", 3), term(kIp, 1, "x")})));
    EXPECT_FALSE(read(datagram({u16("ADVT", 1), term(kIp, 1, "x")})));
    EXPECT_FALSE(read(datagram({u8("ADVT", 1)})));
    // A TERM without INIP is refused just like one whose INIP is 0.
    EXPECT_FALSE(read(datagram({u8("ADVT", 1), container("TERM", {u16("HWID", 1)})})));
    EXPECT_FALSE(read(datagram({u8("ADVT", 1), term(0, 1, "x")})));
    // A malformed item hides everything behind it.
    EXPECT_FALSE(read(datagram({item("XXXX", 0, {}), u8("ADVT", 1), term(kIp, 1, "x")})));
    EXPECT_FALSE(read(datagram({item("XXXX", 11, {}), u8("ADVT", 1), term(kIp, 1, "x")})));
    Bytes truncated = datagram({u8("ADVT", 1), term(kIp, 1, "x")});
    // The lost byte belongs to the name inside TERM, so the lengths now reach past the end of the
    // data.
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(read(truncated));
}

TEST(AdvdCodec, SourceRules) {
    // The first three sources go because their tags are not S plus three digits. S002, S003 and
    // S004 stay, and the item of type 0 hides S005, which leaves three although NUMS says 2.
    const auto ad = read(datagram({u8("ADVT", 1), term(kIp, 1, ""), source("S01A", 1, 1, 2, "a"),
                                   source("s001", 2, 1, 2, "b"), source("SRC1", 3, 1, 2, "c"),
                                   source("S002", 7, 1, 2, "\x01\x7F"),
                                   source("S003", 9, 1, 2, std::string("AB\0CD", 5)),
                                   container("S004", {u32("PSID", 5)}), item("BAD!", 0, {}),
                                   source("S005", 1, 1, 2, "after")}));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->name, "");
    ASSERT_EQ(ad->sources.size(), 3u);
    // Control characters leave no name, so the PSID supplies one.
    EXPECT_EQ(ad->sources[0].name, "src 7");
    EXPECT_EQ(ad->sources[1].name, "AB");
    EXPECT_EQ(ad->sources[2].streamIp, "");
    EXPECT_EQ(ad->sources[2].channel, 0);
    EXPECT_EQ(ad->sources[2].channels, 2);
    // A short advertisement reads no sources.
    const auto shortAd = read(datagram({u8("ADVT", 2), term(kIp, 1, "x"), source("S001", 1, 1, 2, "a")}));
    ASSERT_TRUE(shortAd);
    EXPECT_TRUE(shortAd->sources.empty());
}

TEST(AdvdCodec, ReadQueryBytes) {
    // 4097 is 0x1001, found big-endian in bytes 4 to 7.
    const auto q = advdReadQuery(4097);
    const Bytes expected = {0x03, 0x00, 0x02, 0x07, 0x00, 0x00, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                            'R', 'E', 'A', 'D', 0x00, 0x01, 'A', 'D', 'V', 'D', 0x07, 0x01};
    EXPECT_EQ(Bytes(q.begin(), q.end()), expected);
}

}  // namespace
}  // namespace tvq
