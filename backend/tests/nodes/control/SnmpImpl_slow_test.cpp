// The SNMP node against a real snmpd on a loopback port, snmpget as the reference.
#include "nodes/control/SnmpImpl.h"
#include "peers/SnmpAgent.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace tvq;
using tvq::nodes::SnmpImpl;
using tvq::test::LogCapture;
using tvq::test::SnmpAgent;

namespace {
const char* const kCommunity = "tvq-test";
}

TEST(SnmpAgent, SystemGroupEqualsSnmpget) {
    SnmpAgent agent(kCommunity);
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), kCommunity, &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    const std::string descr = agent.snmpget("1.3.6.1.2.1.1.1.0", kCommunity);
    ASSERT_FALSE(descr.empty());
    EXPECT_TRUE(log.contains("SNMP connected: 127.0.0.1 - " + descr));

    const auto treeAsked = std::chrono::steady_clock::now();
    auto children = node.tree()->getObject(0)->getArray("children");
    ASSERT_EQ(children->size(), 3u);
    auto system = children->getObject(0);
    EXPECT_EQ(system->getValue<std::string>("name"), "system");
    auto leaves = system->getArray("children");
    ASSERT_EQ(leaves->size(), 7u);
    const char* names[] = {"sysDescr", "sysObjectID", "sysUpTime", "sysContact", "sysName", "sysLocation", "sysServices"};
    for (unsigned i = 0; i < 7; ++i) {
        auto leaf = leaves->getObject(i);
        const std::string oid = "1.3.6.1.2.1.1." + std::to_string(i + 1) + ".0";
        EXPECT_EQ(leaf->getValue<std::string>("name"), names[i]);
        EXPECT_EQ(leaf->getValue<std::string>("path"), "/get/" + oid);
        EXPECT_TRUE(leaf->getValue<bool>("readonly"));
        const std::string ours = leaf->getValue<std::string>("value");
        std::string reference = agent.snmpget(oid, kCommunity);
        if (i == 1 && !reference.empty() && reference[0] == '.') reference.erase(0, 1);
        if (i == 2) {
            // Time moves between the two requests: at most as far as it moved since the tree was
            // asked for, in hundredths, plus a second of rounding and scheduling.
            ASSERT_NE(ours.find(" (1/100s)"), std::string::npos) << ours;
            const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - treeAsked);
            EXPECT_NEAR(std::stol(ours), std::stol(reference), apart.count() / 10 + 100) << ours << " / " << reference;
        } else {
            EXPECT_EQ(ours, reference) << names[i];
        }
    }
    EXPECT_EQ(leaves->getObject(3)->getValue<std::string>("value"), SnmpAgent::kContact);
    EXPECT_EQ(leaves->getObject(5)->getValue<std::string>("value"), SnmpAgent::kLocation);
    EXPECT_EQ(children->getObject(1)->getValue<std::string>("path"), "/get");
    EXPECT_EQ(children->getObject(2)->getValue<std::string>("path"), "/get-multi");
}

TEST(SnmpAgent, ActionsReadAnyOid) {
    SnmpAgent agent(kCommunity);
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), kCommunity, &log.logger());
    for (auto [path, value] : {std::pair<const char*, const char*>{"/get", "1.3.6.1.2.1.1.5.0"},
                               {"//get", "1.3.6.1.2.1.1.5.0"},
                               {"get/1.3.6.1.2.1.1.5.0", "ignored"}}) {
        auto answer = node.action(path, value);
        ASSERT_TRUE(answer->getValue<bool>("ok")) << path;
        auto varbinds = answer->getArray("varbinds");
        ASSERT_EQ(varbinds->size(), 1u);
        EXPECT_EQ(varbinds->getObject(0)->getValue<std::string>("oid"), "1.3.6.1.2.1.1.5.0");
        EXPECT_EQ(varbinds->getObject(0)->getValue<std::string>("value"), SnmpAgent::kName);
    }
    auto multi = node.action("/get-multi", "1.3.6.1.2.1.1.5.0, 1.3.6.1.2.1.1.6.0");
    ASSERT_TRUE(multi->getValue<bool>("ok"));
    auto varbinds = multi->getArray("varbinds");
    ASSERT_EQ(varbinds->size(), 2u);
    EXPECT_EQ(varbinds->getObject(1)->getValue<std::string>("value"), SnmpAgent::kLocation);
    // An OID the agent does not have.
    auto missing = node.action("/get", "1.3.6.1.2.1.1.99.0");
    ASSERT_TRUE(missing->getValue<bool>("ok"));
    EXPECT_EQ(missing->getArray("varbinds")->getObject(0)->getValue<std::string>("value"), "(noSuchObject)");
}

// The agent drops a request of the wrong community: the node's one exchange ends at its timeout
// with an error (that it sends one request and no retry is counted in SnmpImpl_test, against an
// agent of the test's own; a clock cannot tell a retry from a busy machine).
TEST(SnmpAgent, WrongCommunityIsAnErrorAfterOneTimeout) {
    SnmpAgent agent(kCommunity);
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), "not-the-community", &log.logger());
    auto children = node.tree()->getObject(0)->getArray("children");
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("name"),
              "(no response \xE2\x80\x94 wrong community / not reachable)");
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("type"), "error");
    EXPECT_EQ(children->size(), 3u) << "the function leaves stay";

    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("SNMP connect failed: no response from 127.0.0.1"));
    EXPECT_EQ(node.action("/get", "1.3.6.1.2.1.1.5.0")->getValue<std::string>("error"), "no response or decode failed");
}
