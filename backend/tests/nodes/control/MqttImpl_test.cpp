// The MQTT node's parts that need no broker: paths, client identifiers, the topic tree,
// subscriber bookkeeping, and a dead port.
#include "nodes/control/MqttClientId.h"
#include "nodes/control/MqttImpl.h"
#include "nodes/control/MqttTopicTree.h"
#include "peers/MosquittoBroker.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/ValueInbox.h"

#include <Poco/JSON/Stringifier.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace tvq;
using tvq::nodes::MqttImpl;

namespace {

// Condensed output has no whitespace, and the objects write their keys in sorted order, so a whole
// tree can be compared with one string literal.
std::string json(const Poco::JSON::Array::Ptr& array) {
    std::ostringstream out;
    Poco::JSON::Stringifier::condense(array, out);
    return out.str();
}

} // namespace

// The prefix is case-sensitive and exactly one slash after it is removed, so "/MQTT//a" keeps its
// own leading slash as "/a". An empty result stands both for a foreign path and for a path that
// names no topic.
TEST(MqttPath, TopicOfPath) {
    const struct {
        const char* path;
        const char* topic;
    } cases[] = {
        {"/MQTT/plant/boiler/temp", "plant/boiler/temp"},
        {"/MQTT//a", "/a"},
        {"/MQTT/", ""},
        {"/MQTT", ""},
        {"/other/x", ""},
        {"/mqtt/a", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MqttImpl::pathToTopic(c.path), c.topic) << c.path;
}

TEST(MqttClientId, PrefixHardwareAddressAndNodeIdWithin23) {
    const std::string nodeId = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
    // The parts add up to the limit: 4 characters of prefix, 12 hex digits for the 6 address bytes
    // and the 7 characters of the node id that still fit, "3f2a9c1".
    EXPECT_EQ(nodes::makeMqttClientId(nodeId, std::string("\x00\x1a\x2b\x3c\x4d\xff", 6)), "NORV001A2B3C4DFF3f2a9c1");
    // Without a hardware address the node id does not fill the freed space: 12 of its characters
    // are used, which makes 16 in all.
    EXPECT_EQ(nodes::makeMqttClientId(nodeId, ""), "NORV3f2a9c1e-5b7");
    EXPECT_EQ(nodes::makeMqttClientId("ab", ""), "NORVab");
    EXPECT_EQ(nodes::makeMqttClientId("ab", std::string(6, '\x01')), "NORV010101010101ab");
    // A longer hardware address (InfiniBand) still stays within the limit.
    EXPECT_EQ(nodes::makeMqttClientId(nodeId, std::string(20, '\x02')).size(), 23u);
    // Two nodes of one host differ.
    EXPECT_NE(nodes::makeMqttClientId("11111111-aaaa"), nodes::makeMqttClientId("22222222-aaaa"));
    // Called without an address, the function supplies one itself, so the result depends on the
    // machine and only its length can be checked.
    EXPECT_LE(nodes::makeMqttClientId(nodeId).size(), 23u);
}

TEST(MqttTopicTree, FoldersTopicsAndEmptyLevels) {
    // The map is walked in sorted order and empty levels are skipped. "/x/y", "x//y" and "x/y"
    // therefore all land on the same entry, and "x/y", the last of them, leaves its value there.
    // "///" has no level with a name and gives no entry.
    const std::map<std::string, std::string> values{
        {"a", "1"}, {"a/b", "2"}, {"/x/y", "first"}, {"x//y", "second"}, {"x/y", "last"}, {"///", "root"}};
    // "a" is met first as a topic and becomes a folder when "a/b" follows, keeping its value. "x"
    // never had a message of its own, so its folder has no value member.
    EXPECT_EQ(json(nodes::mqttTopicTree(values)),
              R"([{"children":[{"name":"b","path":"a/b","type":"topic","value":"2"}],"name":"a","path":"a","type":"folder","value":"1"},)"
              R"({"children":[{"name":"y","path":"x/y","type":"topic","value":"last"}],"name":"x","path":"x","type":"folder"}])");
}

TEST(MqttImpl, DescriptorAndDefaults) {
    tvq::test::LogCapture log;
    MqttImpl node("id-1", "Broker", "127.0.0.1", 1883, "", &log.logger());
    EXPECT_EQ(node.type(), "mqtt");
    EXPECT_EQ(node.displayName(), "MQTT");
    EXPECT_EQ(node.transport(), Tcp);
    EXPECT_EQ(node.direction(), InOut);
    EXPECT_EQ(MqttImpl::typeInfo().defaultPort, 1883);
    // Neither call throws on a node that cannot do what is asked: set returns false, and action
    // returns an object with the reason.
    EXPECT_FALSE(node.set("/MQTT/a", "1"));
    auto answer = node.action("/MQTT/a", "1");
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), "action not supported by mqtt");
    // The literal needs the delimiter x because the text "(not connected)" is followed by a quote,
    // and that pair would end a plain raw string.
    EXPECT_EQ(json(node.tree()), R"x([{"children":[{"name":"(not connected)","type":"info"}],"name":"MQTT","type":"device"}])x");
}

