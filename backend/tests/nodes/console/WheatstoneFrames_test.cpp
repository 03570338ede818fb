/*
 * Pins the text protocol helpers without a socket. A cutter turns incoming bytes into lines, a
 * parser turns one line into input, field and value, and small builders and checks produce the
 * outgoing frames. The cutter alone keeps state between calls, so the order of its feeds matters.
 */
#include "nodes/console/WheatstoneFrames.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;

TEST(WheatstoneFrames, ReportsAreReadOnlyFromWellFormedLines) {
    struct Case {
        std::string line;
        bool report;
        std::string input, field, value;
    };
    const std::vector<Case> cases = {
        {"<INPUT:3|ON:1>", true, "3", "on", "1"},
        {"<INPUT_EVENT:12|Fader:-10.5>", true, "12", "fader", "-10.5"},
        {"<INPUT:03|FADER:>", true, "03", "fader", ""},
        {"<INPUT:1|ON:1><INPUT:2|ON:0>", true, "1", "on", "1><INPUT:2|ON:0"},
        {"<input:3|ON:1>", false, "", "", ""},
        {" <INPUT:3|ON:1>", false, "", "", ""},
        {"<INPUT:3a|ON:1>", false, "", "", ""},
        {"<INPUT:|ON:1>", false, "", "", ""},
        {"<INPUT:3|MUTE:1>", false, "", "", ""},
        {"<INPUT:3|ON>", false, "", "", ""},
        {"<INPUT3|ON:1>", false, "", "", ""},
        {"<>", false, "", "", ""},
        {"hello", false, "", "", ""},
    };
    for (const auto& c : cases) {
        const auto report = parseWheatstoneLine(c.line);
        ASSERT_EQ(report.has_value(), c.report) << c.line;
        if (!report) continue;
        EXPECT_EQ(report->input, c.input);
        EXPECT_EQ(report->field, c.field);
        EXPECT_EQ(report->value, c.value);
    }
}

TEST(WheatstoneFrames, LinesAreCutTrimmedAndBounded) {
    WheatstoneLineCutter cutter;
    // The first '\n' ends "<A>\r \r", which loses its trailing blanks. The empty line is dropped,
    // and "  <B>" waits with its leading spaces intact.
    const char first[] = "<A>\r \r\n\n  <B>";
    EXPECT_EQ(cutter.feed(first, sizeof first - 1), std::vector<std::string>{"<A>"});
    EXPECT_EQ(cutter.feed("\n", 1), std::vector<std::string>{"  <B>"});
    const std::string partial(WheatstoneLineCutter::kMaxPartial, 'x');
    EXPECT_TRUE(cutter.feed(partial.data(), partial.size()).empty());
    EXPECT_EQ(cutter.feed("\n", 1), std::vector<std::string>{partial}); // 65536 bytes stay
    EXPECT_TRUE(cutter.feed(partial.data(), partial.size()).empty());
    EXPECT_TRUE(cutter.feed("y", 1).empty()); // one more: dropped
    // Getting a bare "tail" proves the overlong partial was discarded, since the feeds above
    // return an empty list either way.
    EXPECT_EQ(cutter.feed("tail\n", 5), std::vector<std::string>{"tail"});
}

TEST(WheatstoneFrames, OnWordsAndFaderValues) {
    // The off words switch off; every other value switches on.
    const std::vector<std::pair<std::string, char>> words = {
        {"", '0'},   {" ", '0'},   {"0", '0'},    {"false", '0'}, {"False", '0'}, {"FALSE", '0'},
        {" off ", '0'}, {"No", '0'}, {"1", '1'},  {"true", '1'},  {"ON", '1'},    {"yes", '1'},
        {"maybe", '1'}, {"2", '1'}, {"127", '1'}, {"0.0", '1'},
    };
    for (const auto& [word, flag] : words) EXPECT_EQ(wheatstoneOnFlag(word), flag) << word;

    EXPECT_EQ(wheatstoneFaderRefusal("-10.5"), "");
    EXPECT_EQ(wheatstoneFaderRefusal(""), "");
    EXPECT_EQ(wheatstoneFaderRefusal("1\t2"), "control character 0x09 at position 1");
    // Control characters are looked for first: 0x7F at position 3 wins over the '<' at position 1.
    // An empty result means accepted.
    EXPECT_EQ(wheatstoneFaderRefusal("a<|\x7f"), "control character 0x7F at position 3");
    EXPECT_EQ(wheatstoneFaderRefusal("a<|"), "frame character '<' at position 1");
    EXPECT_EQ(wheatstoneFaderFrame("3", ""), "<INPUT:3|FADER:>\n");
    EXPECT_EQ(wheatstoneOnFrame("3", '1'), "<INPUT:3|ON:1>\n");
    // The input number is kept as text, so "03" stays "03", while the field goes out in upper
    // case.
    EXPECT_EQ(wheatstoneSubscribeFrame("03", "fader"), "<INPUTSUBSCRIBE:03|FADER:1>\n");
}
