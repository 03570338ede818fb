/*
 * Feeds JSON documents to ConfigTransfer::validateDocument and compares the messages, warnings and
 * converted entries it hands back, with no database involved. Tests of a section wrap their
 * members with doc(), which adds a valid header, so that the messages come from that section.
 * validate() parses the text and gathers the result, and messagesOf() keeps just the messages.
 * These are compared word for word and in order, so a new wording or order of checks shows up
 * here.
 */
#include "storage/ConfigTransfer.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

using namespace tvq;

namespace {

const char* const kId1 = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char* const kId2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Malformed text throws in the parser and a root that is no object throws in extract, so both end
// a test before validateDocument runs.
Poco::JSON::Object::Ptr parse(const std::string& text)
{
    Poco::JSON::Parser parser;
    return parser.parse(text).extract<Poco::JSON::Object::Ptr>();
}

// When ok is false, doc can still hold the entries that passed, and tests read them.
struct Outcome {
    bool ok;
    ImportDocument doc;
    ValidationErrors errors;
};

Outcome validate(const std::string& text)
{
    Outcome o;
    o.ok = ConfigTransfer::validateDocument(*parse(text), o.doc, o.errors);
    return o;
}

// A document with the header and the given members.
std::string doc(const std::string& members)
{
    // Members come without a leading comma, which is added here; with no members the object closes
    // right after formatVersion.
    return std::string(R"({"format":"norvelcom-tolvareen-config","formatVersion":1)") +
           (members.empty() ? "" : "," + members) + "}";
}

std::vector<std::string> messagesOf(const std::string& text)
{
    return validate(text).errors.messages;
}

// The sections are optional: without them the document is valid and counts no entries.
TEST(ConfigValidationTest, HeaderOnlyDocumentPasses)
{
    auto o = validate(doc(""));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.doc.entryCount(), 0u);
}

// Each text is wrong in its header or in the type of a whole section and gets one message,
// although some hold further faults: a missing formatVersion hides the node without an id, and
// "nodes":{} hides the bad entry in "rules":[5].
TEST(ConfigValidationTest, DocumentLevelFailuresEndTheCheck)
{
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"formatVersion":1})", R"(this is not a Tolvareen configuration file ("format" is missing))"},
        {R"({"format":5})", R"(this is not a Tolvareen configuration file ("format" is missing))"},
        {R"({"format":"other"})", R"(this is not a Tolvareen configuration file (format "other"))"},
        {R"({"format":"norvelcom-tolvareen-config","nodes":[{}]})", R"("formatVersion" is missing)"},
        {R"({"format":"norvelcom-tolvareen-config","formatVersion":"1"})",
         R"(document: "formatVersion" must be a whole number)"},
        {R"({"format":"norvelcom-tolvareen-config","formatVersion":0})",
         R"(document: "formatVersion" must be between 1 and 1000000)"},
        {R"({"format":"norvelcom-tolvareen-config","formatVersion":2})",
         "the file has format version 2; this Tolvareen understands up to 1 - update Tolvareen first"},
        {doc(R"("nodes":{},"rules":[5])"), R"("nodes" must be a list)"},
        {doc(R"("settings":[])"), R"("settings" must be an object)"},
    };
    for (const auto& c : cases) {
        auto o = validate(c.text);
        EXPECT_FALSE(o.ok) << c.text;
        ASSERT_EQ(o.errors.messages.size(), 1u) << c.text;
        EXPECT_EQ(o.errors.messages[0], c.message) << c.text;
    }
}

