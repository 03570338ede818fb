/*
 * Draws 1000 identifiers and checks the version, the variant and the version digit at index 14 of
 * the text; a set catches repeats.
 */
#include "core/RandomUuid.h"

#include <gtest/gtest.h>

#include <set>

using namespace tvq;

TEST(RandomUuid, VersionFourWithTheStandardVariantAndNoRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const Poco::UUID id = randomUuid();
        EXPECT_EQ(id.version(), Poco::UUID::UUID_RANDOM);
        EXPECT_EQ(id.variant(), 2);  // RFC 4122
        const std::string text = id.toString();
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}
