// The MQTT node's topic table against a flooding publisher on a real mosquitto broker: the
// caps on topics, topic length, payload and bytes hold, drops are counted and shown, and the
// memory of a flood is given back when the node lets go of it.
#include "automation/SanitizerBuild.h"
#include "nodes/control/MqttImpl.h"
#include "peers/MosquittoBroker.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PythonPeer.h"
#include "support/ResidentMemory.h"
#include "support/ValueInbox.h"

#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace tvq;
using tvq::nodes::MqttImpl;
using tvq::test::eventually;
using tvq::test::kMiB;
using tvq::test::LogCapture;
using tvq::test::MosquittoBroker;
using tvq::test::PythonPeer;
using tvq::test::residentBytes;
using tvq::test::ValueInbox;
using tvq::test::waitState;

namespace {

Poco::JSON::Array::Ptr topLevel(MqttImpl& node) { return node.tree()->getObject(0)->getArray("children"); }

// The tree's notice of a full table, empty when it shows none.
std::string notice(MqttImpl& node) {
    const auto children = topLevel(node);
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto entry = children->getObject(static_cast<unsigned>(i));
        const auto name = entry->getValue<std::string>("name");
        if (entry->getValue<std::string>("type") == "info" && name.find("limit reached") != std::string::npos)
            return name;
    }
    return {};
}

// Runs the flooding publisher to its end (its last message is "flooded" on zz/last).
void flood(const MosquittoBroker& broker, int count, std::size_t payloadBytes, const std::string& pattern) {
    PythonPeer publisher("mqtt_flood.py", {std::to_string(broker.port()), std::to_string(count),
                                           std::to_string(payloadBytes), pattern});
    ASSERT_EQ(publisher.readLine(), "connected");
    ASSERT_EQ(publisher.readUntil("sent "), "sent " + std::to_string(count));
    ASSERT_EQ(publisher.wait(), 0);
}

struct FloodedNode {
    MosquittoBroker broker;
    LogCapture log;
    MqttImpl node{"node-flood", "Flood", "127.0.0.1", broker.port(), "", &log.logger()};
    ValueInbox last;

    FloodedNode() {
        // Published after the flood: once it arrives, every flood message before it has too.
        EXPECT_TRUE(node.subscribe("/MQTT/zz/last", last.callback()));
        EXPECT_TRUE(node.connect());
        EXPECT_TRUE(waitState(node, Connected));
        EXPECT_TRUE(log.waitFor("MQTT subscribed '#' - entering recv loop", 1, std::chrono::seconds(30)));
    }
    // Waits until the node has taken everything published so far; `mark` is published on
    // zz/last first unless it is the flood's own last message.
    bool drained(const std::string& mark) {
        if (mark != "flooded") broker.publish("zz/last", mark);
        // A hundred thousand messages take minutes through ThreadSanitizer's checks.
        return eventually([&] {
            const auto values = last.valuesOf("/MQTT/zz/last");
            return !values.empty() && values.back() == mark;
        }, kSanitizerBuild ? 240 : 60);
    }
};

std::size_t topicLeaves(const Poco::JSON::Array::Ptr& children) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto entry = children->getObject(static_cast<unsigned>(i));
        const auto type = entry->getValue<std::string>("type");
        if (type == "topic") ++n;
        else if (type == "folder") n += (entry->has("value") ? 1 : 0) + topicLeaves(entry->getArray("children"));
    }
    return n;
}

} // namespace