TEST(ConfigValidationTest, MessagesAreCappedAtTwentyFive)
{
    std::string entries;
    // Thirty entries that are numbers would give thirty messages. The first 25 are kept, so the
    // last is for nodes[24], and overflow tells that there were more.
    for (int i = 0; i < 30; ++i)
        entries += std::string(i ? "," : "") + "5";
    auto o = validate(doc(R"("nodes":[)" + entries + "]"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errors.messages.size(), 25u);
    EXPECT_TRUE(o.errors.overflow);
    EXPECT_EQ(o.errors.messages[24], "nodes[24]: must be an object");
}

TEST(ConfigValidationTest, NodeMembersAreNamedByTheirPlace)
{
    // A missing id does not end the check of its entry: the port is still looked at, and 70000 is
    // above 65535.
    EXPECT_EQ(messagesOf(doc(R"("nodes":[{"type":"osc","port":70000}])")),
              (std::vector<std::string>{R"(nodes[0]: "id" is required)",
                                        R"(nodes[0]: "port" must be between 0 and 65535)"}));
    // 8080.0 is parsed as a floating-point number and refused by its type, although its value is
    // whole.
    EXPECT_EQ(messagesOf(doc(std::string(R"("nodes":[{"id":")") + kId1 + R"(","type":"osc","port":8080.0}])")),
              (std::vector<std::string>{R"(nodes[0]: "port" must be a whole number)"}));
    EXPECT_EQ(messagesOf(doc(R"("nodes":[{"id":"nope","type":"","name":3,"options":[1]}])")),
              (std::vector<std::string>{R"(nodes[0]: "id" is not a valid id (UUID))",
                                        R"(nodes[0]: "type" must not be empty)",
                                        R"(nodes[0]: "name" must be a text)", R"(nodes[0]: "options" must be an object)"}));
    // -1 is a whole number, so it passes the type check and fails the range.
    EXPECT_EQ(messagesOf(doc(std::string(R"("nodes":[{"id":")") + kId1 +
                             R"(","type":"osc","port":-1}])")),
              (std::vector<std::string>{R"(nodes[0]: "port" must be between 0 and 65535)"}));
    // A flag is no port: the REST routes refuse it too, so it is not read as 1.
    EXPECT_EQ(messagesOf(doc(std::string(R"("nodes":[{"id":")") + kId1 + R"(","type":"osc","port":true}])")),
              (std::vector<std::string>{R"(nodes[0]: "port" must be a whole number)"}));
}

TEST(ConfigValidationTest, NodeValuesAreConverted)
{
    const std::string upper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    // The first two entries carry the same UUID, once in upper case and once without hyphens. The
    // third gives its options as text, and the fourth has one character too many in its id.
    auto o = validate(doc(R"("nodes":[{"id":")" + upper + R"(","type":"osc","port":1,"options":{}},)"
                          R"({"id":"0f8fad5bd9cb469fa16570867728950e","type":"osc"},)"
                          R"({"id":")" + std::string(kId2) + R"(","type":"mqtt","options":"{}","password":"pw"},)"
                          R"({"id":")" + std::string(kId2) + R"(x","type":"mqtt","options":"anything"}])"));
    EXPECT_FALSE(o.ok);
    // The first and third entries are kept, so doc.nodes[1] is nodes[2] of the input, while
    // messages count places in the input.
    ASSERT_EQ(o.doc.nodes.size(), 2u);
    // Ids are brought to lower case with hyphens, which is how the second entry is found to repeat
    // the first.
    EXPECT_EQ(o.doc.nodes[0].id, kId1);
    EXPECT_EQ(o.doc.nodes[0].port, 1);
    // An empty object here and the text "{}" in the third entry both end up as empty text.
    EXPECT_EQ(o.doc.nodes[0].options, "");
    EXPECT_FALSE(o.doc.nodes[0].hasPassword);
    EXPECT_EQ(o.doc.nodes[1].options, "");
    EXPECT_TRUE(o.doc.nodes[1].hasPassword);
    EXPECT_EQ(o.errors.messages,
              (std::vector<std::string>{std::string("nodes[1]: the id ") + kId1 + " appears twice",
                                        R"(nodes[3]: "id" is not a valid id (UUID))"}));

    auto opt = validate(doc(R"("nodes":[{"id":")" + std::string(kId1) +
                            R"(","type":"file","options":{"format":"csv","header":true}}])"));
    ASSERT_TRUE(opt.ok);
    // Options given as an object are kept as compact JSON text.
    EXPECT_EQ(opt.doc.nodes[0].options, R"({"format":"csv","header":true})");
}

