/*
 * Drives NodeManager through adding, updating, removing, listing and option checks, with kinds
 * from FakeNodeKinds in place of real devices. The fixture builds one manager, records the events
 * its listener receives, and has connect and disconnect threads started through a tracker. A
 * typical test changes the registry, takes the recorded events, then waits on the fake node for
 * work done in another thread. Registry contents and events can be checked as soon as a call
 * returns, while connects and disconnects have to be waited for.
 */
#include "core/NodeManager.h"

#include "support/FakeNode.h"
#include "support/HangDeadline.h"
#include "support/NodeBoundLimits.h"
#include "support/LogCapture.h"
#include "support/TrackedThreads.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>

namespace tvq {
namespace {

using test::FakeNode;
using test::FakeNodeKinds;
using test::LogCapture;
using test::TrackedThreads;

// One delivered event together with what the registry answered at that moment, which shows whether
// the change was made before the listeners were told.
struct EventRecord {
    NodeEvent event;
    std::string id;
    // True for Added and Replaced, whose node can already be looked up, and false for Removed,
    // whose node is already gone.
    bool registered; // getNode(id) at delivery
};

class NodeManagerTest : public ::testing::Test {
protected:
    NodeManagerTest() {
        FakeNode::Descriptor other;
        other.type = "fake-usb";
        other.transport = OtherTransport;
        fakes.addKind(other);
        manager = std::make_unique<NodeManager>(log.logger(), fakes.kinds(), tuning());
        manager->addListener([this](NodeEvent event, const std::string& id) {
            // The lookup is made during delivery and before the mutex is taken, so the test's own
            // lock is not held while calling into the manager.
            const bool registered = manager->getNode(id) != nullptr;
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back({event, id, registered});
        });
    }

    ~NodeManagerTest() override {
        // The manager goes first, while the mutex and the events its listener uses still exist:
        // they are declared after it and would otherwise be destroyed before it. The wait comes
        // second, so that threads started by the teardown itself are covered too.
        manager.reset();
        EXPECT_TRUE(threads.waitAll()) << "connect or disconnect threads still running";
    }

    // Also used for the extra registries some tests build, so that their threads are waited for in
    // the destructor as well.
    NodeManager::Tuning tuning() const {
        NodeManager::Tuning tuning;
        tuning.startThread = threads.starter();
        return tuning;
    }

    std::vector<EventRecord> takeEvents() {
        std::lock_guard<std::mutex> lock(mutex);
        // Leaves the list empty, so the next call returns just what arrived since this one. Tests
        // also call it and ignore the result to clear what their set-up produced.
        return std::exchange(events, {});
    }

