/*
 * Checks the node kinds as a whole: what can be created from a type string, what the listing
 * shows, and how the two agree. Most tests go through a NodeManager built from nodes::nodeKinds(),
 * while some call nodes::nodeTypeCatalog() or nodes::createNodeOfType() directly. The table
 * kCatalog holds the expected listing, row by row and in order. The kind "nmos" can be created but
 * is not listed, so tests that cover every creatable type add it to the table's types by hand.
 */
#include "nodes/NodeCatalog.h"
#include "nodes/NodeFactory.h"

#include "core/NodeManager.h"
#include "support/LogCapture.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Stringifier.h>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using test::LogCapture;

// One expected entry of the listing. Transport and direction are text because they are compared
// with the JSON members, not with the enum values that the nodes return.
struct KindRow {
    const char* type;
    const char* displayName;
    // Port 0 goes with transport "unknown" in the table, as for "file" and "usb-midi".
    int defaultPort;
    const char* transport;
    const char* direction;
};

// The kinds in listing order.
const KindRow kCatalog[] = {
    {"dhd-api", "Control API (Websocket)", 80, "tcp", "inout"},
    {"ember-plus", "Ember+", 9000, "tcp", "inout"},
    {"dr-airence", "D&R Airence", 0, "unknown", "inout"},
    {"dr-airlite", "D&R Airlite", 0, "unknown", "inout"},
    {"dr-auron", "D&R Auron", 80, "tcp", "inout"},
    {"mqtt", "MQTT", 1883, "tcp", "inout"},
    {"mail", "Mail", 25, "tcp", "out"},
    {"blackmagic-atem", "Blackmagic ATEM", 9910, "udp", "inout"},
    {"brightsign", "BrightSign Player", 8080, "tcp", "inout"},
    {"casparcg", "CasparCG", 5250, "tcp", "inout"},
    {"obs-studio", "OBS Studio", 4455, "tcp", "inout"},
    {"ws-generic", "Generic WebSocket", 8080, "tcp", "inout"},
    {"http-rest", "HTTP", 80, "tcp", "out"},
    {"modbus-tcp", "Modbus TCP", 502, "tcp", "inout"},
    {"snmp", "SNMP", 161, "udp", "out"},
    {"dmx", "DMX (Art-Net)", 6454, "udp", "out"},
    {"hue", "Philips Hue", 80, "tcp", "inout"},
    {"osc", "OSC", 9253, "osc", "out"},
    {"rest-json", "REST APIs (JSON)", 80, "tcp", "out"},
    {"vmix-api", "vMix API v2", 8099, "tcp", "inout"},
    {"udp-generic", "UDP Generic", 5000, "udp", "out"},
    {"file", "File", 0, "unknown", "inout"},
    {"usb-midi", "USB-MIDI", 0, "unknown", "inout"},
    {"wheatstone", "Wheatstone", 55777, "tcp", "inout"},
};

class NodeFactoryTest : public ::testing::Test {
protected:
    // Must stay declared before the manager: members are built in this order and destroyed in
    // reverse, so the logger handed to the manager exists first and outlives it.
    LogCapture log;
    NodeManager manager{log.logger(), nodes::nodeKinds()};
};

TEST_F(NodeFactoryTest, EveryTypeStringBuildsADisconnectedNodeOfThatKind) {
    std::vector<std::string> types;
    for (const KindRow& row : kCatalog) types.push_back(row.type);
    // Not a row of kCatalog, because the table mirrors the listing and the listing leaves this
    // kind out.
    types.push_back("nmos");
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        auto node = manager.createNode(type, "id-1", "name", "10.0.0.1", 1234, "secret", "");
        // An assertion rather than an expectation, since the next lines dereference the node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type(), type);
        EXPECT_EQ(node->id(), "id-1");
        EXPECT_EQ(node->host(), "10.0.0.1");
        EXPECT_EQ(node->port(), 1234);
        // Creating a node with a host and port must not start a connection.
        EXPECT_EQ(node->state(), Disconnected);
        EXPECT_TRUE(manager.isKnownType(type));
    }
    // With no table row for this kind, its transport and direction are checked here, on a node
    // with empty name and host and port 0.
    auto nmos = manager.createNode("nmos", "n", "", "", 0, "", "");
    EXPECT_EQ(nmos->transport(), Tcp);
    EXPECT_EQ(nmos->direction(), InOut);
}

