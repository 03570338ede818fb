// The capped table every learned list uses: limits, the one warning, the counted drops.
#include "core/CappedMap.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using tvq::CapLimits;
using tvq::CappedMap;
using tvq::test::LogCapture;

namespace {

using Table = CappedMap<std::string, std::string>;

// One put that must be refused once the table already holds a=1 and b=2.
struct DropCase {
    // Used in failure messages and as the gtest name suffix, so it must be unique and hold only
    // letters and digits.
    const char* what;
    CapLimits limits;
    std::string key;
    std::string value;
};

} // namespace

class CappedMapDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(CappedMapDrops, AnEntryPastALimitIsDroppedCountedAndWarnedOnce) {
    const DropCase& c = GetParam();
    LogCapture log;
    Table table("Test names", c.limits, &log.logger());
    // These two entries cost 4 bytes, since keys and values both count. Under a limit of 5, c=3
    // would make 6 and is refused.
    ASSERT_TRUE(table.put("a", "1"));
    ASSERT_TRUE(table.put("b", "2"));
    EXPECT_FALSE(table.put(c.key, c.value)) << c.what;
    // The same refused put again: it counts as a second drop but must not log a second warning.
    EXPECT_FALSE(table.put(c.key, c.value)) << c.what;
    EXPECT_EQ(table.size(), 2u);
    // In the grownValue case the refused put targets this key: a=123 and b=2 would need 6 bytes
    // against a limit of 4, so the old value has to survive.
    EXPECT_EQ(*table.find("a"), "1");
    EXPECT_EQ(table.drops(), 2u);
    EXPECT_EQ(log.count("Test names limit reached", Poco::Message::PRIO_WARNING), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix check.
    EXPECT_EQ(table.notice().rfind("Test names limit reached: 2 dropped", 0), 0u) << table.notice();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CappedMapDrops,
    ::testing::Values(DropCase{"entries", CapLimits{2, CapLimits::kNone}, "c", "3"},
                      DropCase{"bytes", CapLimits{100, 5}, "c", "3"},
                      DropCase{"keyLength", CapLimits{100, CapLimits::kNone, 4}, "long-key", "3"},
                      DropCase{"valueLength", CapLimits{100, CapLimits::kNone, CapLimits::kNone, 4}, "c", "12345"},
                      DropCase{"grownValue", CapLimits{100, 4}, "a", "123"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.what); });

TEST(CappedMap, ReplacingWithinTheLimitsAndClearingStartsAFreshWarning) {
    LogCapture log;
    Table table("Test names", CapLimits{2, 10}, &log.logger());
    ASSERT_TRUE(table.put("a", "1"));
    ASSERT_TRUE(table.put("b", "2"));
    EXPECT_TRUE(table.put("a", "1234")) << "a replaced value within the bytes is kept";
    // a=1234 takes 5 bytes and b=2 takes 2; the replaced value no longer counts.
    EXPECT_EQ(table.bytes(), 7u);
    EXPECT_TRUE(table.notice().empty());
    EXPECT_FALSE(table.put("c", "3"));
    EXPECT_TRUE(table.erase("b"));
    EXPECT_TRUE(table.put("c", "3")) << "room made by an erase is used";
    table.clear();
    EXPECT_EQ(table.bytes(), 0u);
    ASSERT_TRUE(table.put("x", "1"));
    ASSERT_TRUE(table.put("y", "1"));
    // The table was emptied and filled again, so this refusal logs a new warning, while drops goes
    // on from 1 to 2.
    EXPECT_FALSE(table.put("z", "1"));
    EXPECT_EQ(log.count("Test names limit reached"), 2u) << "one warning per fill";
    EXPECT_EQ(table.drops(), 2u) << "the count survives a clear";
}

TEST(CappedMap, LeastRecentlyHeardMakesRoomWhenThatIsThePolicy) {
    LogCapture log;
    CappedMap<int, std::string> table("Test devices", CapLimits{3}, &log.logger(),
                                      CappedMap<int, std::string>::Overflow::EvictLeastRecent);
    ASSERT_TRUE(table.put(1, "one"));
    ASSERT_TRUE(table.put(2, "two"));
    ASSERT_TRUE(table.put(3, "three"));
    ASSERT_NE(table.touch(1), nullptr); // 2 is now the least recently heard
    // With this policy a put into a full table succeeds and the oldest entry goes; each eviction
    // counts as a drop.
    ASSERT_TRUE(table.put(4, "four"));
    EXPECT_EQ(table.find(2), nullptr);
    ASSERT_TRUE(table.put(3, "again")); // heard again: 1 is next
    // The order from oldest is now 1, 4, 3, because replacing a value refreshes its key just as
    // touch does. So 1 makes room for 5.
    ASSERT_TRUE(table.put(5, "five"));
    EXPECT_EQ(table.find(1), nullptr);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.drops(), 2u);
    // Removes 4 and 5, leaving 3 as the oldest entry with two free places, which 6 and 7 take
    // without an eviction.
    EXPECT_EQ(table.eraseIf([](int key, const std::string&) { return key > 3; }), 2u);
    ASSERT_TRUE(table.put(6, "six"));
    ASSERT_TRUE(table.put(7, "seven"));
    ASSERT_TRUE(table.put(8, "eight")); // 3 goes, the erased ones left no stale stamps behind
    EXPECT_EQ(table.find(3), nullptr);
    EXPECT_EQ(log.count("Test devices limit reached"), 1u);
    EXPECT_NE(table.notice().find("evicted"), std::string::npos);
}

TEST(CappedMap, AFloodStaysWithinTheLimits) {
    // The byte limit is reached first: entries cost 102 to 104 bytes, so about 630 fit into 65536,
    // well under 1000 entries.
    Table table("Test names", CapLimits{1000, 64 * 1024});
    for (int i = 0; i < 200000; ++i) table.put("k" + std::to_string(i), std::string(100, 'v'));
    EXPECT_LE(table.size(), 1000u);
    EXPECT_LE(table.bytes(), 64u * 1024u);
    // The keys are all different, so each put either adds an entry or counts as a drop, and the
    // two must add up to the number of puts.
    EXPECT_EQ(table.drops() + table.size(), 200000u);
}