    LogCapture log;
    FakeNodeKinds fakes;
    TrackedThreads threads;
    std::unique_ptr<NodeManager> manager;
    std::mutex mutex;
    std::vector<EventRecord> events;
};

TEST_F(NodeManagerTest, AddNewNodeMakesAUuidRegistersBeforeTellingAndDoesNotWaitForTheConnect) {
    // Set before the add, since the connect runs on another thread and could otherwise be over
    // before the test looks.
    fakes.setHoldConnects("fake", true);
    const std::string id = manager->addNewNode("fake", "Desk", "127.0.0.1", 9000, "pw", "");
    // A version 4 UUID in lower case: the third group starts with 4, the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    auto node = fakes.node(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(manager->getNode(id), node);
    // The add returned while the connect is still held on its own thread.
    ASSERT_TRUE(node->waitForHeldConnect());
    const auto seen = takeEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, NodeEvent::Added);
    EXPECT_EQ(seen[0].id, id);
    EXPECT_TRUE(seen[0].registered);
    node->releaseConnects();
    EXPECT_TRUE(node->waitForState(Connected));
}

// Type names are matched with their case, so "Fake" is as unknown as "nope". The adds that are
// given an id return false, while addNewNode, which returns an id, answers with an empty one.
TEST_F(NodeManagerTest, UnknownTypeIsRefusedWithAWarningAndNoEvent) {
    EXPECT_FALSE(manager->addNode("a", "nope", "", "", 0, "", ""));
    EXPECT_FALSE(manager->addNodeWithId("b", "Fake", "", "", 0, "", ""));
    EXPECT_EQ(manager->addNewNode("", "", "", 0, "", ""), "");
    EXPECT_EQ(manager->getNode("a"), nullptr);
    EXPECT_EQ(manager->getNode("b"), nullptr);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(log.count("addNode: unknown type 'nope'", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(log.count("addNode: unknown type 'Fake'", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_TRUE(manager->nodeIds().empty());
}

TEST_F(NodeManagerTest, AddNodeEmitsNothingAndAddNodeWithIdEmitsAdded) {
    ASSERT_TRUE(manager->addNode("stored", "fake", "n", "h", 1, "", ""));
    EXPECT_TRUE(takeEvents().empty());
    ASSERT_TRUE(manager->addNodeWithId("imported", "fake", "n", "h", 1, "", ""));
    const auto seen = takeEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, NodeEvent::Added);
    EXPECT_EQ(seen[0].id, "imported");
    EXPECT_TRUE(fakes.node("stored")->waitForConnects(1));
    EXPECT_TRUE(fakes.node("imported")->waitForConnects(1));
}

// A second node under a registered id replaces the first: the old one is disconnected,
// not left running unreachable.
TEST_F(NodeManagerTest, AddingUnderARegisteredIdReplacesTheOldNode) {
    ASSERT_TRUE(manager->addNodeWithId("n1", "fake", "first", "h", 1, "", ""));
    auto first = fakes.node("n1");
    ASSERT_TRUE(first->waitForState(Connected));
    takeEvents();

    ASSERT_TRUE(manager->addNodeWithId("n1", "fake", "second", "h", 2, "", ""));
    auto second = fakes.node("n1");
    ASSERT_NE(first, second);
    EXPECT_EQ(manager->getNode("n1"), second);
    EXPECT_TRUE(first->waitForDisconnects(1));
    EXPECT_TRUE(second->waitForConnects(1));
    auto seen = takeEvents();
    // One Replaced event stands for the whole exchange; listeners do not get a Removed and an
    // Added.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, NodeEvent::Replaced);
    EXPECT_TRUE(seen[0].registered);

    // The start-up add does the same without an event.
    ASSERT_TRUE(manager->addNode("n1", "fake", "third", "h", 3, "", ""));
    EXPECT_TRUE(second->waitForDisconnects(1));
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(manager->nodeIds().size(), 1u);
}

// updateNode takes no type, so the new node must get "fake-usb" from the one it replaces. Host,
// port and options come from the call, and the result is a new object with a connect of its own.
TEST_F(NodeManagerTest, UpdateKeepsIdAndTypeAndReplacesTheNode) {
    ASSERT_TRUE(manager->addNodeWithId("n1", "fake-usb", "old", "dev0", 0, "", ""));
    auto old = fakes.node("n1");
    ASSERT_TRUE(old->waitForState(Connected));
    takeEvents();

    ASSERT_TRUE(manager->updateNode("n1", "new", "dev1", 7, "pw", "{}"));
    auto fresh = fakes.node("n1");
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->type(), "fake-usb");
    EXPECT_EQ(fresh->host(), "dev1");
    EXPECT_EQ(fresh->port(), 7);
    EXPECT_EQ(fresh->options(), "{}");
    EXPECT_EQ(manager->getNode("n1"), fresh);
    EXPECT_TRUE(old->waitForDisconnects(1));
    EXPECT_TRUE(fresh->waitForConnects(1));
    const auto seen = takeEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, NodeEvent::Replaced);
    EXPECT_EQ(seen[0].id, "n1");

    EXPECT_FALSE(manager->updateNode("missing", "", "", 0, "", ""));
    EXPECT_TRUE(takeEvents().empty());
}

// An exception from the factory reaches the caller and must come before the registry is changed:
// n1 keeps the very same node, n2 does not appear and no event goes out.
TEST_F(NodeManagerTest, FailedCreationLeavesTheRegistryUntouched) {
    ASSERT_TRUE(manager->addNodeWithId("n1", "fake", "", "h", 1, "", ""));
    auto node = fakes.node("n1");
    takeEvents();

    fakes.setCreateThrows("fake", true);
    EXPECT_THROW(manager->updateNode("n1", "", "h", 2, "", ""), std::runtime_error);
    EXPECT_THROW(manager->addNodeWithId("n2", "fake", "", "h", 1, "", ""), std::runtime_error);
    EXPECT_EQ(manager->getNode("n1"), node);
    EXPECT_EQ(manager->getNode("n2"), nullptr);
    EXPECT_TRUE(takeEvents().empty());
    // While its creation throws, the type is reported as unknown; here the exception does not
    // reach the caller.
    EXPECT_FALSE(manager->isKnownType("fake"));
}

// Covers a factory that returns null instead of throwing: updateNode then answers false with a
// warning and keeps the old node registered.
TEST_F(NodeManagerTest, UpdateWhoseNodeCannotBeBuiltIsRefused) {
    // A factory that builds nothing for the host "refuse".
    NodeManager::Kinds base = fakes.kinds();
    NodeManager::Kinds picky = base;
    picky.create = [create = base.create](const std::string& type, std::string id, const std::string& name,
                                          const std::string& host, uint16_t port, const std::string& password,
                                          Poco::Logger* logger) -> NodeManager::NodePtr {
        if (host == "refuse") return nullptr;
        return create(type, std::move(id), name, host, port, password, logger);
    };
    NodeManager registry(log.logger(), picky, tuning());
    ASSERT_TRUE(registry.addNode("n1", "fake", "", "ok", 1, "", ""));
    auto node = registry.getNode("n1");
    EXPECT_FALSE(registry.updateNode("n1", "", "refuse", 1, "", ""));
    EXPECT_EQ(log.count("updateNode: create failed for type 'fake'", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(registry.getNode("n1"), node);
}

TEST_F(NodeManagerTest, RemoveTakesTheNodeOutBeforeTellingAndDisconnectsIt) {
    EXPECT_FALSE(manager->removeNode("missing"));
    EXPECT_TRUE(takeEvents().empty());

    ASSERT_TRUE(manager->addNodeWithId("n1", "fake", "", "h", 1, "", ""));
    auto node = fakes.node("n1");
    ASSERT_TRUE(node->waitForState(Connected));
    takeEvents();
    EXPECT_TRUE(manager->removeNode("n1"));
    const auto seen = takeEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, NodeEvent::Removed);
    EXPECT_FALSE(seen[0].registered);
    // The pointer taken before the removal keeps the node at hand for this wait, as the manager no
    // longer returns it.
    EXPECT_TRUE(node->waitForDisconnects(1));
    EXPECT_EQ(manager->getNode("n1"), nullptr);
    EXPECT_FALSE(manager->removeNode("n1"));
}

// Nodes a and b share an endpoint on purpose: unlike ids, endpoints need not be unique, so a count
// can be above one.
TEST_F(NodeManagerTest, EndpointsMatchHostPortAndTransportTextExactly) {
    ASSERT_TRUE(manager->addNode("a", "fake", "", "192.168.1.10", 80, "", ""));
    ASSERT_TRUE(manager->addNode("b", "fake", "", "192.168.1.10", 80, "", ""));
    ASSERT_TRUE(manager->addNode("c", "fake", "", "192.168.1.10", 81, "", ""));
    ASSERT_TRUE(manager->addNode("u", "fake-usb", "", "hid0", 0, "", ""));

    struct Case {
        const char* transport;
        const char* host;
        uint16_t port;
        std::size_t count;
    };
    const Case cases[] = {
        {"tcp", "192.168.1.10", 80, 2}, {"tcp", "192.168.1.10", 81, 1}, {"TCP", "192.168.1.10", 80, 0},
        {"tcp", "192.168.001.10", 80, 0}, {"udp", "192.168.1.10", 80, 0}, {"unknown", "hid0", 0, 1},
        {"tcp", "hid0", 0, 0},            {"tcp", "192.168.1.10", 82, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transport) + " " + c.host + ":" + std::to_string(c.port));
        EXPECT_EQ(manager->countByEndpoint(c.transport, c.host, c.port), c.count);
        auto found = manager->findByEndpoint(c.transport, c.host, c.port);
        EXPECT_EQ(found != nullptr, c.count > 0);
        if (found) {
            EXPECT_EQ(found->host(), c.host);
            EXPECT_EQ(found->port(), c.port);
        }
    }
    // Which of the two comes back is left open, so callers must not rely on it.
    const std::string either = manager->findByEndpoint("tcp", "192.168.1.10", 80)->id();
    EXPECT_TRUE(either == "a" || either == "b");
}

// Tokens start at 1, and 0 is the answer to an empty function, so a caller can tell that nothing
// was registered. A listener that throws is logged, and those after it are still called, in the
// order they were added.
TEST_F(NodeManagerTest, ListenerTokensAndFailingListeners) {
    NodeManager registry(log.logger(), fakes.kinds(), tuning());
    EXPECT_EQ(registry.addListener({}), 0u);
    std::vector<std::string> heard;
    std::mutex heardMutex;
    auto record = [&](const std::string& who) {
        std::lock_guard<std::mutex> lock(heardMutex);
        heard.push_back(who);
    };
    // The throwing listeners cover three forms of log text: what() for a standard exception, the
    // display text with its "I/O error" prefix for a POCO one, and a fixed phrase for anything
    // else, such as an int.
    const uint64_t t1 = registry.addListener([&](NodeEvent, const std::string&) {
        record("first");
        throw std::runtime_error("boom");
    });
    const uint64_t t2 = registry.addListener([&](NodeEvent, const std::string&) {
        record("second");
        throw Poco::IOException("wire cut");
    });
    const uint64_t t3 = registry.addListener([&](NodeEvent, const std::string&) {
        record("third");
        throw 42;
    });
    const uint64_t t4 = registry.addListener([&](NodeEvent, const std::string&) { record("fourth"); });
    EXPECT_EQ(t1, 1u);
    EXPECT_EQ(t2, 2u);
    EXPECT_EQ(t3, 3u);
    EXPECT_EQ(t4, 4u);
    // Removing a token that was not handed out changes nothing: all four listeners are still heard
    // below.
    registry.removeListener(0);
    registry.removeListener(99);

    ASSERT_TRUE(registry.addNodeWithId("n", "fake", "", "", 0, "", ""));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "third", "fourth"}));
    EXPECT_EQ(log.count("node listener failed: boom", Poco::Message::PRIO_ERROR), 1u);
    EXPECT_EQ(log.count("node listener failed: I/O error: wire cut", Poco::Message::PRIO_ERROR), 1u);
    EXPECT_EQ(log.count("node listener failed (unknown exception)", Poco::Message::PRIO_ERROR), 1u);

    heard.clear();
    registry.removeListener(t2);
    ASSERT_TRUE(registry.removeNode("n"));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third", "fourth"}));
    // Tokens are not reused: 2 has been given up by now, yet the next one is 5.
    EXPECT_EQ(registry.addListener([](NodeEvent, const std::string&) {}), 5u);
}

