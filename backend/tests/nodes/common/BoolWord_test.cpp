/*
 * Runs one table of texts through four ways of reading a boolean, so that their differences stay
 * visible side by side. Each row gives a text and the answer expected from each function. Case and
 * surrounding white space do not matter, but inner blanks do: " on " is a word and "o n" is not.
 */
#include "nodes/common/BoolWord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tvq::nodes;

namespace {

struct Reading {
    std::string text;
    // Empty when the text is neither an on word nor an off word, as for "2" or "maybe".
    std::optional<bool> word; // parseBoolWord
    bool on;                  // isOnWord
    bool off;                 // isOffWord
    // Not the same as off: "" is off but not falsy, while "0.0" and "0e3" are falsy as numeric
    // zeros but not off. The whole text must be the number, so "00x" is neither.
    bool falsy;               // isFalsyText
};

} // namespace

TEST(BoolWord, EveryReadingOfOneValue) {
    const std::vector<Reading> table = {
        {"true", true, true, false, false},       {"TRUE", true, true, false, false},
        {" on ", true, true, false, false},       {"Yes", true, true, false, false},
        {"1", true, true, false, false},          {"false", false, false, true, true},
        {"Off", false, false, true, true},        {"no\n", false, false, true, true},
        {"0", false, false, true, true},          {"", std::nullopt, false, true, false},
        {" \t\r\n", std::nullopt, false, true, false}, {"2", std::nullopt, false, false, false},
        {"127", std::nullopt, false, false, false}, {"maybe", std::nullopt, false, false, false},
        {"o n", std::nullopt, false, false, false}, {"0.0", std::nullopt, false, false, true},
        {" -0 ", std::nullopt, false, false, true}, {"0e3", std::nullopt, false, false, true},
        {"0.5", std::nullopt, false, false, false}, {"nan", std::nullopt, false, false, false},
        {"0 0", std::nullopt, false, false, false}, {"00x", std::nullopt, false, false, false},
    };
    for (const auto& r : table) {
        EXPECT_EQ(parseBoolWord(r.text), r.word) << "'" << r.text << "'";
        EXPECT_EQ(isOnWord(r.text), r.on) << "'" << r.text << "'";
        EXPECT_EQ(isOffWord(r.text), r.off) << "'" << r.text << "'";
        EXPECT_EQ(isFalsyText(r.text), r.falsy) << "'" << r.text << "'";
    }
}
