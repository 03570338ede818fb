#include "nodes/video/BrightSignText.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;

TEST(BrightSignText, FormEncoding) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a+b%26c"},
        {"\xC3", "%C3"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"x=y+z/?!*'()", "x%3Dy%2Bz%2F%3F%21%2A%27%28%29"},
        {std::string("\0\r\n", 3), "%00%0D%0A"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(formUrlEncode(text), encoded) << text;
}

TEST(BrightSignText, Unescaping) {
    EXPECT_EQ(xmlUnescape("&lt;b&gt; &quot;x&quot; &apos;y&apos; a&amp;b"), "<b> \"x\" 'y' a&b");
    EXPECT_EQ(xmlUnescape("&amp;lt;"), "&lt;"); // an escaped entity stays an entity
    EXPECT_EQ(xmlUnescape("&#38; &unknown;"), "&#38; &unknown;");
    std::string text = "aaa";
    replaceAll(text, "a", "aa"); // scans on behind the inserted text
    EXPECT_EQ(text, "aaaaaa");
}

TEST(BrightSignText, UserVariableScan) {
    struct Case {
        const char* xml;
        std::map<std::string, std::string> vars;
    };
    const Case cases[] = {
        {"<BrightSignVarList><BrightSignVar name=\"a\"/><BrightSignVar name=\"b\">x &amp;amp; y</BrightSignVar>"
         "</BrightSignVarList>",
         {{"a", ""}, {"b", "x &amp; y"}}},
        // the name attribute after the start tag's ">" is not the element's
        {"<BrightSignVar >name=\"late\"</BrightSignVar><BrightSignVar name=\"ok\">1</BrightSignVar>", {{"ok", "1"}}},
        // a later element of the same name wins; an empty name is not stored
        {"<BrightSignVar name=\"a\">1</BrightSignVar><BrightSignVar name=\"a\">2</BrightSignVar>"
         "<BrightSignVar name=\"\">3</BrightSignVar>",
         {{"a", "2"}}},
        // no closing tag: empty value
        {"<BrightSignVar name=\"a\">open", {{"a", ""}}},
        // the value runs to the next closing tag, whatever lies between
        {"<BrightSignVar name=\"a\">open<BrightSignVar name=\"b\">2</BrightSignVar>", {{"a", "open<BrightSignVar name=\"b\">2"}}},
        {"<BrightSignVar name=\"a&lt;\" other=\"q\">v</BrightSignVar>", {{"a<", "v"}}},
        {"<BrightSignVar name=\"unterminated>", {}},
        {"<BrightSignVar name=\"x\"", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseUserVars(c.xml), c.vars) << c.xml;
}

TEST(BrightSignText, PrefixStripping) {
    EXPECT_EQ(stripBrightSignPrefix("/BrightSign-Player/x"), "/x");
    EXPECT_EQ(stripBrightSignPrefix("/BrightSign/x"), "/x");
    EXPECT_EQ(stripBrightSignPrefix("/BrightSignX"), "X");
    EXPECT_EQ(stripBrightSignPrefix("/BrightSign"), "");
    EXPECT_EQ(stripBrightSignPrefix("/Other/x"), "");
}