// Listeners have to be called without holding a lock that these calls need, or the add would block
// on itself.
TEST_F(NodeManagerTest, AListenerMayCallBackIntoTheRegistry) {
    std::string seenType;
    manager->addListener([&](NodeEvent event, const std::string& id) {
        // The removeNode below sends a Removed event to this same listener while Added is still
        // being handled. Returning here keeps that nested call from using a node that can no
        // longer be looked up.
        if (event != NodeEvent::Added) return;
        seenType = manager->getNode(id)->type();
        manager->listInstancesJson();
        manager->removeNode(id);
    });
    ASSERT_TRUE(manager->addNodeWithId("n", "fake", "", "", 0, "", ""));
    EXPECT_EQ(seenType, "fake");
    EXPECT_EQ(manager->getNode("n"), nullptr);
}

TEST_F(NodeManagerTest, ListsEveryNodeAsItsStatusJson) {
    EXPECT_EQ(manager->listInstancesJson()->size(), 0u);
    ASSERT_TRUE(manager->addNode("a", "fake", "Alpha", "h", 1, "", ""));
    ASSERT_TRUE(manager->addNode("b", "fake-usb", "Beta", "d", 0, "", ""));
    auto list = manager->listInstancesJson();
    ASSERT_EQ(list->size(), 2u);
    std::set<std::string> ids;
    for (unsigned i = 0; i < list->size(); ++i) ids.insert(list->getObject(i)->getValue<std::string>("id"));
    EXPECT_EQ(ids, (std::set<std::string>{"a", "b"}));
    auto listed = manager->nodeIds();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), ids);
}

