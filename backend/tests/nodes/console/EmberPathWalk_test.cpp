// Parameters beyond what one tree request holds are found by walking the device down their
// path: one GetDirectory per level, within the walk's own bounds.

#include "nodes/console/EmberPathWalk.h"
#include "nodes/console/EmberPlusImpl.h"
#include "peers/EmberTreeFlood.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tvq;
using tvq::nodes::EmberPathEntry;
using tvq::nodes::EmberPlusImpl;
using tvq::nodes::EmberTreeLimits;
using tvq::test::EmberTreeFlood;
using tvq::test::LogCapture;
using namespace std::chrono_literals;

namespace {

EmberTreeLimits entryLimit(std::size_t entries) {
    EmberTreeLimits limits;
    limits.maxEntries = entries;
    return limits;
}

// Repeats one name per level: 2 gives "/Channel-1/Channel-1", and 0 gives an empty string.
std::string deepPath(std::size_t levels) {
    std::string path;
    for (std::size_t i = 0; i < levels; ++i) path += "/Channel-1";
    return path;
}

} // namespace

// The device has 20 channels of 50 parameters. The number of requests shows how far each walk
// went, and that it left the other channels alone.
TEST(EmberPathWalk, AsksForTheDirectoriesAlongThePathOnly) {
    struct Case {
        const char* what;
        std::string path;
        EmberTreeLimits limits;
        std::optional<std::vector<int32_t>> found;
        const char* type;
        int requests;
    };
    // One request lists the root and one more lists Channel-20, hence 2 for a parameter and 1 for
    // a node, which the root's list already shows. A parameter has no directory to ask for, and an
    // empty or too deep path is turned down before the device is asked. With 30 entries allowed,
    // the 20 channels leave 10, too few for 50 parameters.
    const Case cases[] = {
        {"a parameter", "/Channel-20/Parameter-50", {}, std::vector<int32_t>{20, 50}, "integer", 2},
        {"a node", "/Channel-20", {}, std::vector<int32_t>{20}, "node", 1},
        {"no such node", "/Channel-21/Parameter-1", {}, std::nullopt, "", 1},
        {"no such parameter", "/Channel-20/Parameter-51", {}, std::nullopt, "", 2},
        {"nothing below a parameter", "/Channel-20/Parameter-50/Below", {}, std::nullopt, "", 2},
        {"an empty path", "/", {}, std::nullopt, "", 0},
        {"deeper than a walk goes", deepPath(nodes::kMaxPathWalkLevels + 1), {}, std::nullopt, "", 0},
        {"a level beyond the entries left", "/Channel-20/Parameter-50", entryLimit(30), std::nullopt, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case starts the request count at zero.
        EmberTreeFlood flood({20, 50});
        const std::optional<EmberPathEntry> entry = nodes::walkToEmberPath("127.0.0.1", flood.port(), c.path, c.limits);
        // Stops the test on a mismatch, so `*c.found` below is read only when it holds a value.
        ASSERT_EQ(entry.has_value(), c.found.has_value());
        if (entry) {
            EXPECT_EQ(entry->numericPath, *c.found);
            EXPECT_EQ(entry->type, c.type);
        }
        EXPECT_EQ(flood.requests(), c.requests);
    }
}

TEST(EmberPathWalk, AParameterBeyondACutTreeCanBeSetAndSubscribed) {
    LogCapture log;
    EmberTreeFlood flood({20, 50});
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    EmberTreeLimits limits;
    // The whole tree has 20 + 20 * 50 = 1020 entries, so 300 cannot hold it.
    limits.maxEntries = 300; // the tree ends after a few channels
    node.setTreeLimits(limits);
    node.tree();
    std::vector<int32_t> numeric;
    // The precondition of the test: were the path in the cache already, the set below would prove
    // nothing about the walk.
    ASSERT_FALSE(node.lookupCachedPath("/Channel-20/Parameter-50", numeric, nullptr));

    EXPECT_TRUE(node.set("/Ember+/Channel-20/Parameter-50", "3"));
    EXPECT_TRUE(log.contains("Ember+ set: /Channel-20/Parameter-50 (integer) = 3"));
    ASSERT_TRUE(node.lookupCachedPath("/Channel-20/Parameter-50", numeric, nullptr)) << "the walk's result is kept";
    EXPECT_EQ(numeric, (std::vector<int32_t>{20, 50}));
    EXPECT_TRUE(node.subscribe("/Ember+/Channel-19/Parameter-7", [](const std::string&, const std::string&) {}));

    // Parameter-51 is one past the last. Since the cached tree is cut, its absence there is no
    // proof, and the device has to be asked.
    EXPECT_FALSE(node.set("/Ember+/Channel-20/Parameter-51", "3"));
    EXPECT_TRUE(log.contains("Ember+ set: '/Channel-20/Parameter-51' not found on device"));
    node.disconnect();
}

TEST(EmberPathWalk, AWholeTreeAnswersForTheDeviceWithoutAWalk) {
    LogCapture log;
    EmberTreeFlood flood({20, 50});
    EmberPlusImpl node("e1", "desk", "127.0.0.1", flood.port(), "", &log.logger());
    // No limits are set here, so the read takes in the complete tree and a name it lacks is known
    // to be missing.
    node.tree();
    const int treeRequests = flood.requests();
    EXPECT_FALSE(node.set("/Ember+/Channel-20/Parameter-51", "3"));
    EXPECT_TRUE(log.contains("Ember+ set: '/Channel-20/Parameter-51' not found on device"));
    // An unchanged count shows that the refusal came from the cache alone.
    EXPECT_EQ(flood.requests(), treeRequests);
}
