/*
 * Tests the parser for the placeholders ${name} and ${name|xml} at three levels: one placeholder
 * at a given position, a scan over a whole template, and the set of variable names a template
 * uses. The first two tests run parsePlaceholder over tables of inputs; the others check that the
 * scan and the collector keep to the same spelling.
 */
#include "core/TemplatePlaceholder.h"

#include <gtest/gtest.h>

using namespace tvq;

TEST(TemplatePlaceholder, RecognisedPlaceholders) {
    struct Case {
        std::string text;
        std::size_t pos;
        uint64_t start, end;
        std::string name;
        bool xml;
    };
    // Positions are offsets with an exclusive end: in the first row the dollar sign is at 7 and
    // ${value} is 8 long, so the end is 15.
    const Case cases[] = {
        {"Total: ${value} units", 7, 7, 15, "value", false},
        {"${ value | xml }", 0, 0, 16, "value", true},
        {"${var00003|xml}", 0, 0, 15, "var00003", true},
        {"${\tvar1\t}", 0, 0, 9, "var1", false},
        {"$${value}", 1, 1, 9, "value", false},
    };
    for (const auto& c : cases) {
        TemplatePlaceholder ph;
        // Starts out true, so the check below proves that a successful parse clears it.
        bool filterError = true;
        ASSERT_TRUE(parsePlaceholder(c.text, c.pos, ph, &filterError)) << c.text;
        EXPECT_FALSE(filterError) << c.text;
        EXPECT_EQ(ph.start, c.start) << c.text;
        EXPECT_EQ(ph.end, c.end) << c.text;
        EXPECT_EQ(ph.name, c.name) << c.text;
        EXPECT_EQ(ph.xml, c.xml) << c.text;
    }
}

TEST(TemplatePlaceholder, RejectedPlaceholdersAndFilterFlag) {
    struct Case {
        std::string text;
        bool filterError;
    };
    // The flag is raised for a known name with a bad filter; ${foo|bar} already fails on its name
    // and leaves it false.
    const Case cases[] = {
        {"${value|XML}", true}, {"${value|}", true},   {"${foo|bar}", false}, {"${var}", false},
        {"${var1a}", false},    {"${var 1}", false},   {"${Value}", false},   {"${VAR1}", false},
        {"${value", false},     {"${", false},         {"$", false},          {"x${value}", false},
        {"", false},            {"${${value}}", false},
    };
    for (const auto& c : cases) {
        TemplatePlaceholder ph;
        // Starts as the opposite of the expected flag, so a parser that leaves it untouched fails.
        bool filterError = !c.filterError;
        EXPECT_FALSE(parsePlaceholder(c.text, 0, ph, &filterError)) << c.text;
        EXPECT_EQ(filterError, c.filterError) << c.text;
        EXPECT_FALSE(parsePlaceholder(c.text, 0, ph)) << c.text;  // flag is optional
    }
}

TEST(TemplatePlaceholder, ParseTemplateSkipsFailedOpenings) {
    // The opening at 0 fails, yet the scan goes on inside it and finds ${value} from 2 to 10.
    auto list = parseTemplate("${${value}}");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].start, 2u);
    EXPECT_EQ(list[0].end, 10u);

    list = parseTemplate("<a>${value|xml}</a> ${var2} ${bad} ${var00003");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "value");
    EXPECT_TRUE(list[0].xml);
    EXPECT_EQ(list[1].name, "var2");
    EXPECT_EQ(list[1].start, 20u);

    EXPECT_TRUE(parseTemplate("").empty());
    EXPECT_TRUE(parseTemplate("$").empty());
    EXPECT_TRUE(parseTemplate("${").empty());
}

TEST(TemplatePlaceholder, CollectVariables) {
    // Names are kept as spelled, and value does not count as a variable.
    EXPECT_EQ(collectTemplateVariables("${var00003} and ${var00003|xml}"), std::set<std::string>{"var00003"});
    EXPECT_TRUE(collectTemplateVariables("${value}").empty());
    EXPECT_EQ(collectTemplateVariables("${var3}${var00003}${value}"), (std::set<std::string>{"var00003", "var3"}));
}