// With an empty text no options are set on the node at all, whereas "{}" is not empty and is
// passed on.
TEST_F(NodeManagerTest, FactoryPassesOptionsOnlyWhenThereAreAny) {
    auto withOptions = manager->createNode("fake", "x", "", "", 0, "", "{}");
    auto without = manager->createNode("fake", "y", "", "", 0, "", "");
    EXPECT_EQ(std::static_pointer_cast<FakeNode>(withOptions)->setOptionsCount(), 1);
    EXPECT_EQ(std::static_pointer_cast<FakeNode>(without)->setOptionsCount(), 0);
    EXPECT_EQ(without->state(), Disconnected);
    // The factory neither connects nor registers.
    EXPECT_EQ(std::static_pointer_cast<FakeNode>(without)->connectCount(), 0);
    EXPECT_EQ(manager->getNode("y"), nullptr);
}

TEST_F(NodeManagerTest, KnownTypesAndKindListComeFromTheKindsHandedIn) {
    EXPECT_TRUE(manager->isKnownType("fake"));
    EXPECT_TRUE(manager->isKnownType("fake-usb"));
    EXPECT_FALSE(manager->isKnownType("FAKE"));
    auto list = manager->listAvailableTypesJson();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->getObject(1)->getValue<std::string>("transport"), "unknown");

    // Default-constructed kinds offer no types, and each call has to answer that with false or an
    // empty list instead of failing.
    NodeManager empty(log.logger(), NodeManager::Kinds(), tuning());
    EXPECT_FALSE(empty.isKnownType("fake"));
    EXPECT_EQ(empty.listAvailableTypesJson()->size(), 0u);
    EXPECT_FALSE(empty.addNode("x", "fake", "", "", 0, "", ""));
}

