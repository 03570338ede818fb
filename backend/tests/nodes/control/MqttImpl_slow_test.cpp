// The MQTT node against a real mosquitto broker on a loopback port of the test's own.
#include "core/NodeManager.h"
#include "nodes/control/MqttImpl.h"
#include "peers/MosquittoBroker.h"
#include "support/Eventually.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/TrackedThreads.h"
#include "support/ValueInbox.h"

#include <Poco/Environment.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace tvq;
using tvq::nodes::MqttImpl;
using tvq::test::eventually;
using tvq::test::LogCapture;
using tvq::test::MosquittoBroker;
using tvq::test::ValueInbox;
using tvq::test::waitState;

namespace {

// The entry of a tree's children array named `name`, null when missing.
Poco::JSON::Object::Ptr entry(const Poco::JSON::Array::Ptr& children, const std::string& name) {
    // An entry without children hands in a null array here, and the check lets the lookup end in
    // null instead of a dereference. If two siblings had the same name, the first would be
    // returned.
    for (std::size_t i = 0; children && i < children->size(); ++i) {
        auto e = children->getObject(static_cast<unsigned>(i));
        if (e->getValue<std::string>("name") == name) return e;
    }
    return nullptr;
}

// The tree is an array with the MQTT device as its first element. Its children are either the
// first topic levels or a single info line, such as "(not connected)".
Poco::JSON::Array::Ptr topLevel(MqttImpl& node) { return node.tree()->getObject(0)->getArray("children"); }

// Only the newest value counts, so values from earlier in a test may stand before it. The
// emptiness check must come first, because back() on an empty vector is undefined.
bool lastIs(ValueInbox& inbox, const std::string& path, const std::string& value) {
    const auto values = inbox.valuesOf(path);
    return !values.empty() && values.back() == value;
}

} // namespace

// Follows one topic from publish to subscriber and tree, then replaces its payload with raw bytes
// and disconnects. The checks build on each other: the values published early are the ones found
// later in the tree and by the late subscriber.
TEST(MqttBroker, TopicsBecomeTreeAndReachSubscribersByteForByte) {
    MosquittoBroker broker;
    LogCapture log;
    MqttImpl node("node-a", "Broker", "127.0.0.1", broker.port(), "", &log.logger());
    // The second subscriber of a topic takes it over from the first.
    ValueInbox first, second;
    // Subscribing works before there is a connection. The node keeps the callback by topic and
    // serves it once messages come in.
    ASSERT_TRUE(node.subscribe("/MQTT/plant/boiler/temp", first.callback()));
    ASSERT_TRUE(node.subscribe("/MQTT/plant/boiler/temp", second.callback()));
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_TRUE(node.connect()) << "a running connection is left alone";
    // The Connected state does not yet mean that the broker has taken the '#' subscription. A
    // message published without the retain flag before that point would be lost, so the publishing
    // below waits for this line.
    ASSERT_TRUE(log.waitFor("MQTT subscribed '#' - entering recv loop"));
    EXPECT_TRUE(log.contains("MQTT clientId = NORV"));
    EXPECT_TRUE(log.contains("MQTT connect issued: tcp://127.0.0.1:" + std::to_string(broker.port())));
    // The broker is fresh and '#' does not match topics beginning with '$', so its own $SYS topics
    // leave the table empty and the info line shows. The three escaped bytes are the UTF-8 form of
    // the dash in its text.
    EXPECT_EQ(entry(topLevel(node), "(connected \xE2\x80\x94 no messages received yet)")->getValue<std::string>("type"),
              "info");

    broker.publish("plant/boiler/temp", "71.5");
    broker.publish("plant", "site");
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(second.valuesOf("/MQTT/plant/boiler/temp"), std::vector<std::string>{"71.5"});

    // Bytes no text encoding survives: NUL, 0xFF, a lone UTF-8 continuation byte.
    const std::string raw("\x00\xff\x80 ok\n", 6);
    // The payload goes through a file because its first byte is NUL, which would end a C string or
    // a command argument before anything was sent.
    Poco::TemporaryFile file;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before publishFile reads it.
    std::ofstream(file.path(), std::ios::binary) << raw;
    broker.publishFile("plant/boiler/temp", file.path());
    ASSERT_TRUE(second.waitFor(2));
    EXPECT_EQ(second.valuesOf("/MQTT/plant/boiler/temp").back(), raw);
    EXPECT_EQ(first.size(), 0u) << "a replaced subscriber hears nothing more";

    ASSERT_TRUE(eventually([&] { return entry(topLevel(node), "plant") != nullptr; }));
    auto plant = entry(topLevel(node), "plant");
    // "plant" got a message of its own and is also the parent of "boiler", so it is a folder that
    // carries a value. A plain topic entry would have no place for the children.
    EXPECT_EQ(plant->getValue<std::string>("type"), "folder");
    EXPECT_EQ(plant->getValue<std::string>("value"), "site");
    auto temp = entry(entry(plant->getArray("children"), "boiler")->getArray("children"), "temp");
    EXPECT_EQ(temp->getValue<std::string>("type"), "topic");
    // The path in the tree is the bare MQTT topic. The "/MQTT/" prefix belongs only to the paths
    // given to subscribe and unsubscribe.
    EXPECT_EQ(temp->getValue<std::string>("path"), "plant/boiler/temp");
    EXPECT_EQ(temp->getValue<std::string>("value"), raw);

    // A late subscriber gets the stored value at once.
    ValueInbox late;
    // The stored value is delivered during the subscribe call itself, which is why the next line
    // reads the inbox without waiting.
    ASSERT_TRUE(node.subscribe("/MQTT/plant", late.callback()));
    EXPECT_EQ(late.valuesOf("/MQTT/plant"), std::vector<std::string>{"site"});

    // By the time disconnect returns, the state is Disconnected and the tree has dropped its
    // topics for the info line, so neither check below waits.
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_NE(entry(topLevel(node), "(not connected)"), nullptr);
}