TEST(ConfigValidationTest, RulesAndVariables)
{
    // A comma before members is written here. In variable below, members follows the path directly
    // and must bring its own comma.
    auto rule = [](const std::string& members) {
        return doc(R"("rules":[{"id":")" + std::string(kId1) + R"(","name":"r",)" + members + "}]");
    };
    auto variable = [](const std::string& members) {
        return doc(R"("variables":[{"id":")" + std::string(kId1) + R"(","protocol":"udp","ip":"h","path":"/p")" +
                   members + "}]");
    };
    // A rule may lack an ip when its protocol is exactly "manual" and its path lies under /rule/.
    // With "Manual", or with the path /other, the ip is required.
    EXPECT_TRUE(validate(rule(R"("protocol":"manual","path":"/rule/x")")).ok);
    EXPECT_EQ(messagesOf(rule(R"("protocol":"Manual","path":"/rule/x")")),
              (std::vector<std::string>{R"(rules[0]: "ip" is required)"}));
    EXPECT_EQ(messagesOf(rule(R"("protocol":"manual","path":"/other")")),
              (std::vector<std::string>{R"(rules[0]: "ip" is required)"}));
    EXPECT_EQ(messagesOf(rule(R"("protocol":"p","ip":"i","path":"/x","mode":"JS")")),
              (std::vector<std::string>{R"(rules[0]: unknown mode "JS" (expected 1:1, string, lua, js or ai))"}));
    auto defaults = validate(rule(R"("protocol":"p","ip":"i","path":"/x")"));
    ASSERT_TRUE(defaults.ok);
    // Defaults for members left out: mode 1:1 and not active.
    EXPECT_EQ(defaults.doc.rules[0].mode, "1:1");
    EXPECT_FALSE(defaults.doc.rules[0].active);
    // A name is needed only where the store routes need one: for a rule without a source.
    const struct {
        std::string members;
        std::vector<std::string> messages;
    } names[] = {
        {R"("protocol":"p","ip":"i","path":"/x")", {}},
        {R"("name":"","protocol":"p","ip":"i","path":"/x")", {}},
        {R"("name":"","protocol":"manual","ip":"i","path":"/rule/x")", {}}, // a "manual" source of its own
        {R"("protocol":"manual","path":"/rule/x")", {R"(rules[0]: "name" is required)"}},
        {R"("name":"","protocol":"manual","ip":"","path":"/rule/x")", {R"(rules[0]: "name" must not be empty)"}},
        {R"("name":7,"protocol":"p","ip":"i","path":"/x")", {R"(rules[0]: "name" must be a text)"}},
    };
    // Built without rule(), which already writes a name, while these cases leave it out or set
    // their own.
    for (const auto& c : names)
        EXPECT_EQ(messagesOf(doc(R"("rules":[{"id":")" + std::string(kId1) + R"(",)" + c.members + "}]")), c.messages)
            << c.members;

    // An empty variable is accepted; otherwise it is var in lower case followed by digits, tried
    // here with one, five and six of them.
    for (const char* good : {"", "var1", "var00001", "var123456"})
        EXPECT_TRUE(validate(variable(std::string(R"(,"variable":")") + good + "\"")).ok) << good;
    for (const char* bad : {"VAR00001", "var", "var0001a", "x00001"})
        EXPECT_EQ(messagesOf(variable(std::string(R"(,"variable":")") + bad + "\"")),
                  (std::vector<std::string>{R"(variables[0]: "variable" must look like var00001)"}))
            << bad;

    // The same id in two sections is not a duplicate.
    auto both = validate(doc(R"("variables":[{"id":")" + std::string(kId1) +
                             R"(","protocol":"p","ip":"i","path":"/x"}],"rules":[{"id":")" + kId1 +
                             R"(","name":"n","protocol":"p","ip":"i","path":"/x"}])"));
    EXPECT_TRUE(both.ok);
}

