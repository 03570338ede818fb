#include "nodes/common/TreeBuilders.h"
#include "nodes/common/TreeReadGate.h"
#include "support/CompactJson.h"
#include "support/EarlierRead.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tvq::nodes;
using tvq::test::compactJson;
using tvq::test::splitEarlierRead;
using tvq::test::wholeSeconds;

namespace {

Poco::JSON::Array::Ptr treeNamed(const std::string& name) {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addErrorLeaf(children, name);
    return deviceTree("Device", children);
}

} // namespace

// While one read waits for a slow device, other callers are answered at once: first with
// the busy tree, later with the tree the last finished read built.
TEST(TreeReadGate, OneReadAtATimeOthersGetTheLastTree) {
    TreeReadGate gate;
    const auto busy = [] { return treeNamed("busy"); };

    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    auto slowRead = [&](const std::string& name) {
        return [&, name] {
            started.set_value();
            released.wait();
            return treeNamed(name);
        };
    };
    const Poco::Timestamp firstStarted;
    auto first = std::async(std::launch::async, [&] { return gate.read(slowRead("first"), busy); });
    started.get_future().wait();
    int readsMeanwhile = 0;
    auto counted = [&] {
        ++readsMeanwhile;
        return treeNamed("never");
    };
    EXPECT_EQ(compactJson(gate.read(counted, busy)), compactJson(treeNamed("busy")));
    release.set_value();
    EXPECT_EQ(compactJson(first.get()), compactJson(treeNamed("first")));
    EXPECT_EQ(readsMeanwhile, 0);

    const Poco::Timestamp firstDone;

    // The next read runs; a caller during it gets the first read's tree, in an array of its own,
    // ending with the time of that read.
    started = std::promise<void>();
    release = std::promise<void>();
    released = release.get_future().share();
    auto second = std::async(std::launch::async, [&] { return gate.read(slowRead("second"), busy); });
    started.get_future().wait();
    Poco::JSON::Array::Ptr meanwhile = gate.read(counted, busy);
    const auto earlier = splitEarlierRead(meanwhile);
    ASSERT_TRUE(earlier.found) << compactJson(meanwhile);
    EXPECT_EQ(earlier.tree, compactJson(treeNamed("first")));
    EXPECT_GE(earlier.readAt, wholeSeconds(firstStarted));
    EXPECT_LE(earlier.readAt, firstDone);
    meanwhile->add(1);
    Poco::JSON::Array::Ptr againTree = gate.read(counted, busy);
    // The kept tree is shared, not copied per caller: the entries are the same objects.
    EXPECT_EQ(againTree->getObject(0).get(), meanwhile->getObject(0).get());
    const auto again = splitEarlierRead(againTree);
    EXPECT_EQ(again.tree, compactJson(treeNamed("first")));
    EXPECT_EQ(again.readAt, earlier.readAt);
    release.set_value();
    // A fresh read carries no such entry.
    EXPECT_EQ(compactJson(second.get()), compactJson(treeNamed("second")));
    EXPECT_EQ(readsMeanwhile, 0);

    // With no read under way, a caller reads.
    EXPECT_EQ(compactJson(gate.read([] { return treeNamed("third"); }, busy)), compactJson(treeNamed("third")));
}

TEST(TreeReadGate, AFailedReadGivesTheTurnBack) {
    TreeReadGate gate;
    EXPECT_THROW(gate.read([]() -> Poco::JSON::Array::Ptr { throw std::runtime_error("broken"); },
                           [] { return treeNamed("busy"); }),
                 std::runtime_error);
    EXPECT_EQ(compactJson(gate.read([] { return treeNamed("again"); }, [] { return treeNamed("busy"); })),
              compactJson(treeNamed("again")));
}