// White space alone, an empty object and null count as no options, and white space may surround
// the object. "NULL", an array, a number, an object with members and text after the object are
// refused.
TEST_F(NodeManagerTest, OptionlessKindsAcceptOnlyEmptyOptions) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"", true},        {"  \t ", true},   {"{ }", true},       {"null", true},
                          {"\n{}\t", true},  {"\v\f\r{}", true}, {"NULL", false},     {"[]", false},
                          {"{\"a\":1}", false}, {"0", false},     {"{}x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start as "stale" to show that the check overwrites them whether it accepts
        // or refuses: normalized ends up empty, and error is either empty or names the type.
        std::string normalized = "stale", error = "stale";
        EXPECT_EQ(manager->validateNodeOptions("fake", c.text, normalized, error), c.ok);
        EXPECT_EQ(normalized, "");
        EXPECT_EQ(error, c.ok ? "" : "node type 'fake' takes no options");
    }
}

TEST_F(NodeManagerTest, OptionsCheckOfTheKindsIsUsedWhenGiven) {
    NodeManager::Kinds kinds = fakes.kinds();
    kinds.checkOptions = [](const std::string& type, const std::string& text, std::string& normalized,
                            std::string& error) {
        // A check given in the kinds is asked about each type, so it has to hand on those it does
        // not treat specially.
        if (type != "fake") return validateOptionlessNodeOptions(type, text, normalized, error);
        normalized = "{\"checked\":true}";
        return true;
    };
    NodeManager registry(log.logger(), kinds, tuning());
    std::string normalized, error;
    EXPECT_TRUE(registry.validateNodeOptions("fake", "{\"x\":1}", normalized, error));
    EXPECT_EQ(normalized, "{\"checked\":true}");
    // normalized still holds the text from the call above, so this also shows that a refusal
    // clears it.
    EXPECT_FALSE(registry.validateNodeOptions("fake-usb", "{\"x\":1}", normalized, error));
    EXPECT_EQ(normalized, "");
    EXPECT_EQ(error, "node type 'fake-usb' takes no options");
}