TEST(MqttFlood, TopicCountStopsAtItsLimitAndKnownTopicsStillUpdate) {
    FloodedNode c;
    flood(c.broker, static_cast<int>(MqttImpl::kMaxTopics) + 5000, 1, "flood/{}");
    ASSERT_TRUE(c.drained("flooded"));
    EXPECT_EQ(c.log.count("MQTT topics limit reached", Poco::Message::PRIO_WARNING), 1u);
    const std::string shown = notice(c.node);
    ASSERT_FALSE(shown.empty());
    // 5000 flood topics and zz/last came after the table was full.
    EXPECT_EQ(shown.rfind("MQTT topics limit reached: 5001 dropped", 0), 0u) << shown;

    ValueInbox early;
    ASSERT_TRUE(c.node.subscribe("/MQTT/flood/7", early.callback()));
    ASSERT_TRUE(early.waitFor(1));
    c.broker.publish("flood/7", "updated");
    ASSERT_TRUE(c.drained("2"));
    EXPECT_EQ(early.valuesOf("/MQTT/flood/7").back(), "updated") << "a known topic is still updated";

    // The tree of the full table is whole: every stored topic, and the notice.
    const auto flooded = topLevel(c.node);
    EXPECT_EQ(topicLeaves(flooded), MqttImpl::kMaxTopics);
}

TEST(MqttFlood, TopicAndPayloadAboveTheirLimitsAreDroppedNotDelivered) {
    FloodedNode c;
    ValueInbox inbox;
    const std::string longTopic(MqttImpl::kMaxTopicBytes + 1, 't');
    const std::string longestTopic(MqttImpl::kMaxTopicBytes, 'u');
    ASSERT_TRUE(c.node.subscribe("/MQTT/big", inbox.callback()));
    ASSERT_TRUE(c.node.subscribe("/MQTT/" + longTopic, inbox.callback()));
    ASSERT_TRUE(c.node.subscribe("/MQTT/" + longestTopic, inbox.callback()));

    Poco::TemporaryFile tooBig, largest;
    std::ofstream(tooBig.path(), std::ios::binary) << std::string(MqttImpl::kMaxPayloadBytes + 1, 'x');
    std::ofstream(largest.path(), std::ios::binary) << std::string(MqttImpl::kMaxPayloadBytes, 'y');
    c.broker.publishFile("big", tooBig.path());
    c.broker.publish(longTopic, "lost");
    c.broker.publish(longestTopic, "kept");
    c.broker.publishFile("big", largest.path());
    ASSERT_TRUE(c.drained("1"));

    const auto values = inbox.valuesOf("/MQTT/big");
    ASSERT_EQ(values.size(), 1u) << "only the payload within the limit reached the subscriber";
    EXPECT_EQ(values[0].size(), MqttImpl::kMaxPayloadBytes);
    EXPECT_TRUE(inbox.valuesOf("/MQTT/" + longTopic).empty());
    EXPECT_EQ(inbox.valuesOf("/MQTT/" + longestTopic), std::vector<std::string>{"kept"});
    EXPECT_EQ(c.log.count("MQTT topics limit reached", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(notice(c.node).rfind("MQTT topics limit reached: 2 dropped", 0), 0u) << notice(c.node);
}

TEST(MqttFlood, MemoryOfAFloodStaysBoundedAndIsGivenBackOnDisconnect) {
    const std::size_t before = residentBytes();
    {
        FloodedNode c;
        flood(c.broker, 100000, 1024, "site/room{}/value");
        ASSERT_TRUE(c.drained("flooded"));
        const std::size_t flooded = residentBytes();
        EXPECT_FALSE(notice(c.node).empty()) << "the byte limit was reached";
        // The table holds at most 32 MB as weighed; the rest is the tree's and the allocator's share.
        if (tvq::test::kResidentBoundsApply) {
            EXPECT_LT(flooded, before + 120 * kMiB) << "before " << before / kMiB << " MB, after " << flooded / kMiB;
        }
        {
            const auto tree = c.node.tree();
            const std::size_t withTree = residentBytes();
            std::printf("MQTT flood RSS: before %zu MB, flooded %zu MB, with tree %zu MB\n", before / kMiB,
                        flooded / kMiB, withTree / kMiB);
            if (tvq::test::kResidentBoundsApply) {
                EXPECT_LT(withTree, before + 250 * kMiB) << "while a tree of the full table is held";
            }
        }
        c.node.disconnect();
    }
    const std::size_t after = residentBytes();
    std::printf("MQTT flood RSS: after disconnect %zu MB\n", after / kMiB);
    if (tvq::test::kResidentBoundsApply) {
        EXPECT_LT(after, before + 30 * kMiB) << "given back after the node let go of the flood";
    }
}
