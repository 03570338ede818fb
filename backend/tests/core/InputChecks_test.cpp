// The shared checks of request members and imported entries: texts, ports, switches and
// numbers out of range.
#include "core/InputChecks.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(InputChecks, EachKindHasItsBound) {
    const std::string rle = "\xE2\x80\xAE";
    const struct {
        std::string value;
        TextKind kind;
        std::string problem;
    } cases[] = {
        {std::string(256, 'n'), TextKind::Name, ""},
        {std::string(257, 'n'), TextKind::Name, "too long (at most 256 bytes)"},
        {"Desk" + rle, TextKind::Name, "must not hold bidi control characters"},
        {std::string("a\0", 2), TextKind::Name, "must not hold control characters"},
        {std::string(4096, 't'), TextKind::Text, ""},
        {std::string(4097, 't'), TextKind::Text, "too long (at most 4096 bytes)"},
        {"line\nbreak", TextKind::Text, "must not hold control characters"},
        {std::string(1024, '*'), TextKind::Cron, ""},
        {std::string(1025, '*'), TextKind::Cron, "too long (at most 1024 bytes)"},
        {"0\t6\n*\r\n*\v*\f", TextKind::Cron, ""}, // the scheduler splits at these as at blanks
        {std::string("* * * * *\0", 10), TextKind::Cron, "must not hold control characters"},
        {"* * * * *\x1B", TextKind::Cron, "must not hold control characters"},
        {"* * * * *\xC2\x85", TextKind::Cron, "must not hold control characters"}, // U+0085 splits nothing
        {"* * * * 1-5" + rle, TextKind::Cron, "must not hold bidi control characters"},
        {"Desk\t1", TextKind::Name, "must not hold control characters"}, // only a cron takes them
        {std::string(8192, 'p'), TextKind::Path, ""},
        {std::string(8193, 'p'), TextKind::Path, "too long (at most 8192 bytes)"},
        {"/a\r\nHost: x", TextKind::Path, "must not hold control characters"},
        {std::string(4194304, 'v'), TextKind::Value, ""},
        {std::string(4194305, 'v'), TextKind::Value, "too long (at most 4194304 bytes)"},
        {"line 1\r\nline 2" + rle, TextKind::Value, ""}, // values carry any text
        {"65535", TextKind::Port, ""},
        {"0", TextKind::Port, ""},
        {"65536", TextKind::Port, "must be between 0 and 65535"},
        {"99999999999999999999999", TextKind::Port, "must be between 0 and 65535"},
        {"1.5", TextKind::Port, "must be a whole number"},
        {"", TextKind::Port, "must be a whole number"},
        {"-1", TextKind::Port, "must be a whole number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textProblem(c.value, c.kind), c.problem) << c.value.substr(0, 40);
}

// A switch text passes when the JSON library's conversion, which the routes read it with, gives
// the flag the text means; it is refused when the library would misread it or it means nothing.
TEST(InputChecks, SwitchTextsPassWhenTheLibraryReadsThemAsMeant) {
    const std::string refused = "must be true, false, yes, on, 1, 0 or empty";
    const struct {
        std::string text;
        bool passes;
    } cases[] = {
        {"true", true},   {"True", true},   {"TRUE", true},   {"false", true}, {"False", true}, {"FALSE", true},
        {"yes", true},    {"Yes", true},    {"on", true},     {"ON", true},    {"1", true},     {"0", true},
        {"", true},       // off
        {"2", true},      {"-1", true},     {" 1", true},     // whole numbers: 0 is off, any other is on
        {"off", false},   {"OFF", false},   {"no", false},    {"No", false},   // read as on
        {"00", false},    {"+0", false},    {" 0", false},    // read as on, mean off
        {"maybe", false}, {"flase", false}, {"y", false},     {"n", false},    {"t", false},    {"f", false},
        {"0.0", false},   {"1.5", false},   {"true ", false}, {" true", false}, {"0x1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textProblem(c.text, TextKind::Switch), c.passes ? "" : refused) << '"' << c.text << '"';
        EXPECT_EQ(checkText("enabled", c.text, TextKind::Switch), c.passes ? "" : "enabled " + refused) << c.text;
    }
}

// The lists the table gives walkers are the texts the check passes, each read as what it means.
TEST(InputChecks, ListedSwitchTextsAndModesPass) {
    for (const char* text : kSwitchTextsOn) EXPECT_EQ(textProblem(text, TextKind::Switch), "") << text;
    for (const char* text : kSwitchTextsOff) EXPECT_EQ(textProblem(text, TextKind::Switch), "") << text;
    for (const char* mode : kRuleModes) EXPECT_EQ(textProblem(mode, TextKind::RuleMode), "") << mode;
}

// Only a data point's source and a subscription's receiver are never stored empty.
TEST(InputChecks, EmptyIsRefusedOnlyWhereNoStoredRecordHoldsIt) {
    std::vector<std::string> refused;
    for (const RecordRules& record : kExportedRecords)
        for (const TextRule& rule : record.members)
            if (emptyRefused(record.members, rule.key)) refused.push_back(std::string(record.section) + "." + rule.key);
    EXPECT_EQ(refused, (std::vector<std::string>{"rules.protocol", "rules.ip", "rules.path", "variables.protocol",
                                                 "variables.ip", "variables.path", "routingGroups.subs.rxDevice",
                                                 "routingGroups.subs.rxChannel"}));
    EXPECT_FALSE(emptyRefused(kTaskRules, "unknown"));
}

// An entry may leave a member out only where a stored record may lack it: a task's name, cron and
// target and a group's name are held by every stored record (made with them, though a change may
// empty them), and whatever is refused empty is refused absent too.
TEST(InputChecks, AbsentIsRefusedWhereEveryStoredRecordHoldsTheMember) {
    std::vector<std::string> refused;
    for (const RecordRules& record : kExportedRecords)
        for (const TextRule& rule : record.members)
            if (absentRefused(record.members, rule.key)) refused.push_back(std::string(record.section) + "." + rule.key);
    EXPECT_EQ(refused, (std::vector<std::string>{"rules.protocol", "rules.ip", "rules.path", "variables.protocol",
                                                 "variables.ip", "variables.path", "scheduledTasks.name",
                                                 "scheduledTasks.cron", "scheduledTasks.targetId",
                                                 "routingGroups.name", "routingGroups.subs.rxDevice",
                                                 "routingGroups.subs.rxChannel"}));
    EXPECT_FALSE(absentRefused(kTaskRules, "unknown"));
}

TEST(InputChecks, OnlyARuleWithoutASourceNeedsAName) {
    const struct {
        const char* protocol;
        const char* ip;
        const char* path;
        bool needsName;
    } cases[] = {
        {"manual", "", "/rule/4f0e", true}, // as the store routes make a rule without a source
        {"manual", "", "/rule/", true},
        {"udp", "127.0.0.1", "/fader", false},
        {"manual", "127.0.0.1", "/rule/4f0e", false}, // a "manual" source of its own
        {"Manual", "", "/rule/4f0e", false},
        {"manual", "", "/rules", false},
        {"node", "", "/rule/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ruleNeedsName(c.protocol, c.ip, c.path), c.needsName) << c.protocol << " " << c.ip << " " << c.path;
}

TEST(InputChecks, PortsAndSwitchesKeepTheirJsonTypes) {
    Poco::JSON::Parser parser;
    const auto body = parser
                          .parse(R"({"p":8080,"half":1.5,"big":70000,"neg":-1,"text":"80","flag":true,"word":"yes",)"
                                 R"("one":1,"none":null,"huge":18446744073709551615,"t":"true","f":"false",)"
                                 R"("z":"0","o":"1","TRUE":"TRUE","blank":"","off":"off","list":[true],"obj":{"on":true}})")
                          .extract<Poco::JSON::Object::Ptr>();
    const struct {
        TextRule rule;
        std::string problem;
    } cases[] = {
        {{"p", TextKind::Port}, ""},
        {{"text", TextKind::Port}, ""},
        {{"none", TextKind::Port}, ""},
        {{"missing", TextKind::Port}, ""},
        {{"half", TextKind::Port}, "must be a whole number"},
        {{"flag", TextKind::Port}, "must be a whole number"},
        {{"big", TextKind::Port}, "must be between 0 and 65535"},
        {{"neg", TextKind::Port}, "must be between 0 and 65535"},
        {{"huge", TextKind::Port}, "must be between 0 and 65535"},
        {{"flag", TextKind::Switch}, ""},
        {{"none", TextKind::Switch}, ""},
        {{"one", TextKind::Switch}, ""},  // numbers convert: 0 is off, any other is on
        {{"half", TextKind::Switch}, ""},
        {{"neg", TextKind::Switch}, ""},
        {{"huge", TextKind::Switch}, ""},
        {{"t", TextKind::Switch}, ""},
        {{"f", TextKind::Switch}, ""},
        {{"z", TextKind::Switch}, ""},
        {{"o", TextKind::Switch}, ""},
        {{"word", TextKind::Switch}, ""},  // "yes"
        {{"TRUE", TextKind::Switch}, ""},
        {{"blank", TextKind::Switch}, ""}, // off
        {{"text", TextKind::Switch}, ""},  // "80": a whole number, on
        {{"off", TextKind::Switch}, "must be true, false, yes, on, 1, 0 or empty"},
        {{"list", TextKind::Switch}, "must be true, false, yes, on, 1, 0 or empty"},
        {{"obj", TextKind::Switch}, "must be true, false, yes, on, 1, 0 or empty"},
        {{"p", TextKind::Name}, ""}, // a number is checked in its text form
    };
    for (const auto& c : cases) EXPECT_EQ(memberProblem(*body, c.rule), c.problem) << c.rule.key;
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
