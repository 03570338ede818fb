// The record tables that REST routes and the configuration import share: inline scripts,
// rule modes, code, passwords and options have the bounds and rules of what a configuration
// file takes back; a list where a text belongs is named as such; and a JSON text that is no
// UTF-8 is told apart from one that is no JSON.
#include "core/InputChecks.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

namespace tvq {
namespace {

Poco::JSON::Object::Ptr parsed(const std::string& json) {
    Poco::JSON::Parser parser;
    return parser.parse(json).extract<Poco::JSON::Object::Ptr>();
}

const std::string kFourMiB(4194304, 'c');

TEST(InputChecksRecords, InlineScriptDestinationsAreCode) {
    const std::string code = "local x = tonumber(value)\n\tif x > 1 then\r\n\t\ttvq.log('big')\n\tend";
    const struct {
        std::string destination;
        std::string refusal;
    } cases[] = {
        {"lua:" + code, ""},
        {"js:" + code, ""},
        {"lua:", ""},
        {"lua:" + kFourMiB.substr(4), ""},
        {"js:" + kFourMiB.substr(3), ""},
        {"lua:" + kFourMiB.substr(3), "destination too long (at most 4194304 bytes)"},
        {"js:" + kFourMiB, "destination too long (at most 4194304 bytes)"},
        // Only "lua" and "js" in exactly these letters run as code; anything else is an address.
        {"Lua:" + code, "destination must not hold control characters"},
        {"node://a/fader\n1", "destination must not hold control characters"},
        {"node://a/" + std::string(8183, 'p'), ""},
        {"node://a/" + std::string(8184, 'p'), "destination too long (at most 8192 bytes)"},
        {"lua" + std::string(9000, 'x'), "destination too long (at most 8192 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkText("destination", c.destination, TextKind::Destination), c.refusal)
            << c.destination.substr(0, 40);
        Poco::JSON::Object body;
        body.set("destination", c.destination);
        const std::string problem = memberProblem(body, {"destination", TextKind::Destination});
        EXPECT_EQ(memberRefusal("destination", TextKind::Destination, problem), c.refusal);
    }
}

TEST(InputChecksRecords, RuleModesAreTheFiveAConfigurationFileTakes) {
    for (const char* mode : {"1:1", "string", "lua", "js", "ai", ""})
        EXPECT_EQ(checkText("mode", mode, TextKind::RuleMode), "") << mode;
    for (const std::string mode : {"Lua", "JS", "passthrough", "1:1 ", "lua\n"})
        EXPECT_EQ(checkText("mode", mode, TextKind::RuleMode),
                  "unknown mode \"" + mode + "\" (expected 1:1, string, lua, js or ai)");
    EXPECT_EQ(checkMembers(parsed(R"({"name":"r","mode":"Lua"})"), kDataPointRules),
              "unknown mode \"Lua\" (expected 1:1, string, lua, js or ai)");
}

TEST(InputChecksRecords, CodePasswordsAndOptionsHaveTheStoredTextBound) {
    const std::string over = kFourMiB + "c";
    const struct {
        std::string key;
        std::string value;
        TextRules rules;
        std::string refusal;
    } cases[] = {
        {"code", kFourMiB, kDataPointRules, ""},
        {"code", over, kDataPointRules, "code too long (at most 4194304 bytes)"},
        {"code", std::string("return 'a\0b'", 12), kDataPointRules, ""}, // the Lua compiler judges it
        {"code", kFourMiB, kScriptRuleRules, ""},
        {"code", over, kScriptRuleRules, "code too long (at most 4194304 bytes)"},
        {"code", "local t = {\n\t1,\r\n}", kScriptRuleRules, ""},
        {"password", kFourMiB, kNodeRules, ""},
        {"password", over, kNodeRules, "password too long (at most 4194304 bytes)"},
        {"password", "p\tw\n\x01", kNodeRules, ""},
        {"options", kFourMiB, kNodeRules, ""},
        {"options", over, kNodeRules, "options too long (at most 4194304 bytes)"},
    };
    for (const auto& c : cases) {
        Poco::JSON::Object::Ptr body = new Poco::JSON::Object;
        body->set(c.key, c.value);
        EXPECT_EQ(checkMembers(body, c.rules), c.refusal) << c.key << " " << c.value.size();
    }
    // Options given as an object count in the compact text they are stored as.
    Poco::JSON::Object::Ptr options = new Poco::JSON::Object;
    options->set("path", std::string(4194304 - 11, 'p')); // {"path":"..."} is 11 bytes more
    Poco::JSON::Object::Ptr body = new Poco::JSON::Object;
    body->set("options", options);
    EXPECT_EQ(checkMembers(body, kNodeRules), "");
    options->set("path", std::string(4194304 - 10, 'p'));
    EXPECT_EQ(checkMembers(body, kNodeRules), "options too long (at most 4194304 bytes)");
}

TEST(InputChecksRecords, AListOrAnObjectWhereATextBelongsIsNamed) {
    const auto body = parsed(R"({"name":[1,"a\nb"],"ip":{"a":1},"path":7,"protocol":true,"value":[1,{"a":2}],)"
                             R"("destination":["lua:x"],"code":{"a":"b"}})");
    const struct {
        TextRule rule;
        std::string problem;
    } cases[] = {
        {{"name", TextKind::Name}, "must be a text"},
        {{"ip", TextKind::Host}, "must be a text"},
        {{"destination", TextKind::Destination}, "must be a text"},
        {{"code", TextKind::Code}, "must be a text"},
        {{"name", TextKind::Cron}, "must be a text"},
        {{"name", TextKind::DanteName}, "must be a text"},
        {{"path", TextKind::Path}, ""},     // numbers and flags are read in their text form
        {{"protocol", TextKind::Name}, ""}, // "true"
        {{"value", TextKind::Value}, ""},   // a stored value may be any JSON value
    };
    for (const auto& c : cases) EXPECT_EQ(memberProblem(*body, c.rule), c.problem) << c.rule.key;
    EXPECT_EQ(checkMembers(body, kDataPointRules), "name must be a text");
}

TEST(InputChecksRecords, JsonTextsThatAreNoUtf8AreToldApart) {
    const struct {
        std::string json;
        JsonTextFault::Kind kind;
        std::string member;
    } cases[] = {
        {R"({"name":"Bühne \ud83c\udfa7"})", JsonTextFault::None, ""}, // a surrogate pair is one character
        {"{\"name\":\"B\xC3\xBChne\"}", JsonTextFault::None, ""},
        {"{\"name\":\"a\xFF\"}", JsonTextFault::NotUtf8, ""},
        {"{\"name\":\"a\xC3\"}", JsonTextFault::NotUtf8, ""},           // cut off
        {"{\"name\":\"\xC0\xAF\"}", JsonTextFault::NotUtf8, ""},        // overlong "/"
        {"{\"name\":\"\xED\xA0\x80\"}", JsonTextFault::NotUtf8, ""},    // a surrogate written as UTF-8
        {"{\"na\xFFme\":\"a\"}", JsonTextFault::NotUtf8, ""},           // in a member name
        {R"({"name":"\ud800"})", JsonTextFault::NotUtf8, ""},           // a high half alone
        {R"({"name":"\ud800x"})", JsonTextFault::NotUtf8, ""},
        {R"({"name":"\udc00"})", JsonTextFault::NotUtf8, ""},           // a low half alone
        {R"({"\udfff":1})", JsonTextFault::NotUtf8, ""},
        {R"({"port":18446744073709551616})", JsonTextFault::NumberOutOfRange, "port"},
        {R"({"port":1e400})", JsonTextFault::NumberOutOfRange, "port"},
        {"not json \xFF", JsonTextFault::None, ""}, // the parser gives its own verdict
        {"", JsonTextFault::None, ""},
    };
    for (const auto& c : cases) {
        const JsonTextFault fault = jsonTextFault(c.json);
        EXPECT_EQ(fault.kind, c.kind) << c.json;
        EXPECT_EQ(fault.member, c.member) << c.json;
    }
}

}  // namespace
}  // namespace tvq
