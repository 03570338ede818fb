#include "nodes/common/BoolWord.h"

#include <gtest/gtest.h>

using tvq::nodes::parseBoolWord;

TEST(BoolWord, WordsBothWaysAndRefusals) {
    for (const char* on : {"true", "TRUE", " on ", "Yes", "1"}) EXPECT_EQ(parseBoolWord(on), true) << on;
    for (const char* off : {"false", "Off", "no\n", "0"}) EXPECT_EQ(parseBoolWord(off), false) << off;
    for (const char* bad : {"", "2", "maybe", "o n"}) EXPECT_FALSE(parseBoolWord(bad).has_value()) << bad;
}
