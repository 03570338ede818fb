// An imported entry meets the same input rules as the REST route that takes the same record:
// a refused entry names its member and reason, and nothing of the file is stored.
#include "ConfigTransferSupport.h"

#include <gtest/gtest.h>

using namespace tvq;
using namespace tvq::test;

namespace {

const std::string kNode = "11111111-1111-4111-8111-111111111111";
const std::string kTask = "77777777-7777-4777-8777-777777777777";
const std::string kGroup = "88888888-8888-4888-8888-888888888888";
const std::string kStore = "55555555-5555-4555-8555-555555555555";
const std::string kRle = "\\u202e"; // right-to-left override, as JSON writes it

std::string document(const std::string& members)
{
    return R"({"format":"norvelcom-tolvareen-config","formatVersion":1,)" + members + "}";
}

std::string restNode(const std::string& ipJson)
{
    return R"("nodes":[{"id":")" + kNode + R"(","type":"rest-json","name":"Api","ip":)" + ipJson + "}]";
}

std::string task(const std::string& cronJson)
{
    return R"("scheduledTasks":[{"id":")" + kTask + R"(","name":"t","cron":)" + cronJson + R"(,"targetId":"g"}])";
}

std::string groupSub(const std::string& rxDeviceJson)
{
    return R"("routingGroups":[{"id":")" + kGroup + R"(","name":"G","subs":[{"kind":"dante","rxDevice":)" +
           rxDeviceJson + R"(,"rxChannel":"1","txDevice":"TX","txChannel":"1"}]}])";
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

class ConfigImportInputChecks : public ::testing::Test {
protected:
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
};

TEST_F(ConfigImportInputChecks, RefusedEntriesNameTheirReasonAndNothingIsStored)
{
    // Something to keep: a refused import must leave it exactly as it was.
    ASSERT_TRUE(stack
                    .import(document(R"("globalVars":[{"index":3,"name":"three","value":"3"}])"),
                            ImportMode::Append)
                    ->getValue<bool>("ok"));
    const std::string before = maskExportTime(stack.exportText(true));

    const std::string mega(1024 * 1024, 'a');
    const struct {
        std::string members;
        std::string reason;
    } cases[] = {
        {restNode(R"("127.0.0.1\r\nX-Injected: yes\r\nX-B: ")"),
         R"(nodes[0]: "ip" must not hold control characters)"},
        {restNode(quoted(mega)), R"(nodes[0]: "ip" too long (at most 253 bytes))"},
        {restNode(R"("10.0.0.1\u0000)" + kRle + "\""), R"(nodes[0]: "ip" must not hold control characters)"},
        {restNode(R"("10.0.0.1)" + kRle + "\""), R"(nodes[0]: "ip" must not hold bidi control characters)"},
        {R"("nodes":[{"id":")" + kNode + R"(","type":"osc","name":")" + mega + R"("}])",
         R"(nodes[0]: "name" too long (at most 256 bytes))"},
        {groupSub(quoted(std::string(1024, 'd') + "\\u0000")),
         R"(routingGroups[0].subs[0]: "rxDevice" too long (at most 31 bytes))"},
        {groupSub(R"("Stage\u0000Box")"), R"(routingGroups[0].subs[0]: "rxDevice" must not hold control characters)"},
        {task(R"("\u0000")"), R"(scheduledTasks[0]: "cron" must not hold control characters)"},
        {task(R"("0 6 * * 1-5)" + kRle + "\""), R"(scheduledTasks[0]: "cron" must not hold bidi control characters)"},
        {task(R"("* * * * *\u0001")"), R"(scheduledTasks[0]: "cron" must not hold control characters)"},
        {R"("variables":[{"id":")" + kStore + R"(","protocol":"udp","ip":"h","path":")" + std::string(8193, 'p') +
             R"("}])",
         R"(variables[0]: "path" too long (at most 8192 bytes))"},
        {R"("globalVars":[{"index":1,"name":"a\r\nb"}])", R"(globalVars[0]: "name" must not hold control characters)"},
    };
    for (const auto& c : cases) {
        // Each file also holds a setting that an accepted file would store.
        const std::string members = c.members.substr(0, 200);
        const auto report =
            stack.import(document(c.members + R"(,"settings":{"discovery.sap":"0"})"), ImportMode::Append);
        ASSERT_FALSE(report->getValue<bool>("ok")) << members;
        EXPECT_EQ(report->getValue<std::string>("phase"), "validate") << members;
        EXPECT_EQ(report->getValue<std::string>("error"), c.reason) << members;
        EXPECT_EQ(report->getArray("errors")->size(), 1u) << members;
        EXPECT_EQ(maskExportTime(stack.exportText(true)), before) << members;
        EXPECT_TRUE(stack.nodes->nodeIds().empty()) << members;
        EXPECT_EQ(stack.db->getSetting("discovery.sap", "unset"), "unset") << members;
    }
}

