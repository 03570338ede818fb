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
        {task(R"("not a cron")"), R"(scheduledTasks[0]: "cron" must have 5 or 6 fields)"},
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

// A cron the scheduler can fire on is taken back as REST took it, however it is written; one
// that can never fire is refused with its reason, as REST refuses it.
TEST_F(ConfigImportInputChecks, CronsAreTakenWhenTheSchedulerCanFireOnThem)
{
    for (const char* cron : {"/20 * * * *", "0-100 * * * *", "5x * * * *", "1,MON * * * *", "5,*/0 * * * *",
                             "10-59/20 * * * *", "5/10 * * * *", "1,,2 * * * *", "0 0 29 2 1", "0 0 13 * 5",
                             "*/10 * * * * *"}) {
        const auto report = stack.import(document(task(quoted(cron))), ImportMode::Replace);
        ASSERT_TRUE(report->getValue<bool>("ok")) << cron << " " << report->getValue<std::string>("error");
        ScheduledTask stored;
        ASSERT_TRUE(stack.db->loadScheduledTask(kTask, stored)) << cron;
        EXPECT_EQ(stored.cron, cron);
    }
    const struct {
        std::string cron;
        std::string reason;
    } refused[] = {
        {"0 6 * * MON-FRI",
         R"(scheduledTasks[0]: "cron" has a day of week field "MON-FRI" that matches no value from 0 to 6)"},
        {"*/0,5 * * * *", R"(scheduledTasks[0]: "cron" has a minute field "*/0,5" that matches no value from 0 to 59)"},
        {"50-10 * * * *", R"(scheduledTasks[0]: "cron" has a minute field "50-10" that matches no value from 0 to 59)"},
        {"0 0 31 2 *",
         R"(scheduledTasks[0]: "cron" never fires: no date has day of month "31", month "2" and day of week "*" together)"},
        {"* * * *", R"(scheduledTasks[0]: "cron" must have 5 or 6 fields)"},
    };
    const std::string before = maskExportTime(stack.exportText(true));
    for (const auto& c : refused) {
        const auto report = stack.import(document(task(quoted(c.cron))), ImportMode::Replace);
        ASSERT_FALSE(report->getValue<bool>("ok")) << c.cron;
        EXPECT_EQ(report->getValue<std::string>("error"), c.reason) << c.cron;
        EXPECT_EQ(maskExportTime(stack.exportText(true)), before) << c.cron;
    }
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
