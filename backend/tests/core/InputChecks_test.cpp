// The shared checks of request members: host texts, Dante names and numbers out of range.
#include "core/InputChecks.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(InputChecks, TextRules) {
    const std::string u202e = "\xE2\x80\xAE"; // right-to-left override
    const struct {
        std::string value;
        TextKind kind;
        std::string error;
    } cases[] = {
        {"192.168.1.20", TextKind::Host, ""},
        {"console-1.studio.example", TextKind::Host, ""},
        {"fe80::1%eth0", TextKind::Host, ""},
        {"", TextKind::Host, ""},
        {"bühne.local", TextKind::Host, ""},
        {std::string(253, 'a'), TextKind::Host, ""},
        {std::string(254, 'a'), TextKind::Host, "ip too long (at most 253 bytes)"},
        {std::string(1000000, 'a'), TextKind::Host, "ip too long (at most 253 bytes)"},
        {"a\tb", TextKind::Host, "ip must not hold control characters"},
        {std::string("a\0b", 3), TextKind::Host, "ip must not hold control characters"},
        {"a\x7F", TextKind::Host, "ip must not hold control characters"},
        {"a\xC2\x85", TextKind::Host, "ip must not hold control characters"}, // U+0085, a C1 control
        {"10.0.0.1" + u202e, TextKind::Host, "ip must not hold bidi control characters"},
        {"a\xE2\x80\x8F", TextKind::Host, "ip must not hold bidi control characters"}, // U+200F
        {"a\xE2\x81\xA6", TextKind::Host, "ip must not hold bidi control characters"}, // U+2066
        {"a\xD8\x9C", TextKind::Host, "ip must not hold bidi control characters"},     // U+061C
        {"a\xFF", TextKind::Host, "ip is not valid UTF-8"},
        {"a\xE2\x80", TextKind::Host, "ip is not valid UTF-8"},
        {"Stage-Box 1", TextKind::DanteName, ""},
        {std::string(31, 'n'), TextKind::DanteName, ""},
        {std::string(32, 'n'), TextKind::DanteName, "ip too long (at most 31 bytes)"},
        {"ch\r\n1", TextKind::DanteName, "ip must not hold control characters"},
        {"ch" + u202e, TextKind::DanteName, ""}, // bidi marks are refused in host texts only
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkText("ip", c.value, c.kind), c.error) << c.value.substr(0, 40);
}

TEST(InputChecks, MembersAreCheckedInOrderAndMissingOnesPass) {
    Poco::JSON::Parser parser;
    const auto body = parser.parse(R"({"a":"ok","b":"x\u0001","c":"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy","n":5})")
                          .extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(checkMembers(body, {{"a", TextKind::DanteName}, {"missing", TextKind::Host}}), "");
    EXPECT_EQ(checkMembers(body, {{"c", TextKind::DanteName}, {"b", TextKind::DanteName}}),
              "c too long (at most 31 bytes)");
    EXPECT_EQ(checkMembers(body, {{"b", TextKind::Host}, {"c", TextKind::DanteName}}),
              "b must not hold control characters");
    EXPECT_EQ(checkMembers(body, {{"n", TextKind::DanteName}}), "");
    EXPECT_EQ(checkMembers(nullptr, {{"a", TextKind::Host}}), "");
}

TEST(InputChecks, NumbersOutOfRangeNameTheirMember) {
    const struct {
        std::string json;
        std::string member;
    } cases[] = {
        {R"({"port":99999999999999999999})", "port"},
        {R"({"port":-9223372036854775809})", "port"},
        {R"({"port":18446744073709551616})", "port"}, // the JSON parser would read 0
        {R"({"port":18446744073709551615})", ""}, // fits an unsigned 64-bit integer
        {R"({"port":-9223372036854775808})", ""},
        {R"({"ip":"h","options":{"rate":1e400}})", "rate"},
        {R"({"x":1.5,"list":[1,2,99999999999999999999]})", "list"},
        {R"({"a":"99999999999999999999"})", ""}, // a text, not a number
        {R"({"tiny":1e-400,"neg":-1.5E+3})", ""},  // reads as 0 and -1500
        {"[99999999999999999999]", "number"},
        {"not json", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(memberWithNumberOutOfRange(c.json), c.member) << c.json;
    // Nesting far beyond any stack a recursive reader would have.
    std::string deep(1000000, '[');
    EXPECT_EQ(memberWithNumberOutOfRange(deep), "");
}

}  // namespace
}  // namespace tvq