// Adds and imports that check the bound at the same time, before any of them has added its
// nodes: the room one holds is not given to another, and comes back when the hold ends.
TEST_F(NodeManagerTest, HeldRoomCountsForEveryOtherCheckUntilItEnds) {
    test::limitNodesByDescriptors(*manager, 216, 100, true); // room for four
    NodeManager::RoomHold importing, adding, late;
    // Holding 3 of the 4 leaves 1, so a request for 2 is refused both as a hold and as a plain
    // question. The refused hold can be tried again with the 1 that fits, and then nothing is left
    // for late.
    EXPECT_EQ(manager->holdRoomToAdd(3, importing), "");
    EXPECT_NE(manager->holdRoomToAdd(2, adding).find("room for 1 more"), std::string::npos);
    EXPECT_NE(manager->refusalToAdd(2).find("room for 1 more"), std::string::npos);
    EXPECT_EQ(manager->holdRoomToAdd(1, adding), "");
    EXPECT_NE(manager->holdRoomToAdd(1, late), "");

    // Held nodes that arrive count twice until their hold ends: refused early, never late.
    ASSERT_FALSE(manager->addNewNode("fake", "held", "127.0.0.1", 1, "", "").empty());
    adding.release();
    // One node and the 3 places still held fill the room of 4: adding none is accepted, one more
    // is not.
    EXPECT_EQ(manager->refusalToAdd(0), "");
    EXPECT_NE(manager->refusalToAdd(1), "");
    importing = NodeManager::RoomHold(); // given up: its room comes back
    // With the 3 places back and 1 node present, 3 are free and late takes them all.
    EXPECT_EQ(manager->holdRoomToAdd(3, late), "");
    EXPECT_NE(manager->refusalToAdd(1), "");
    {
        // The move hands the hold over, so the room comes back when moved ends at the closing
        // brace, although late is still in scope.
        NodeManager::RoomHold moved(std::move(late));
    }
    EXPECT_EQ(manager->refusalToAdd(3), "");
}

// A replace gives back what the nodes it removes hold now: a failed node holds nothing of
// what is open, so taking it out makes no room beside the descriptors the service has open.
TEST_F(NodeManagerTest, LeavingNodesGiveBackOnlyWhatTheyHold) {
    test::limitNodesByDescriptors(*manager, 216, 100, false); // none of the 100 the nodes'
    fakes.setDefaultOutcome("fake", Failed);
    std::vector<std::string> leaving;
    for (int i = 0; i < 4; ++i) {
        leaving.push_back(manager->addNewNode("fake", "dead", "127.0.0.1", 1, "", ""));
        // Each node must have settled as Failed before the room is measured, since the answer
        // depends on its state at that time.
        ASSERT_TRUE(fakes.node(leaving.back())->waitForState(Failed, test::kHangDeadline));
    }
    EXPECT_NE(manager->refusalToAdd(8, leaving).find("100 open now, 4 per node): room for 4 more"), std::string::npos);
    EXPECT_EQ(manager->refusalToAdd(4, leaving), "");

    // Once connected, the same four nodes would give back 4 descriptors each, which is room for 4
    // nodes. Together with the 4 places already free that makes the 8 refused above.
    for (const std::string& id : leaving) fakes.node(id)->forceState(Connected);
    EXPECT_EQ(manager->refusalToAdd(8, leaving), "");
}

} // namespace
} // namespace tvq
