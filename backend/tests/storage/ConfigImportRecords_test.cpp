// The import reads a rule, a node and their members with the table the REST routes use:
// what REST refuses (a flag as a port, an unknown mode, options past the stored text bound)
// is refused here with its member named, and what REST takes (inline scripts over several
// lines, code and passwords up to the bound) is taken and exported unchanged.
#include "ConfigTransferSupport.h"

#include <gtest/gtest.h>

using namespace tvq;
using namespace tvq::test;

namespace {

const std::string kNode = "11111111-1111-4111-8111-111111111111";
const std::string kRule = "22222222-2222-4222-8222-222222222222";
// Exactly the bound of 4194304 bytes, so a text of this length is taken and one more character is
// refused.
const std::string kFourMiB(4194304, 'c');

std::string document(const std::string& members)
{
    return R"({"format":"norvelcom-tolvareen-config","formatVersion":1,)" + members + "}";
}

// A JSON text member: the text escaped as JSON writes it.
std::string json(const std::string& text)
{
    Poco::JSON::Object holder;
    holder.set("t", text);
    std::ostringstream out;
    holder.stringify(out);
    const std::string whole = out.str(); // {"t":"..."}
    // Cuts off the five characters {"t": in front and the closing brace, which makes six in all.
    // The quotes stay: for the text a, {"t":"a"} has nine characters and the three from position 5
    // are "a" with its quotes, so callers add none.
    return whole.substr(5, whole.size() - 6);
}

// The extra members follow a complete member, so they must begin with a comma or be empty.
std::string node(const std::string& members)
{
    return R"("nodes":[{"id":")" + kNode + R"(","type":"osc","name":"Desk","ip":"127.0.0.1")" + members + "}]";
}

// Needs the same leading comma as node. A member that is already written here, such as the path,
// should not be given again.
std::string rule(const std::string& members)
{
    return R"("rules":[{"id":")" + kRule + R"(","name":"r","protocol":"udp","ip":"127.0.0.1","path":"/in")" +
           members + "}]";
}

class ConfigImportRecords : public ::testing::Test {
protected:
    // Declared in the order in which they are needed: the capture before its logger, and the
    // folder and logger before the stack.
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
};

TEST_F(ConfigImportRecords, WhatRestRefusesIsRefusedWithItsMember)
{
    const struct {
        std::string members;
        std::string reason;
    } cases[] = {
        {node(R"(,"port":true)"), R"(nodes[0]: "port" must be a whole number)"},
        {node(R"(,"port":false)"), R"(nodes[0]: "port" must be a whole number)"},
        {node(R"(,"port":65536)"), R"(nodes[0]: "port" must be between 0 and 65535)"},
        {node(R"(,"password":")" + kFourMiB + R"(c")"), R"(nodes[0]: "password" is too long)"},
        {node(R"(,"options":")" + kFourMiB + R"(c")"), R"(nodes[0]: "options" too long (at most 4194304 bytes))"},
        {rule(R"(,"mode":"Lua")"), R"(rules[0]: unknown mode "Lua" (expected 1:1, string, lua, js or ai))"},
        {rule(R"(,"mode":"passthrough")"),
         R"(rules[0]: unknown mode "passthrough" (expected 1:1, string, lua, js or ai))"},
        {rule(R"(,"code":")" + kFourMiB + R"(c")"), R"(rules[0]: "code" is too long)"},
        {rule(R"(,"destination":"node://a/fader\n1")"), R"(rules[0]: "destination" must not hold control characters)"},
        {rule(R"(,"destination":"Lua:x\ny")"), R"(rules[0]: "destination" must not hold control characters)"},
        {rule(R"(,"destination":"node://a/)" + std::string(8184, 'p') + "\""),
         R"(rules[0]: "destination" too long (at most 8192 bytes))"},
        {rule(R"(,"destination":"lua:)" + kFourMiB.substr(3) + "\""), R"(rules[0]: "destination" is too long)"},
    };
    for (const auto& c : cases) {
        // Cut short so that a failure does not print a member of four megabytes.
        const std::string what = c.members.substr(0, 160);
        const auto report = stack.import(document(c.members), ImportMode::Append);
        ASSERT_FALSE(report->getValue<bool>("ok")) << what;
        EXPECT_EQ(report->getValue<std::string>("phase"), "validate") << what;
        EXPECT_EQ(report->getValue<std::string>("error"), c.reason) << what;
        EXPECT_EQ(report->getArray("errors")->size(), 1u) << what;
        // All cases share one stack, so an entry stored by an earlier case would show here too.
        EXPECT_TRUE(stack.nodes->nodeIds().empty()) << what;
        EXPECT_TRUE(stack.store->rules().empty()) << what;
    }
}

TEST_F(ConfigImportRecords, InlineScriptsCodeAndPasswordsUpToTheBoundGoRound)
{
    // Mixes tabs with both kinds of line end, so any rewriting of blanks or line ends would show
    // in the comparison below.
    const std::string lua = "lua:local x = tonumber(value)\n\tif x > 1 then\r\n\t\ttvq.log('big')\n\tend";
    const std::string js = "js:if (value > 1) {\n\ttvq.log('big');\n}";
    // The prefix counts towards the bound: 4 characters and 4194300 more make exactly 4194304.
    const std::string longInline = "lua:" + kFourMiB.substr(4);
    // The password is 4 + 4194299 = 4194303 characters long, but its tab and line end take two
    // characters each in the JSON text, which makes 4194305. It is taken because the length of the
    // decoded text counts.
    const std::string members =
        node(R"(,"port":65535,"password":)" + json("p\tw\n" + kFourMiB.substr(5))) + "," +
        R"("rules":[)" + R"({"id":")" + kRule + R"(","name":"a","protocol":"udp","ip":"h","path":"/a","destination":)" +
        json(lua) + R"(,"mode":"ai"},)" +
        R"({"id":"33333333-3333-4333-8333-333333333333","name":"b","protocol":"udp","ip":"h","path":"/b",)" +
        R"("destination":)" + json(js) + R"(,"code":)" + json(kFourMiB) + R"(},)" +
        R"({"id":"44444444-4444-4444-8444-444444444444","name":"c","protocol":"udp","ip":"h","path":"/c",)" +
        R"("destination":)" + json(longInline) + R"(,"mode":""}])";
    const auto report = stack.import(document(members), ImportMode::Append);
    ASSERT_TRUE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getObject("nodes")->getValue<int>("added"), 1);
    EXPECT_EQ(report->getObject("rules")->getValue<int>("added"), 3);
    const auto rules = stack.store->rules();
    ASSERT_EQ(rules.size(), 3u);
    // Reading by index relies on the store keeping the rules in the order of the file.
    EXPECT_EQ(rules[0].destination, lua);
    EXPECT_EQ(rules[0].mode, "ai");
    EXPECT_EQ(rules[1].destination, js);
    EXPECT_EQ(rules[1].code, kFourMiB);
    EXPECT_EQ(rules[2].destination, longInline);
    // An empty mode is taken and stored as "1:1", so the export differs from the imported file
    // here. The round trip below therefore compares two exports.
    EXPECT_EQ(rules[2].mode, "1:1");

    // Exported and imported into a second service, the file is the same.
    const std::string exported = maskExportTime(stack.exportText(true));
    // A folder of its own gives the second service an empty database, so all it exports comes from
    // the imported file.
    TempDir otherDir;
    StorageStack other{otherDir, logger};
    ASSERT_TRUE(other.import(stack.exportText(true), ImportMode::Replace)->getValue<bool>("ok"));
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of many megabytes.
    EXPECT_TRUE(maskExportTime(other.exportText(true)) == exported);
}

} // namespace