TEST_F(ConfigImportInputChecks, EntriesWithinTheRulesAreTaken)
{
    const auto report = stack.import(
        document(R"("nodes":[{"id":")" + kNode + R"(","type":"osc","name":"Desk 1","ip":"127.0.0.1","port":8000}],)" + task(R"("*/5 * * * 1-5")") + "," +
                 groupSub(R"("Stage-Box")") + R"(,"globalVars":[{"index":1,"name":"Bühne","value":"line 1\nline 2"}])"),
        ImportMode::Append);
    ASSERT_TRUE(report->getValue<bool>("ok"));
    EXPECT_EQ(report->getObject("nodes")->getValue<int>("added"), 1);
    EXPECT_EQ(report->getObject("scheduledTasks")->getValue<int>("added"), 1);
    EXPECT_EQ(report->getObject("routingGroups")->getValue<int>("added"), 1);
    EXPECT_EQ(stack.vars->getValue(1), "line 1\nline 2");
}

// Every cron comes back as it was stored, however it is written: one the scheduler can fire on
// (its fields apart by blanks, tabs or line ends) quietly; one that never fires, as earlier
// versions stored it, with a warning that names the task and the reason.
TEST_F(ConfigImportInputChecks, EveryCronIsTakenAndOneThatNeverFiresIsReported)
{
    const struct {
        std::string cronJson; // as the file writes it
        std::string cron;
        std::string warning; // empty: none
    } cases[] = {
        {R"("/20 * * * *")", "/20 * * * *", ""},
        {R"("0-100 * * * *")", "0-100 * * * *", ""},
        {R"("5x * * * *")", "5x * * * *", ""},
        {R"("1,MON * * * *")", "1,MON * * * *", ""},
        {R"("5,*/0 * * * *")", "5,*/0 * * * *", ""},
        {R"("10-59/20 * * * *")", "10-59/20 * * * *", ""},
        {R"("1,,2 * * * *")", "1,,2 * * * *", ""},
        {R"("0 0 29 2 1")", "0 0 29 2 1", ""},
        {R"("*/10 * * * * *")", "*/10 * * * * *", ""},
        {R"("0\t6 * * 1-5")", "0\t6 * * 1-5", ""},
        {R"("0 6\r\n* *\t*\n")", "0 6\r\n* *\t*\n", ""},
        {R"("0 6 * * MON-FRI")", "0 6 * * MON-FRI",
         R"(task "t" never fires: its cron "0 6 * * MON-FRI" has a day of week field "MON-FRI" that matches no value from 0 to 6)"},
        {R"("0 0 31 2 *")", "0 0 31 2 *",
         R"(task "t" never fires: its cron "0 0 31 2 *" has day of month "31", month "2" and day of week "*", which no date has together)"},
        {R"("*/0,5 * * * *")", "*/0,5 * * * *",
         R"(task "t" never fires: its cron "*/0,5 * * * *" has a minute field "*/0,5" that matches no value from 0 to 59)"},
        {R"("every day")", "every day", R"(task "t" never fires: its cron "every day" must have 5 or 6 fields)"},
        {R"("")", "", R"(task "t" never fires: its cron is empty)"}, // a change of the task emptied it
    };
    for (const auto& c : cases) {
        const auto report = stack.import(document(task(c.cronJson)), ImportMode::Replace);
        ASSERT_TRUE(report->getValue<bool>("ok")) << c.cronJson << " " << report->getValue<std::string>("error");
        EXPECT_EQ(report->getObject("scheduledTasks")->getValue<int>("skipped"), 0) << c.cronJson;
        ScheduledTask stored;
        ASSERT_TRUE(stack.db->loadScheduledTask(kTask, stored)) << c.cronJson;
        EXPECT_EQ(stored.cron, c.cron);
        const auto warnings = report->getArray("warnings");
        std::vector<std::string> got;
        for (std::size_t i = 0; i < warnings->size(); ++i)
            got.push_back(warnings->getElement<std::string>(static_cast<unsigned>(i)));
        EXPECT_EQ(got, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
            << c.cronJson;
    }
}

// A rule with a source is stored by the store routes with or without a name, so the import takes
// it back either way; a rule without a source needs its name there and here.
TEST_F(ConfigImportInputChecks, ANamelessRuleWithASourceIsTaken)
{
    const std::string rule = R"("rules":[{"id":")" + kStore + R"(","name":"",)";
    const auto taken = stack.import(document(rule + R"("protocol":"udp","ip":"127.0.0.1","path":"/fader"}])"),
                                    ImportMode::Append);
    ASSERT_TRUE(taken->getValue<bool>("ok")) << taken->getValue<std::string>("error");
    EXPECT_EQ(taken->getObject("rules")->getValue<int>("added"), 1);
    ASSERT_EQ(stack.store->rules().size(), 1u);
    EXPECT_EQ(stack.store->rules()[0].name, "");

    const auto refused = stack.import(document(rule + R"("protocol":"manual","ip":"","path":"/rule/x"}])"),
                                      ImportMode::Append);
    ASSERT_FALSE(refused->getValue<bool>("ok"));
    EXPECT_EQ(refused->getValue<std::string>("error"), R"(rules[0]: "name" must not be empty)");
}

// A change of a task may empty its name, cron or target, and one of a group its name: such a
// record is stored, so the import takes it back as it was.
TEST_F(ConfigImportInputChecks, EmptiedTaskAndGroupTextsAreTaken)
{
    const auto report = stack.import(
        document(R"("scheduledTasks":[{"id":")" + kTask + R"(","name":"","cron":"","targetId":""}],)"
                 R"("routingGroups":[{"id":")" + kGroup + R"(","name":""}])"),
        ImportMode::Replace);
    ASSERT_TRUE(report->getValue<bool>("ok")) << report->getValue<std::string>("error");
    EXPECT_EQ(report->getArray("warnings")->getElement<std::string>(0), R"(task "" never fires: its cron is empty)");
    ScheduledTask task;
    ASSERT_TRUE(stack.db->loadScheduledTask(kTask, task));
    EXPECT_EQ(task.name + task.cron + task.targetId, "");
    RoutingGroup group;
    ASSERT_TRUE(stack.db->loadRoutingGroup(kGroup, group));
    EXPECT_EQ(group.name, "");
}

// The configuration file keeps its flags as JSON true and false (that is what the export
// writes); a number or a text in their place is refused with its member named.
TEST_F(ConfigImportInputChecks, FlagsInAFileAreJsonBooleans)
{
    const std::string rule = R"("rules":[{"id":")" + kStore + R"(","name":"r","protocol":"manual","path":"/rule/x",)";
    const std::string group = R"("routingGroups":[{"id":")" + kGroup + R"(","name":"G",)";
    const std::string taskWith = R"("scheduledTasks":[{"id":")" + kTask + R"(","name":"t","cron":"* * * * *","targetId":"g",)";
    for (const char* value : {"1", "0", R"("true")", R"("1")", "[true]"}) {
        const struct {
            std::string members;
            std::string reason;
        } cases[] = {
            {rule + R"("active":)" + value + "}]", R"(rules[0]: "active" must be true or false)"},
            {rule + R"("logEnabled":)" + value + "}]", R"(rules[0]: "logEnabled" must be true or false)"},
            {taskWith + R"("enabled":)" + value + "}]", R"(scheduledTasks[0]: "enabled" must be true or false)"},
            {group + R"("isDefault":)" + value + "}]", R"(routingGroups[0]: "isDefault" must be true or false)"},
            {R"("settings":{"syslog.enabled":)" + std::string(value) + "}", "settings.syslog.enabled: not a valid value"},
        };
        for (const auto& c : cases) {
            const auto report = stack.import(document(c.members), ImportMode::Append);
            // "1" and "0" are the texts a setting holds.
            if (c.members.rfind(R"("settings")", 0) == 0 && (std::string(value) == R"("1")")) {
                EXPECT_TRUE(report->getValue<bool>("ok")) << c.members;
                continue;
            }
            ASSERT_FALSE(report->getValue<bool>("ok")) << c.members;
            EXPECT_EQ(report->getValue<std::string>("error"), c.reason) << c.members;
        }
    }
    const auto report = stack.import(document(rule + R"("active":true,"logEnabled":false}],)" + taskWith +
                                              R"("enabled":false}],)" + group + R"("isDefault":true}])"),
                                     ImportMode::Append);
    ASSERT_TRUE(report->getValue<bool>("ok")) << report->getValue<std::string>("error");
    ScheduledTask stored;
    ASSERT_TRUE(stack.db->loadScheduledTask(kTask, stored));
    EXPECT_FALSE(stored.enabled);
}

} // namespace