// One subscriber per topic: a second subscribe takes the topic over, and one unsubscribe
// leaves the topic without any.
TEST(MqttImpl, SubscribeChecksPathsAndKeepsOneSubscriberPerTopic) {
    tvq::test::LogCapture log;
    MqttImpl node("id-1", "Broker", "127.0.0.1", 1883, "", &log.logger());
    tvq::test::ValueInbox inbox;
    EXPECT_FALSE(node.subscribe("/other/x", inbox.callback()));
    EXPECT_FALSE(node.subscribe("/MQTT/", inbox.callback()));
    EXPECT_TRUE(log.contains("MQTT subscribe: bad path '/other/x'"));
    // Clears the two refusals above, so the empty log checked below speaks for unsubscribe alone.
    // It refuses a foreign path and a topic without subscriber silently.
    log.clear();
    EXPECT_FALSE(node.unsubscribe("/other/x"));
    EXPECT_FALSE(node.unsubscribe("/MQTT/a/b"));
    EXPECT_TRUE(log.lines().empty());

    EXPECT_TRUE(node.subscribe("/MQTT/a/b", inbox.callback()));
    EXPECT_TRUE(node.subscribe("/MQTT/a/b", inbox.callback()));
    EXPECT_TRUE(node.subscribe("/MQTT/a/c", inbox.callback()));
    EXPECT_TRUE(log.contains("MQTT subscribe: a/b"));
    EXPECT_TRUE(node.unsubscribe("/MQTT/a/b"));
    // Two subscribes were made on this topic, yet the second unsubscribe finds nothing. The later
    // one replaced the earlier; they are not counted.
    EXPECT_FALSE(node.unsubscribe("/MQTT/a/b"));
    EXPECT_TRUE(node.unsubscribe("/MQTT/a/c"));
}

TEST(MqttImpl, DeadPortFails) {
    tvq::test::LogCapture log;
    MqttImpl node("id-1", "Broker", "127.0.0.1", tvq::test::MosquittoBroker::freePort(), "", &log.logger());
    // True means only that the attempt was started. The refusal comes later through the state and
    // the log, which is why both are waited for.
    EXPECT_TRUE(node.connect());
    ASSERT_TRUE(tvq::test::waitState(node, Failed));
    EXPECT_TRUE(log.waitFor("MQTT TCP handshake failed: Connection refused"));
    EXPECT_TRUE(log.waitFor("MQTT connection lost: Connection refused"));
    // A failed node stays Failed until it is told to disconnect, which takes it to Disconnected.
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

TEST(MqttImpl, ConnackRefusalsByName) {
    const struct {
        uint8_t code;
        const char* name;
    } cases[] = {{1, "unacceptable_protocol_version"}, {2, "identifier_rejected"}, {3, "server_unavailable"},
                 {4, "bad_user_name_or_password"}, {5, "not_authorized"}};
    for (const auto& c : cases) {
        // A broker that reads the CONNECT and answers it with the refusal.
        Poco::Net::ServerSocket server(Poco::Net::SocketAddress("127.0.0.1", 0));
        // The code is copied into the thread, while the server is used by reference. The join at
        // the end of each round keeps the server alive for as long as the thread needs it.
        std::thread broker([&server, code = c.code] {
            Poco::Net::StreamSocket client = server.acceptConnection();
            char buffer[256];
            client.receiveBytes(buffer, sizeof buffer);
            // A CONNACK in full: packet type 0x20, a remaining length of 2, no session flag, and
            // the return code that the node must turn into a name.
            const unsigned char connack[] = {0x20, 0x02, 0x00, code};
            client.sendBytes(connack, sizeof connack);
            client.setReceiveTimeout(Poco::Timespan(5, 0));
            // Holds the connection open until the node closes it, at most 5 seconds between reads.
            // A timeout or a reset is thrown as an exception, and one that left the thread
            // function would terminate the whole program.
            try {
                while (client.receiveBytes(buffer, sizeof buffer) > 0) {
                }
            } catch (...) {
            }
        });
        tvq::test::LogCapture log;
        MqttImpl node("id-1", "Broker", "127.0.0.1", server.address().port(), "pw", &log.logger());
        ASSERT_TRUE(node.connect());
        EXPECT_TRUE(tvq::test::waitState(node, Failed)) << c.name;
        EXPECT_TRUE(log.waitFor(std::string("MQTT CONNECT failed: ") + c.name)) << c.name;
        EXPECT_TRUE(log.waitFor(std::string("MQTT connection lost: ") + c.name)) << c.name;
        node.disconnect();
        broker.join();
    }
}

TEST(MqttTopicTree, WeightCountsEveryLevelsPathSoDeepTopicsCostMore) {
    const std::size_t flat = nodes::mqttTopicWeight("abcdef", "v");
    const std::size_t deep = nodes::mqttTopicWeight("a/b/c/d/e/f", "v");
    EXPECT_GT(deep, flat);
    // The value counts one for each byte, so five more bytes weigh exactly 5 more on the same
    // topic.
    EXPECT_EQ(nodes::mqttTopicWeight("a/b", "12345") - nodes::mqttTopicWeight("a/b", ""), 5u);
    // Empty levels add no folder: "a//b" weighs like "a/b" plus its one extra byte.
    EXPECT_EQ(nodes::mqttTopicWeight("a//b", ""), nodes::mqttTopicWeight("a/b", "") + 1);
    // A topic of many levels within the length limit weighs far more than its bytes.
    std::string many;
    for (int i = 0; i < 500; ++i) many += "a/";
    // The string has 1000 bytes in 500 levels. The paths of the levels are 1, 3, 5 and so on up to
    // 999 bytes long, together 250000, which alone is 250 times the topic's length. Counting just
    // the topic's bytes would let such topics slip under a byte limit.
    EXPECT_GT(nodes::mqttTopicWeight(many, ""), 100u * many.size());
}
