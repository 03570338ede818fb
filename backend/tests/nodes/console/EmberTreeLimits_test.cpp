/*
 * Reads trees from a scripted provider that can be made too large, too slow or silent, and checks
 * where a read ends. The first tests call fetchTree directly and compare the reported reason with
 * the entries returned; the later ones go through a node, which adds a note to the tree, logs a
 * warning and fills its path cache. The last test holds the provider's answers back to show that
 * only one read runs at a time. Request and connection counts on the provider's side prove what
 * was really asked.
 */
#include "nodes/console/EmberPlusImpl.h"
#include "nodes/console/EmberTreeLimits.h"
#include "peers/EmberTreeFlood.h"
#include "support/Eventually.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tvq;
using tvq::nodes::EmberPlusImpl;
using tvq::nodes::EmberTreeLimits;
using tvq::test::EmberTreeFlood;
using tvq::test::LogCapture;
using namespace std::chrono_literals;

namespace {

// Tree entries (objects) in an array, at every level.
std::size_t countEntries(const Poco::JSON::Array::Ptr& array) {
    std::size_t n = 0;
    // A null array counts as empty.
    for (std::size_t i = 0; array && i < array->size(); ++i) {
        Poco::JSON::Object::Ptr entry = array->getObject(static_cast<unsigned>(i));
        // An element that is not an object comes back as null and is not counted.
        if (!entry) continue;
        ++n;
        if (entry->isArray("children")) n += countEntries(entry->getArray("children"));
    }
    return n;
}

// Argument order is entries, bytes, deadline; the first two have the same type, so the compiler
// will not notice a swap.
EmberTreeLimits limits(std::size_t entries, std::size_t bytes, std::chrono::milliseconds deadline) {
    EmberTreeLimits l;
    l.maxEntries = entries;
    l.maxBytes = bytes;
    l.deadline = deadline;
    return l;
}

} // namespace

TEST(EmberTreeLimits, DefaultsAreNamedAndFarAboveARealConsole) {
    // The default object is compared with the named constants, and these with plain numbers, so a
    // changed constant fails here even when both still agree.
    const EmberTreeLimits defaults;
    EXPECT_EQ(defaults.maxEntries, nodes::kMaxTreeEntries);
    EXPECT_EQ(defaults.maxBytes, nodes::kMaxTreeBytes);
    EXPECT_EQ(defaults.deadline, nodes::kTreeFetchDeadline);
    EXPECT_EQ(nodes::kMaxTreeEntries, 50000u);
    EXPECT_EQ(nodes::kMaxTreeBytes, 16u * 1024u * 1024u);
    EXPECT_EQ(nodes::kTreeFetchDeadline, 30s);
    EXPECT_EQ(nodes::kMaxTreeMessageValues, 200000u);
}

TEST(EmberTreeLimits, EachLimitEndsTheRequestWithWhatWasRead) {
    // Each cut case sets one tight limit and leaves the other two wide, so the expected text names
    // the one limit that can end the read. For example 1,020 entries against 300 stop on entries,
    // while the bytes are allowed 16 MiB.
    struct Case {
        const char* what;
        EmberTreeFlood::Shape shape;
        EmberTreeLimits limits;
        std::string cut;
    };
    // 20 nodes of 50 parameters: 1,020 entries, about 33 KB on the wire.
    const Case cases[] = {
        {"within every limit", {20, 50}, EmberTreeLimits{}, ""},
        {"entries", {20, 50}, limits(300, 1u << 24, 30s), "more than 300 entries"},
        {"bytes", {20, 50}, limits(100000, 8000, 30s), "more than 8000 bytes"},
        {"one reply above the bytes left", {2, 5000}, limits(100000, 60000, 30s), "more than 60000 bytes"},
        {"deadline", {20, 50, 300ms}, limits(100000, 1u << 24, 1s), "more than 1 s"},
    };
    for (const Case& c : cases) {
        EmberTreeFlood flood(c.shape);
        // The "?" shows that fetchTree also writes the reason when nothing was cut: the first case
        // expects it to become empty.
        std::string cut = "?";
        Poco::JSON::Array::Ptr entries =
            EmberPlusImpl::fetchTree("127.0.0.1", flood.port(), 8, 12, nullptr, c.limits, &cut);
        EXPECT_EQ(cut, c.cut) << c.what;
        const std::size_t total = countEntries(entries);
        // Each node counts itself and its parameters: 20 * (50 + 1) = 1,020.
        const std::size_t all = static_cast<std::size_t>(c.shape.nodes) * (c.shape.parameters + 1);
        if (c.cut.empty()) {
            EXPECT_EQ(total, all) << c.what;
        } else {
            EXPECT_LT(total, all) << c.what;
            // fetchTree adds no note of its own to the result, so the count stays within the
            // limit; the note comes from the node's tree().
            EXPECT_LE(total, c.limits.maxEntries) << c.what;
            // A full read takes one request for the root and one per node, 21 for 20 nodes. Fewer
            // means that the fetch stopped asking.
            EXPECT_LT(flood.requests(), c.shape.nodes + 1) << c.what << ": no request after the cut";
        }
    }
}

