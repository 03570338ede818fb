#include "core/DeviceWaitBound.h"
#include "core/WorkerPlace.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/TreeReadGate.h"
#include "support/CompactJson.h"
#include "support/CountingPlace.h"
#include "support/EarlierRead.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(meanwhile->size(), 1u) << "one root per device: " << compactJson(meanwhile);
    const auto earlier = splitEarlierRead(meanwhile);
    ASSERT_TRUE(earlier.found) << compactJson(meanwhile);
    EXPECT_EQ(earlier.tree, compactJson(treeNamed("first")));
    EXPECT_GE(earlier.readAt, wholeSeconds(firstStarted));
    EXPECT_LE(earlier.readAt, firstDone);
    meanwhile->add(1);
    Poco::JSON::Array::Ptr againTree = gate.read(counted, busy);
    // The kept tree is shared, not copied per caller: below the device object that opens with
    // the note, the entries are the same objects.
    const auto sharedEntry = [](const Poco::JSON::Array::Ptr& tree) {
        return tree->getObject(0)->getArray("children")->getObject(1).get();
    };
    EXPECT_EQ(sharedEntry(againTree), sharedEntry(meanwhile));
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

// Where the note of an earlier read goes: first inside every device object at the root, or at
// the root of a tree that has none.
TEST(TreeReadGate, TheEarlierNoteSitsInsideEachDevice) {
    const auto isNote = [](const Poco::JSON::Object::Ptr& entry) {
        return entry && entry->optValue<std::string>("type", "") == "info" &&
               entry->optValue<std::string>("name", "").rfind("earlier answer, read at ", 0) == 0;
    };
    struct Case {
        const char* what;
        std::function<Poco::JSON::Array::Ptr()> build;
        std::vector<std::string> rootTypes;  // of the tree answered meanwhile
        std::vector<bool> noteInside;        // per root: its children open with the note
    } cases[] = {
        {"one device", [] { return treeNamed("one"); }, {"device"}, {true}},
        {"two devices",
         [] {
             Poco::JSON::Array::Ptr roots = treeNamed("a");
             roots->add(treeNamed("b")->get(0));
             return roots;
         },
         {"device", "device"},
         {true, true}},
        {"a flat list",
         [] {
             Poco::JSON::Array::Ptr flat = new Poco::JSON::Array;
             addErrorLeaf(flat, "flat");
             return flat;
         },
         {"error", "info"},
         {false, false}},
    };
    for (const Case& c : cases) {
        TreeReadGate gate;
        gate.read(c.build, [] { return treeNamed("busy"); });
        std::promise<void> started, release;
        auto slow = std::async(std::launch::async, [&] {
            return gate.read(
                [&] {
                    started.set_value();
                    release.get_future().wait();
                    return c.build();
                },
                [] { return treeNamed("busy"); });
        });
        started.get_future().wait();
        const Poco::JSON::Array::Ptr meanwhile = gate.read([] { return treeNamed("never"); }, [] { return treeNamed("busy"); });
        release.set_value();
        slow.get();
        ASSERT_EQ(meanwhile->size(), c.rootTypes.size()) << c.what << ": " << compactJson(meanwhile);
        for (unsigned i = 0; i < meanwhile->size(); ++i) {
            const auto root = meanwhile->getObject(i);
            EXPECT_EQ(root->getValue<std::string>("type"), c.rootTypes[i]) << c.what;
            const auto children = root->getArray("children");
            const bool opensWithNote = children && children->size() > 0 && isNote(children->getObject(0));
            EXPECT_EQ(opensWithNote, c.noteInside[i]) << c.what << ": " << compactJson(meanwhile);
        }
        // A tree without a device carries the note at its root, last.
        if (c.rootTypes.back() == "info") EXPECT_TRUE(isNote(meanwhile->getObject(meanwhile->size() - 1))) << c.what;
    }
}

// A read parks its worker: the place goes back to the server for the read. With the device's
// share of parked workers full (a flood), no read is made: the caller gets what callers during a
// read get, and reads resume once the share has room.
TEST(TreeReadGate, AReadParksItsWorkerAndAFullShareMakesNoRead) {
    tvq::test::CountingPlace place;
    const tvq::WorkerPlace::Scope onAWorker(place);
    TreeReadGate gate;
    const auto busy = [] { return treeNamed("busy"); };
    tvq::DeviceWaitBound& bound = tvq::DeviceWaitBound::httpWorkers();
    const tvq::DeviceWaitBound::Limits before = bound.limits();
    tvq::DeviceWaitBound::Limits limits = before;
    limits.perDevice = 1;
    bound.setLimits(limits);
    std::string refusal;
    tvq::DeviceWaitBound::Parking flood = bound.park(&gate, refusal);
    ASSERT_TRUE(flood);
    int reads = 0;
    int releasedDuringRead = -1;
    const auto read = [&] {
        ++reads;
        releasedDuringRead = place.released - place.retaken;
        return treeNamed("read");
    };
    EXPECT_EQ(compactJson(gate.read(read, busy)), compactJson(treeNamed("busy")));
    EXPECT_EQ(reads, 0);
    flood = tvq::DeviceWaitBound::Parking();
    const int givenBefore = place.released - place.retaken; // the flood's parking above held one
    EXPECT_EQ(compactJson(gate.read(read, busy)), compactJson(treeNamed("read")));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(releasedDuringRead, givenBefore + 1);
    EXPECT_EQ(place.released - place.retaken, givenBefore);
    bound.setLimits(before);
}