TEST(MqttBroker, RetainedValueArrivesOnSubscribe) {
    MosquittoBroker broker;
    // Published with the retain flag before the node exists, so the broker must keep the value and
    // hand it over when the node's subscription arrives. That is also why this test needs no wait
    // for the subscription before publishing.
    broker.publish("studio/onair", "1", true);
    LogCapture log;
    MqttImpl node("node-a", "Broker", "127.0.0.1", broker.port(), "", &log.logger());
    ValueInbox inbox;
    ASSERT_TRUE(node.subscribe("/MQTT/studio/onair", inbox.callback()));
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.valuesOf("/MQTT/studio/onair"), std::vector<std::string>{"1"});
}

TEST(MqttBroker, UserAndPasswordAndRefusals) {
    // The node's constructor takes a password but no user name. The first case connects only
    // because the node sends this same name by itself.
    const MosquittoBroker::User user{"tolvareen", "s3cret pass"};
    MosquittoBroker broker(user);
    const struct {
        const char* password;
        NodeState state;
        const char* logLine;
    } cases[] = {
        {"s3cret pass", Connected, "MQTT CONNACK ok - subscribing '#'"},
        {"wrong", Failed, "MQTT CONNECT failed: not_authorized"},
        {"", Failed, "MQTT CONNECT failed: not_authorized"},
    };
    // The broker is shared by the cases, while log and node are new for each one, so a line logged
    // for one password cannot satisfy the check for the next.
    for (const auto& c : cases) {
        LogCapture log;
        MqttImpl node("node-a", "Broker", "127.0.0.1", broker.port(), c.password, &log.logger());
        ASSERT_TRUE(node.connect());
        EXPECT_TRUE(waitState(node, c.state)) << c.password;
        // The lambda joins the captured lines into the failure message. It runs only when the
        // expectation fails, since the macro evaluates what is streamed to it only then.
        EXPECT_TRUE(log.waitFor(c.logLine)) << c.password << "\n" << [&] {
            std::string all;
            for (const auto& line : log.lines()) all += line.text + "\n";
            return all;
        }();
        for (const auto& line : log.lines()) {
            // The password must not show up in the log. An empty search string is found at
            // position 0 of any line, so a case without a password would fail here for no reason
            // and is left out.
            if (*c.password) {
                EXPECT_EQ(line.text.find(c.password), std::string::npos) << line.text;
            }
        }
        if (c.state == Connected) {
            ValueInbox inbox;
            ASSERT_TRUE(node.subscribe("/MQTT/x", inbox.callback()));
            broker.publish("x", "y", false, user);
            EXPECT_TRUE(inbox.waitFor(1));
        } else {
            EXPECT_TRUE(log.contains("MQTT connection lost: "));
        }
    }
}