TEST_F(NodeFactoryTest, TypeStringsMatchExactly) {
    // Near misses that would pass if the lookup folded case, trimmed blanks or matched prefixes:
    // "obs" is only the start of "obs-studio", and "file/" has one character too many.
    for (const char* type : {"MQTT", " mqtt", "mqtt ", "", "Mqtt", "nmos\n", "obs", "file/"}) {
        SCOPED_TRACE(std::string("'") + type + "'");
        EXPECT_EQ(manager.createNode(type, "id", "", "", 0, "", ""), nullptr);
        EXPECT_FALSE(manager.isKnownType(type));
    }
    EXPECT_TRUE(log.lines().empty()) << "the factory writes no line for an unknown type";
}

TEST_F(NodeFactoryTest, KindDescriptorsAgreeWithTheirNodes) {
    // The descriptor and the node each state the type, display name, transport and direction.
    // Changing one of them in a single place makes this test fail.
    for (const NodeTypeInfo& info : nodes::nodeTypeCatalog()) {
        SCOPED_TRACE(info.type);
        auto node = nodes::createNodeOfType(info.type, "x", "", "", 0, "", &log.logger());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type(), info.type);
        EXPECT_EQ(node->displayName(), info.displayName);
        EXPECT_EQ(node->transport(), info.transport);
        EXPECT_EQ(node->direction(), info.direction);
        EXPECT_FALSE(info.description.empty());
    }
}

TEST_F(NodeFactoryTest, KindListHoldsTheTwentyFourKindsInOrderWithSortedMembers) {
    Poco::JSON::Array::Ptr list = manager.listAvailableTypesJson();
    // Stops the test on a different length, because the loop indexes kCatalog by the list's size
    // and could otherwise read past its end.
    ASSERT_EQ(list->size(), std::size(kCatalog));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const KindRow& row = kCatalog[i];
        SCOPED_TRACE(row.type);
        Poco::JSON::Object::Ptr entry = list->getObject(static_cast<unsigned>(i));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->getValue<std::string>("type"), row.type);
        EXPECT_EQ(entry->getValue<std::string>("displayName"), row.displayName);
        // Checked apart from the value because getValue<int> converts, so the string "80" would
        // pass the next line too.
        EXPECT_TRUE(entry->get("defaultPort").isInteger());
        EXPECT_EQ(entry->getValue<int>("defaultPort"), row.defaultPort);
        EXPECT_EQ(entry->getValue<std::string>("transport"), row.transport);
        EXPECT_EQ(entry->getValue<std::string>("direction"), row.direction);
        EXPECT_TRUE(entry->has("description"));
        // The five members compared above plus the description, so an additional member fails
        // here.
        EXPECT_EQ(entry->size(), 6u);
        EXPECT_NE(entry->getValue<std::string>("type"), "nmos");
    }
    std::ostringstream text;
    // Index 23 is the last of the 24 rows, "wheatstone". Comparing the whole text pins the
    // alphabetical order of the members and shows that the dash in the description goes out as its
    // raw UTF-8 bytes.
    Poco::JSON::Stringifier::stringify(list->getObject(23), text);
    EXPECT_EQ(text.str(),
              "{\"defaultPort\":55777,\"description\":\"Wheatstone WheatNet-IP control surface \xE2\x80\x94 TCP "
              "text protocol (<INPUT:n|ON:1>), subscribe-driven\",\"direction\":\"inout\",\"displayName\":"
              "\"Wheatstone\",\"transport\":\"tcp\",\"type\":\"wheatstone\"}");
}