TEST(ConfigValidationTest, TasksGroupsAndGlobalVars)
{
    // The target "g" is no UUID and passes: unlike id, targetId is not held to that form.
    auto task = [](const std::string& members) {
        return doc(R"("scheduledTasks":[{"id":")" + std::string(kId1) + R"(","name":"t","cron":"* * * * *",)"
                   R"("targetId":"g")" + members + "}]");
    };
    auto plain = validate(task(""));
    ASSERT_TRUE(plain.ok);
    // Without action and enabled, a task gets the routing group action and is on, whereas a rule
    // without active is off.
    EXPECT_EQ(plain.doc.scheduledTasks[0].action, TaskAction::RoutingGroup);
    EXPECT_TRUE(plain.doc.scheduledTasks[0].enabled);
    EXPECT_EQ(validate(task(R"(,"action":"rule-destination")")).doc.scheduledTasks[0].action,
              TaskAction::RuleDestination);
    EXPECT_EQ(messagesOf(task(R"(,"action":"Routing-Group")")),
              (std::vector<std::string>{R"(scheduledTasks[0]: unknown action "Routing-Group")"}));
    EXPECT_EQ(messagesOf(task(R"(,"enabled":1)")),
              (std::vector<std::string>{R"(scheduledTasks[0]: "enabled" must be true or false)"}));

    // In the first group the second row repeats the receiver A / 1 with another transmitter, the
    // third is a number and the fourth lacks a usable receiver. The second group uses A / 1 again,
    // which is allowed because receivers are compared within one group, and its row passes without
    // kind and transmitter. The third group has no name and no list of rows.
    const std::string groups =
        doc(R"("routingGroups":[{"id":")" + std::string(kId1) + R"(","name":"g","subs":[)"
            R"({"kind":"dante","rxDevice":"A","rxChannel":"1","txDevice":"T","txChannel":"1"},)"
            R"({"kind":"dante","rxDevice":"A","rxChannel":"1","txDevice":"U","txChannel":"2"},)"
            R"(7,{"rxDevice":""}]},)"
            R"({"id":")" + std::string(kId2) + R"(","name":"h","subs":[{"rxDevice":"A","rxChannel":"1"}]},)"
            R"({"id":")" + std::string(kId2) + R"(","subs":{}}])");
    auto g = validate(groups);
    EXPECT_EQ(g.errors.messages,
              (std::vector<std::string>{"routingGroups[0].subs[1]: the receiver A / 1 appears twice in this group",
                                        "routingGroups[0].subs[2]: must be an object",
                                        R"(routingGroups[0].subs[3]: "rxDevice" must not be empty)",
                                        R"(routingGroups[0].subs[3]: "rxChannel" is required)",
                                        R"(routingGroups[2]: "name" is required)",
                                        R"(routingGroups[2]: "subs" must be a list)"}));
    // One bad row drops its whole group, so the second group alone is left.
    ASSERT_EQ(g.doc.routingGroups.size(), 1u);
    EXPECT_EQ(g.doc.routingGroups[0].id, kId2);

    // 1000 is one past the last index, 999. The third entry passes with an index alone; the fourth
    // repeats that index and is reported at its own place, globalVars[3].
    EXPECT_EQ(messagesOf(doc(R"("globalVars":[{"name":"x"},{"index":1000},{"index":5},{"index":5,"value":"v"}])")),
              (std::vector<std::string>{R"(globalVars[0]: "index" is required)",
                                        R"(globalVars[1]: "index" must be between 0 and 999)",
                                        "globalVars[3]: the index 5 appears twice"}));
}