TEST(MqttBroker, NoConnackFailsWithin15SecondsAndCloses) {
    // Port 0 lets the system choose a free port. The listening socket completes the TCP handshake
    // but nothing ever answers the CONNECT, so the node is left waiting for its CONNACK.
    Poco::Net::ServerSocket silent(Poco::Net::SocketAddress("127.0.0.1", 0));
    LogCapture log;
    MqttImpl node("node-a", "Broker", "127.0.0.1", silent.address().port(), "", &log.logger());
    // Taken before connect, so the measured time covers the node's whole wait and cannot come out
    // too short.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(node.connect());
    Poco::Net::StreamSocket accepted = silent.acceptConnection();
    ASSERT_TRUE(waitState(node, Failed));
    // Not before the 15 s (a busy machine can only make it later; a hang meets waitState's deadline).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(14));
    EXPECT_TRUE(log.contains("MQTT no CONNACK within 15 s"));
    EXPECT_TRUE(log.waitFor("MQTT connection lost: no CONNACK within 15 s"));
    // The node closed its side: after the CONNECT it sent, the socket reads end of stream.
    accepted.setReceiveTimeout(Poco::Timespan(tvq::test::kHangDeadline.count(), 0));
    char buffer[256];
    int n = 0;
    // The first reads return the bytes of the CONNECT, possibly in pieces, and 0 comes only when
    // the node has closed its end. If it never closes, the receive timeout throws and the test
    // fails instead of hanging.
    do {
        n = accepted.receiveBytes(buffer, sizeof buffer);
    } while (n > 0);
    EXPECT_EQ(n, 0);
}

// The same node object goes through Connected, Failed and Connected again. The subscriber is
// registered only once, before the first connect, so the last message also shows that
// subscriptions survive a lost connection.
TEST(MqttBroker, BrokerKilledFailsAndRetryReconnects) {
    MosquittoBroker broker;
    LogCapture log;
    MqttImpl node("node-a", "Broker", "127.0.0.1", broker.port(), "", &log.logger());
    ValueInbox inbox;
    ASSERT_TRUE(node.subscribe("/MQTT/a", inbox.callback()));
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(waitState(node, Connected));
    ASSERT_TRUE(log.waitFor("MQTT subscribed '#'"));
    broker.publish("a", "before");
    ASSERT_TRUE(inbox.waitFor(1));

    broker.kill();
    ASSERT_TRUE(waitState(node, Failed));
    EXPECT_TRUE(log.waitFor("MQTT recv error: "));
    EXPECT_TRUE(log.waitFor("MQTT connection lost: "));

    // What the registry's retry does: connect again on the failed node.
    broker.start();
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(waitState(node, Connected));
    // The log still holds the line of the first connection, so the count of 2 is what ties this
    // wait to the new subscription.
    ASSERT_TRUE(log.waitFor("MQTT subscribed '#'", 2));
    broker.publish("a", "after");
    // The inbox already holds "before", so waiting for one value would pass at once. Comparing the
    // last value waits for the message sent after the restart.
    ASSERT_TRUE(eventually([&] { return lastIs(inbox, "/MQTT/a", "after"); }));
}

TEST(MqttBroker, TwoNodesSideBySide) {
    MosquittoBroker broker;
    LogCapture log;
    // The two identifiers differ in their first characters because only the start of a node id
    // fits into the MQTT client id. A broker closes the older connection when a second client
    // arrives with the same id, so equal ids would make the nodes throw each other out.
    MqttImpl one("11111111-0000-4000-8000-000000000001", "One", "127.0.0.1", broker.port(), "", &log.logger());
    MqttImpl two("22222222-0000-4000-8000-000000000002", "Two", "127.0.0.1", broker.port(), "", &log.logger());
    ValueInbox a, b;
    ASSERT_TRUE(one.subscribe("/MQTT/t", a.callback()));
    ASSERT_TRUE(two.subscribe("/MQTT/t", b.callback()));
    ASSERT_TRUE(one.connect());
    ASSERT_TRUE(waitState(one, Connected));
    ASSERT_TRUE(two.connect());
    ASSERT_TRUE(waitState(two, Connected));
    ASSERT_TRUE(log.waitFor("MQTT subscribed '#'", 2));
    for (int i = 0; i < 3; ++i) broker.publish("t", std::to_string(i));
    ASSERT_TRUE(a.waitFor(3));
    ASSERT_TRUE(b.waitFor(3));
    // A takeover would show as a lost connection shortly after the second connect. Its absence
    // cannot be waited for, so the test allows it this much time before looking at states and log.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(one.state(), Connected);
    EXPECT_EQ(two.state(), Connected);
    EXPECT_FALSE(log.contains("MQTT connection lost"));
}

