/*
 * Runs tables of inputs through template rendering, XML escaping and host/port splitting. A lookup
 * callback built from a map feeds renderTemplate, which returns the text and fills a report. A
 * missing variable renders as nothing and is reported by name, while a placeholder with an
 * unsupported filter stays in the text and is reported whole. Text such as ${foo} or an unclosed
 * ${value passes through unreported.
 */
#include "automation/SourceAddress.h"
#include "automation/TemplateRender.h"

#include <gtest/gtest.h>

#include <map>

using namespace tvq;

namespace {
TemplateLookup lookupIn(std::map<std::string, std::string> values) {
    // The map is captured by value, so the callback stays valid after the argument is gone. A miss
    // returns false and leaves out untouched.
    return [values](const std::string& name, std::string& out) {
        auto it = values.find(name);
        if (it == values.end()) return false;
        out = it->second;
        return true;
    };
}
} // namespace

TEST(TemplateRender, RendersPlaceholdersAndReportsProblems) {
    struct Case {
        const char* tmpl;
        const char* expected;
        std::vector<std::string> missing;
        std::vector<std::string> bad;
    } cases[] = {
        {"${value}", "42", {}, {}},
        {"L=${var00003|xml};", "L=a&lt;b;", {}, {}},
        {"L=${var00003}", "L=a<b", {}, {}},
        {"[${var00099}]", "[]", {"var00099"}, {}},
        {"${var00003|upper}!", "${var00003|upper}!", {}, {"${var00003|upper}"}},
        {"${foo} and ${value", "${foo} and ${value", {}, {}},
        {"$", "$", {}, {}},
        {"", "", {}, {}},
        {"a${value}${value}b", "a4242b", {}, {}},
    };
    for (const auto& c : cases) {
        RenderReport report;
        EXPECT_EQ(renderTemplate(c.tmpl, lookupIn({{"value", "42"}, {"var00003", "a<b"}}), &report), c.expected)
            << c.tmpl;
        EXPECT_EQ(report.missingVariables, c.missing) << c.tmpl;
        EXPECT_EQ(report.badPlaceholders, c.bad) << c.tmpl;
    }
}

TEST(TemplateRender, XmlEscapeDropsControlBytesButKeepsWhitespaceAndUtf8) {
    EXPECT_EQ(xmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    // The literal is split before the e because a hex escape swallows every hex digit after it.
    EXPECT_EQ(xmlEscape(std::string("a\tb\nc\rd\x0b\x0c\x01" "e")), "a\tb\nc\rde");
    EXPECT_EQ(xmlEscape("Grüße \x7f"), "Grüße \x7f");
}

TEST(SourceAddress, SplitsHostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"10.0.0.7:8000", "10.0.0.7", 8000}, {"10.0.0.7", "10.0.0.7", 0},
        {"10.0.0.7:99999", "10.0.0.7:99999", 0}, {"10.0.0.7:abc", "10.0.0.7:abc", 0},
        {"10.0.0.7:8,000", "10.0.0.7", 8000}, {"10.0.0.7:", "10.0.0.7:", 0},
        {"10.0.0.7:-1", "10.0.0.7:-1", 0}, {"fe80::1", "fe80::1", 0}, {"", "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        // Starts at 1 so that a result of 0 proves the port was written. Text without a usable
        // port stays whole as the host: 99999 does not fit 16 bits, and fe80::1 is not cut at its
        // last colon.
        uint16_t port = 1;
        EXPECT_TRUE(splitHostPort(c.text, host, port));
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}