// A task's name, cron and target and a group's name are in every record this service stores and
// exports: absent or null, the entry is refused naming the member; empty, it is taken as a change
// through the routes may leave it (a task with an empty cron never fires, and the report says so).
TEST(ConfigValidationTest, RequiredMembersAbsentOrNullAreRefusedEmptyTaken)
{
    const std::string task = std::string(R"({"id":")") + kId1 + R"(","name":"t","cron":"* * * * *","targetId":"g"})";
    const std::string group = std::string(R"({"id":")") + kId1 + R"(","name":"g"})";
    const struct {
        const char* section;
        const std::string& entry;
        const char* key;
    } members[] = {
        {"scheduledTasks", task, "name"},
        {"scheduledTasks", task, "cron"},
        {"scheduledTasks", task, "targetId"},
        {"routingGroups", group, "name"},
    };
    for (const auto& m : members) {
        for (const char* form : {"absent", "null", "empty"}) {
            // Parsed anew for each form, so that a member removed for one is back for the next.
            Poco::JSON::Object::Ptr entry = parse(m.entry);
            if (std::string(form) == "absent")
                entry->remove(m.key);
            else if (std::string(form) == "null")
                entry->set(m.key, Poco::Dynamic::Var());
            else
                entry->set(m.key, std::string());
            Poco::JSON::Object::Ptr document = parse(doc(""));
            Poco::JSON::Array::Ptr section = new Poco::JSON::Array;
            section->add(entry);
            document->set(m.section, section);
            ImportDocument imported;
            ValidationErrors errors;
            const bool ok = ConfigTransfer::validateDocument(*document, imported, errors);
            SCOPED_TRACE(std::string(m.section) + "." + m.key + " " + form);
            if (std::string(form) == "empty") {
                EXPECT_TRUE(ok);
                // The streamed part runs only if the expectation fails, so front() is not called
                // on an empty list.
                EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
                // Comparing with a std::string compares the text; two plain char pointers would be
                // compared by address.
                const std::string stored = std::string(m.section) == "routingGroups"
                                               ? imported.routingGroups.at(0).name
                                               : m.key == std::string("name")   ? imported.scheduledTasks.at(0).name
                                               : m.key == std::string("cron")   ? imported.scheduledTasks.at(0).cron
                                                                                : imported.scheduledTasks.at(0).targetId;
                EXPECT_EQ(stored, "");
            } else {
                EXPECT_FALSE(ok);
                EXPECT_EQ(errors.messages,
                          (std::vector<std::string>{std::string(m.section) + "[0]: \"" + m.key + "\" is required"}));
                EXPECT_EQ(imported.entryCount(), 0u);
            }
        }
    }
}

TEST(ConfigValidationTest, SettingsAreCheckedAndUnknownKeysWarned)
{
    // syslog.enabled is given as a number and refused, while discovery.sap with the text "1"
    // passes. The unknown key color goes to the warnings, not the errors. That leaves two
    // settings, discovery.sap and discovery.interface.
    auto o = validate(doc(R"("settings":{"discovery.sap":"1","syslog.enabled":1,"color":"blue",)"
                          R"("discovery.interface":"fe80::1%3"})"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errors.messages, (std::vector<std::string>{"settings.syslog.enabled: not a valid value"}));
    EXPECT_EQ(o.doc.warnings, (std::vector<std::string>{R"(setting "color" ignored (not a known setting))"}));
    ASSERT_EQ(o.doc.settings.size(), 2u);

    for (const char* good : {"192.168.1.10", "", "fe80::1%3"})
        EXPECT_TRUE(validate(doc(std::string(R"("settings":{"discovery.interface":")") + good + "\"}")).ok) << good;
    // The interface is given by address: a name such as eth0 is refused, and so is a run of 65
    // digits.
    EXPECT_FALSE(validate(doc(R"("settings":{"discovery.interface":"eth0"})")).ok);
    EXPECT_FALSE(validate(doc(R"("settings":{"discovery.interface":")" + std::string(65, '1') + "\"}")).ok);
}

TEST(ConfigValidationTest, TextLengthLimit)
{
    // 4194304 is 4 * 1024 * 1024. The limit is inclusive: exactly that many characters pass and
    // one more is too long.
    const std::string atLimit(4194304, 'a');
    auto slot = [](const std::string& value) { return doc(R"("globalVars":[{"index":0,"value":")" + value + "\"}]"); };
    EXPECT_TRUE(validate(slot(atLimit)).ok);
    EXPECT_EQ(messagesOf(slot(atLimit + "a")), (std::vector<std::string>{R"(globalVars[0]: "value" is too long)"}));
}

} // namespace