TEST(MqttBroker, RegistryRetryReconnectsAfterBrokerRestart) {
    MosquittoBroker broker;
    LogCapture log;
    // Declared before the manager, like the log, and so destroyed after it, even when an assertion
    // ends the test early. The manager starts its threads through the starter taken from here.
    tvq::test::TrackedThreads threads;
    NodeManager::Kinds kinds;
    kinds.create = [](const std::string& type, std::string id, const std::string& name, const std::string& host,
                      uint16_t port, const std::string& password, Poco::Logger* logger) -> NodeManager::NodePtr {
        if (type != "mqtt") return {};
        return std::make_shared<MqttImpl>(std::move(id), name, host, port, password, logger);
    };
    NodeManager::Tuning tuning;
    tuning.startThread = threads.starter();
    auto manager = std::make_unique<NodeManager>(log.logger(), kinds, tuning);
    // Set before the node is added, so that the retries below come about once a second.
    manager->setRetrySeconds(1);
    // Adding the node is enough to start its connection; the test never calls connect itself,
    // neither here nor after the restart.
    ASSERT_TRUE(manager->addNode("n1", "mqtt", "Broker", "127.0.0.1", broker.port(), "", ""));
    auto node = manager->getNode("n1");
    ASSERT_TRUE(node);
    ASSERT_TRUE(waitState(*node, Connected));
    // The broker goes away only after it acknowledged the first subscription, so the one after the
    // restart is the second line.
    ASSERT_TRUE(log.waitFor("MQTT subscribed '#'"));

    broker.kill();
    ASSERT_TRUE(waitState(*node, Failed));
    // Retries fail while the broker is away and succeed once it is back.
    ASSERT_TRUE(log.waitFor("MQTT TCP handshake failed: Connection refused"));
    EXPECT_NE(node->state(), Connected);
    broker.start();
    ASSERT_TRUE(waitState(*node, Connected));
    // The pointer fetched before the broker was killed is still the live node: the retry
    // reconnects the existing object and does not create another one.
    ValueInbox inbox;
    ASSERT_TRUE(node->subscribe("/MQTT/back", inbox.callback()));
    ASSERT_TRUE(log.waitFor("MQTT subscribed '#'", 2));
    broker.publish("back", "again");
    EXPECT_TRUE(inbox.waitFor(1));

    manager->disconnectAll();
    // The manager must be gone before the threads are waited for, so the check covers those that
    // end only with it. The local pointer keeps the node itself alive until the end of the test.
    manager.reset();
    EXPECT_TRUE(threads.waitAll());
}

// A name with two addresses, the first refused (::1, where the broker does not listen): the
// node goes on to the second. The name lives in an /etc/hosts of a mount and network
// namespace of the test's own: the test runs itself again under unshare.
TEST(MqttBroker, EveryAddressOfTheNameIsTried) {
    if (std::system("command -v unshare >/dev/null 2>&1") != 0) GTEST_SKIP() << "unshare is not installed";
    Poco::TemporaryFile hosts;
    std::ofstream(hosts.path()) << "::1 tvq-dual-stack\n127.0.0.1 tvq-dual-stack\n";
    char self[4096] = {};
    // readlink writes no terminating NUL. One byte of the zeroed buffer is held back, so the path
    // is a proper string even if it fills the rest.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    Poco::Process::Env env;
    // The variable does two jobs: it carries the path of the prepared hosts file, and its presence
    // tells the other test that it runs inside the namespace.
    env["TVQ_MQTT_HOSTS"] = hosts.path();
    Poco::Pipe out;
    Poco::ProcessHandle handle = Poco::Process::launch(
        "unshare", {"-rnm", self, "--gtest_filter=MqttBroker.EveryAddressInsideNamespace"}, std::string(), nullptr,
        &out, &out, env);
    Poco::PipeInputStream stream(out);
    // Reads until the child closes its output, and only then waits for its exit. The other way
    // round, a child that filled the pipe would block and never end.
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const int code = handle.wait();
    // unshare puts its name before its own errors, for example where user namespaces are not
    // permitted. That says nothing about the node, so the test is skipped.
    if (text.find("unshare:") != std::string::npos) GTEST_SKIP() << "no namespaces here: " << text;
    EXPECT_EQ(code, 0) << text;
    // The exit code alone is not enough: a run that skipped its test, or whose filter matched
    // none, also ends with 0.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

TEST(MqttBroker, EveryAddressInsideNamespace) {
    const std::string hosts = Poco::Environment::get("TVQ_MQTT_HOSTS", "");
    if (hosts.empty()) GTEST_SKIP() << "runs only inside its namespace";
    // A new network namespace starts with its loopback interface down, so this must come before
    // the broker can be reached on 127.0.0.1.
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    // The bind mount covers /etc/hosts only within this mount namespace; the machine's own file
    // stays as it is.
    ASSERT_EQ(std::system(("mount --bind '" + hosts + "' /etc/hosts").c_str()), 0);
    MosquittoBroker broker;
    LogCapture log;
    MqttImpl node("node-a", "Broker", "tvq-dual-stack", broker.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_TRUE(waitState(node, Connected));
    EXPECT_TRUE(log.waitFor("MQTT connect issued: tcp://tvq-dual-stack:" + std::to_string(broker.port())));
    node.disconnect();
}