TEST(EmberTreeLimits, CutTreeSaysSoAndWarnsOncePerEpisode) {
    LogCapture log;
    EmberTreeFlood flood({20, 50});
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    node.setTreeLimits(limits(300, 1u << 24, 30s));
    // Two cut reads in a row belong to one episode: both trees carry the note, but only one
    // warning is logged.
    for (int i = 0; i < 2; ++i) {
        Poco::JSON::Array::Ptr children = node.tree()->getObject(0)->getArray("children");
        Poco::JSON::Object::Ptr last = children->getObject(static_cast<unsigned>(children->size() - 1));
        EXPECT_EQ(last->getValue<std::string>("type"), "info");
        EXPECT_EQ(last->getValue<std::string>("name"), "(tree cut: more than 300 entries)");
        // 300 entries at most, plus the note itself.
        EXPECT_LE(countEntries(children), 301u);
    }
    const std::string warning =
        "Ember+ tree of 127.0.0.1:" + std::to_string(flood.port()) + " cut: more than 300 entries (limit of one tree request)";
    EXPECT_EQ(log.count(warning, Poco::Message::PRIO_WARNING), 1u);
    std::vector<int32_t> numeric;
    EXPECT_TRUE(node.lookupCachedPath("/Channel-1/Parameter-1", numeric, nullptr)) << "what was read is usable";

    // A complete read ends the episode. It gives exactly 20 * 51 entries, so there is no note in
    // it, and the next cut is then a second warning.
    node.setTreeLimits(EmberTreeLimits{});
    EXPECT_EQ(countEntries(node.tree()->getObject(0)->getArray("children")), 20u * 51u);
    node.setTreeLimits(limits(300, 1u << 24, 30s));
    node.tree();
    EXPECT_EQ(log.count(warning, Poco::Message::PRIO_WARNING), 2u) << "a new episode warns again";
}

TEST(EmberTreeLimits, TreeRequestsDuringAReadAreAnsweredAtOnceAndReadTheDeviceOnce) {
    LogCapture log;
    EmberTreeFlood::Shape shape{10, 20};
    shape.held = true;
    EmberTreeFlood flood(shape);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    auto reader = std::async(std::launch::async, [&] { return node.tree(); });
    // The first request must have arrived before the other callers start; otherwise one of them
    // could become the reader and wait for the held provider.
    ASSERT_TRUE(flood.waitRequests(1));
    // The device answers nothing until released: callers meanwhile come back without it.
    std::vector<std::future<Poco::JSON::Array::Ptr>> callers;
    for (int i = 0; i < 3; ++i) callers.push_back(std::async(std::launch::async, [&] { return node.tree(); }));
    for (auto& c : callers) {
        ASSERT_EQ(c.wait_for(tvq::test::kHangDeadline), std::future_status::ready);
        Poco::JSON::Array::Ptr children = c.get()->getObject(0)->getArray("children");
        // A caller without an earlier tree gets a root with a single error entry instead of
        // waiting or getting null.
        ASSERT_EQ(children->size(), 1u);
        EXPECT_EQ(children->getObject(0)->getValue<std::string>("type"), "error");
        EXPECT_EQ(children->getObject(0)->getValue<std::string>("name"),
                  "(the provider is being read \xE2\x80\x94 no earlier answer yet)");
    }
    flood.release();
    EXPECT_EQ(countEntries(reader.get()->getObject(0)->getArray("children")), 10u * 21u);
    // One connection and 11 requests, the root and its 10 nodes, are what the first reader needs
    // alone; the three callers added none.
    EXPECT_EQ(flood.connections(), 1);
    EXPECT_EQ(flood.requests(), 11);
    node.tree();
    EXPECT_EQ(flood.connections(), 2) << "a request after the read reads the device again";
}