TEST_F(NodeFactoryTest, DescriptionsAreTheKindsOwnTexts) {
    std::map<std::string, std::string> byType;
    // Looking up a missing type in this map yields an empty string, so a kind that vanished fails
    // the comparisons below instead of crashing.
    for (const NodeTypeInfo& info : nodes::nodeTypeCatalog()) byType[info.type] = info.description;
    EXPECT_EQ(byType["dr-auron"], "D&R Auron mixing console \xE2\x80\x94 Websocket API (ws://<host>/auron), "
                                  "subscribes all topics for live push");
    EXPECT_EQ(byType["mqtt"], "MQTT subscriber (async_mqtt), subscribes to # and builds topic tree");
    EXPECT_EQ(byType["hue"], "Philips Hue bridge \xE2\x80\x94 REST API V1.");
    EXPECT_EQ(byType["casparcg"], "CasparCG playout (AMCP over TCP).");
    EXPECT_EQ(byType["dmx"], "Art-Net OpDmx output, 512 channel universe");
    EXPECT_NE(byType["osc"].find("9253"), std::string::npos);
}

TEST_F(NodeFactoryTest, ConcurrentFirstUsersSeeOneFinishedCatalogue) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed. The results are read after every join.
    std::vector<std::size_t> sizes(8);
    std::vector<const void*> addresses(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // Equal addresses show that all threads were given the same catalogue object, not a
            // copy each.
            addresses[i] = &nodes::nodeTypeCatalog();
            sizes[i] = manager.listAvailableTypesJson()->size();
            manager.isKnownType("mqtt");
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sizes[i], 24u);
        EXPECT_EQ(addresses[i], addresses[0]);
    }
}

// Which kinds end their life with their own disconnect: the probe of isKnownType shows it.
TEST_F(NodeFactoryTest, ProbeReleaseRunsTheKindsOwnDestruction) {
    // Types missing from this set, such as "mqtt" or "hue", are expected to write no such line
    // when the probe node is destroyed.
    const std::set<std::string> disconnectOnRelease = {
        "dhd-api", "ember-plus", "dr-airence", "dr-airlite", "dr-auron", "blackmagic-atem", "obs-studio", "ws-generic",
        "osc",     "vmix-api",   "udp-generic", "dmx",       "wheatstone",      "nmos",       "file"};
    std::vector<std::string> types;
    for (const KindRow& row : kCatalog) types.push_back(row.type);
    types.push_back("nmos");
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        // Drops the lines of the previous type, so the count below belongs to this probe alone.
        log.clear();
        ASSERT_TRUE(manager.isKnownType(type));
        const std::size_t lines = log.count("Node " + type + " (probe) disconnect stub");
        // Exactly one line is wanted: a second disconnect during destruction would fail as much as
        // a missing one.
        EXPECT_EQ(lines, disconnectOnRelease.count(type) ? 1u : 0u);
    }
}

TEST_F(NodeFactoryTest, OptionsReachOnlyTheKindsThatCheckThem) {
    struct Case {
        const char* type;
        const char* options;
        bool ok;
    };
    // Blank text, an empty object and a lower-case null count as no options, with white space
    // around them allowed. Anything else is refused: "NULL" for "osc" gives the error "node type
    // 'osc' takes no options".
    const Case cases[] = {
        {"mqtt", "", true},         {"mqtt", " \t\n", true},        {"mqtt", "{ }", true},
        {"osc", "null", true},      {"osc", "\n{}\t", true},        {"osc", "NULL", false},
        {"hue", "[]", false},       {"hue", "{\"a\":1}", false},    {"nmos", "{\"x\":true}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.options + "'");
        // Filled beforehand to prove that both outputs are overwritten: the normalized text ends
        // empty in either case, and the error ends empty on success.
        std::string normalized = "stale", error = "stale";
        EXPECT_EQ(manager.validateNodeOptions(c.type, c.options, normalized, error), c.ok);
        EXPECT_TRUE(normalized.empty());
        EXPECT_EQ(error, c.ok ? "" : std::string("node type '") + c.type + "' takes no options");
    }
    // Kinds other than File ignore the options they are given.
    auto node = manager.createNode("mqtt", "id", "", "", 0, "", "{}");
    ASSERT_NE(node, nullptr);
    // The "{}" passed in is not kept, and the status therefore has no "options" member at all.
    EXPECT_EQ(node->options(), "");
    EXPECT_EQ(node->toStatusJson()->has("options"), false);
}

} // namespace
} // namespace tvq
