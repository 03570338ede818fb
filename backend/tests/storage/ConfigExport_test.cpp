/*
 * Pins the exported configuration down to member order and bytes. A fixture gives each test a
 * fresh storage stack in a temporary directory, and fill() puts known records into it through the
 * database, the value store and the variables. The tests then export that state as a JSON tree or
 * as text and compare it with fixed key lists, with a golden file, or with each other. The export
 * time differs between runs, so it is masked before texts are compared.
 */
#include "ConfigTransferSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tvq;
using namespace tvq::test;

namespace {

const std::string kGolden = std::string(TVQ_SOURCE_DIR) + "/backend/tests/storage/golden/config-export.json";

class ConfigExportTest : public ::testing::Test {
protected:
    // A change to these records changes the golden comparison and the entry count of 13 at the
    // end, so they have to be updated together.
    void fill()
    {
        auto& db = *stack.db;
        // The options are an empty object, an object and an array. Broker has an empty password,
        // which SecretsOnlyWhenAskedFor needs at index 1.
        db.saveNode("11111111-1111-4111-8111-111111111111", "osc", "Desk", "127.0.0.1", 8000, "pw", "{}");
        db.saveNode("22222222-2222-4222-8222-222222222222", "mqtt", "Broker", "localhost", 1883, "", "{\"a\":1}");
        db.saveNode("33333333-3333-4333-8333-333333333333", "http-rest", "Web", "h", 80, "x", "[1]");
        auto& vs = *stack.store;
        vs.loadEntry(ValueStore::Kind::Rule, "44444444-4444-4444-8444-444444444444", "fader", "node",
                     "11111111-1111-4111-8111-111111111111", "/ch/1", "0.5", "var00009", "node://x/y", "string",
                     "${value}", true, false);
        vs.loadEntry(ValueStore::Kind::Store, "55555555-5555-4555-8555-555555555555", "level", "udp", "10.0.0.1:9000",
                     "/lvl", "7", "var00001", "ignored", "lua", "ignored", true, true);
        // Same name, address, path and value as the Store entry above, so the two differ in kind,
        // id and the trailing fields.
        vs.loadEntry(ValueStore::Kind::Subscribe, "66666666-6666-4666-8666-666666666666", "level", "udp",
                     "10.0.0.1:9000", "/lvl", "7", "", "", "1:1", "", false, false);
        ScheduledTask t;
        t.id = "77777777-7777-4777-8777-777777777777";
        t.name = "morning";
        t.cron = "0 6 * * 1-5";
        t.targetId = "88888888-8888-4888-8888-888888888888";
        t.logEnabled = true;
        t.lastTriggered = 12345;
        db.saveScheduledTask(t);
        RoutingGroup g;
        g.id = "88888888-8888-4888-8888-888888888888";
        g.name = "Studio A";
        g.description = "morning show";
        g.isDefault = true;
        RoutingGroupSub s;
        s.kind = "dante";
        s.rxDevice = "RX";
        s.rxChannel = "2";
        s.txDevice = "TX";
        s.txChannel = "Left";
        g.subs.push_back(s);
        // push_back copied s, so this changes the second subscription only. Channel "2" goes in
        // before "1", which makes a reordering by channel visible.
        s.rxChannel = "1";
        g.subs.push_back(s);
        db.saveRoutingGroup(g);
        // Index 0 gets a name only, 7 a value only and 999 both, so half-filled variables are
        // covered too.
        stack.vars->setName(0, "only-name");
        stack.vars->setValue(7, "only-value");
        stack.vars->setName(999, "last");
        stack.vars->setValue(999, "v");
        db.setSetting("discovery.sap", "1");
        db.setSetting("discovery.interface", "");
        db.setSetting("syslog.enabled", "0");
    }

    // The order matters: stack is built from dir and logger, and logger from capture. Destruction
    // runs in reverse, so stack is gone before its directory.
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
};

TEST_F(ConfigExportTest, EmptyConfigurationHasEveryMember)
{
    auto doc = stack.transfer().exportConfig();
    std::vector<std::string> keys;
    for (const auto& k : doc->getNames())
        keys.push_back(k);
    // This order is not alphabetical, so the exported object has to keep the order in which its
    // members were set.
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "formatVersion", "exportedAt", "app", "includesSecrets",
                                              "nodes", "rules", "variables", "scheduledTasks", "routingGroups",
                                              "globalVars", "settings"}));
    for (const char* k : {"nodes", "rules", "variables", "scheduledTasks", "routingGroups", "globalVars"})
        EXPECT_EQ(doc->getArray(k)->size(), 0u) << k;
    EXPECT_EQ(doc->getObject("settings")->size(), 0u);
    EXPECT_FALSE(doc->getValue<bool>("includesSecrets"));
    EXPECT_TRUE(std::regex_match(doc->getValue<std::string>("exportedAt"),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}

TEST_F(ConfigExportTest, DocumentMatchesTheGoldenFile)
{
    fill();
    const std::string text = maskExportTime(stack.exportText());
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << kGolden;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str());
}

TEST_F(ConfigExportTest, SecretsOnlyWhenAskedFor)
{
    fill();
    auto plain = stack.transfer().exportConfig(false);
    // Without secrets the key itself is missing; with them an empty password is still written as
    // "", as checked for Broker below.
    EXPECT_FALSE(plain->getArray("nodes")->getObject(0)->has("password"));
    auto secret = stack.transfer().exportConfig(true);
    EXPECT_TRUE(secret->getValue<bool>("includesSecrets"));
    auto node = secret->getArray("nodes")->getObject(0);
    std::vector<std::string> keys;
    for (const auto& k : node->getNames())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "name", "ip", "port", "password", "options"}));
    EXPECT_EQ(node->getValue<std::string>("password"), "pw");
    EXPECT_EQ(secret->getArray("nodes")->getObject(1)->getValue<std::string>("password"), "");
}

TEST_F(ConfigExportTest, TextWrittenWithoutTheTreeHasTheSameBytes)
{
    // Empty lists, then every list filled, with texts that need escaping or are not ASCII.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            fill();
            stack.db->saveNode("99999999-9999-4999-8999-999999999999", "osc", "Qu\"ote\\ /\t\u00e9\xe2\x82\xac",
                               "::1", 1, "p\nw", "{\"z\":[1,{\"a\":null}],\"b\":\"\\u0001\"}");
            // The explicit length of 10 keeps the zero byte; without it the string would end at
            // "nul".
            stack.vars->setValue(5, std::string("nul\0inside", 10));
            // A group's subscriptions are written one at a time: no subscriptions at all too.
            RoutingGroup empty;
            empty.id = "99999999-9999-4999-8999-999999999998";
            empty.name = "no subscriptions";
            stack.db->saveRoutingGroup(empty);
        }
        // The stack lives through both rounds, so round 0 must run before fill() to see empty
        // lists.
        for (const bool secrets : {false, true}) {
            std::string text;
            const std::size_t entries = stack.transfer().exportConfigText(text, secrets);
            std::ostringstream tree;
            // The indent of 2 is part of the comparison: the text writer has to reproduce POCO's
            // line breaks and spacing as well as its escaping.
            stack.transfer().exportConfig(secrets)->stringify(tree, 2);
            EXPECT_EQ(maskExportTime(text), maskExportTime(tree.str())) << "round " << round;
            // 13 fits 4 nodes, 1 rule, 1 Store entry, 1 task, 2 groups and 4 variables (0, 5, 7
            // and 999). Secrets do not change the count.
            EXPECT_EQ(entries, round == 0 ? 0u : 13u) << "round " << round;
        }
    }
}

} // namespace
