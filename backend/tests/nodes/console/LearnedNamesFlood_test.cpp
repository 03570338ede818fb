// Consoles that learn names from what they report (Wheatstone input numbers, Auron message
// names) against a fake that floods new names or oversized values: each node's table stops
// at its cap, counts the rest, warns once, shows it in the tree, and still serves subscribers.
#include "nodes/console/DrAuronImpl.h"
#include "nodes/console/WheatstoneImpl.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PythonPeer.h"
#include "support/ResidentMemory.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tvq;
using tvq::test::kMiB;
using tvq::test::LogCapture;
using tvq::test::PythonPeer;
using tvq::test::residentBytes;
using tvq::test::ValueInbox;
using tvq::test::waitState;

namespace {

// One row of the table at the end, filled by position, so the order of the members must match the
// initializers there. Both consoles run through the same test body, and only these values differ.
struct FloodCase {
    const char* name;
    const char* script;
    std::vector<std::string> scriptArgs;
    std::function<std::unique_ptr<INode>(uint16_t port, Poco::Logger*)> make;
    const char* connectedLine; // the peer's line once the node's start frames are through
    std::string flood;         // the peer command ("flood ..." or one "send ...")
    std::string markerPath;    // subscribed; the marker command reaches it after the flood
    std::string marker;
    std::string table;         // the folder of learned entries in the tree
    std::string what;          // the cap's name in the warning and the notice
    // Leaves expected in the table, the marker's own included where it found room. With 4090
    // values of 256 bytes, 3991 fit before the byte bound and the short marker makes 3992.
    std::size_t stored;
    // Names or values turned away. Stored and dropped add up to everything sent: the Wheatstone
    // name flood has 20000 names plus the marker, so 20001 less the cap are dropped; the Auron one
    // also has "api_version", which gives 20002 less the cap.
    uint64_t drops;
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

// Counts entries that are not folders, at every depth. A folder adds only what is below it, so an
// empty one adds nothing.
std::size_t leaves(const Poco::JSON::Array::Ptr& children) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto entry = children->getObject(static_cast<unsigned>(i));
        n += entry->getValue<std::string>("type") == "folder" ? leaves(entry->getArray("children")) : 1;
    }
    return n;
}

// Finds the first entry of the type whose name begins with the text, or null. A prefix is enough
// because the notice has its count after the fixed words.
Poco::JSON::Object::Ptr named(const Poco::JSON::Array::Ptr& children, const std::string& name, const std::string& type) {
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto entry = children->getObject(static_cast<unsigned>(i));
        if (entry->getValue<std::string>("type") == type && entry->getValue<std::string>("name").rfind(name, 0) == 0)
            return entry;
    }
    return nullptr;
}

// Taken from the classes, so the expected counts follow when a cap changes.
const std::size_t kWheatstoneCap = nodes::WheatstoneImpl::kMaxInputFields;
const std::size_t kAuronCap = nodes::DrAuronImpl::kMaxTopics;

std::unique_ptr<INode> wheatstone(uint16_t port, Poco::Logger* logger) {
    return std::make_unique<nodes::WheatstoneImpl>("w1", "ws", "127.0.0.1", port, "", logger);
}
std::unique_ptr<INode> auron(uint16_t port, Poco::Logger* logger) {
    return std::make_unique<nodes::DrAuronImpl>("a1", "auron", "127.0.0.1", port, "", logger);
}

} // namespace

class LearnedNamesFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(LearnedNamesFlood, TableStopsAtItsCapAndCountsTheRest) {
    const FloodCase& c = GetParam();
    PythonPeer peer(c.script, c.scriptArgs);
    // The first line the peer prints is the port it listens on, so it has to be read before the
    // node can be made.
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    // The log and the inbox are declared before the node and so are destroyed after it; the node
    // keeps using the logger and the callback until it goes.
    LogCapture log;
    ValueInbox inbox;
    auto node = c.make(port, &log.logger());
    ASSERT_TRUE(node->subscribe(c.markerPath, inbox.callback()));
    // Measured before connecting, so the bound below covers the connection, the flood and the tree
    // built from it.
    const std::size_t before = residentBytes();
    node->connect();
    // The start frames must be through first, otherwise their answers could mix with the flood and
    // shift the counts.
    ASSERT_FALSE(peer.readUntil(c.connectedLine).empty());
    ASSERT_TRUE(waitState(*node, Connected));

    peer.writeLine(c.flood);
    // The peer answers with the first word of its command: "flood 20000" ends with "done flood", a
    // single send with "done send".
    ASSERT_EQ(peer.readUntil("done "), "done " + c.flood.substr(0, c.flood.find(' ')));
    peer.writeLine(c.marker);
    // The marker follows the flood on the same connection, so once it arrives the flood has been
    // handled and the tree can be counted. In the name floods the table is full by then, yet the
    // value still reaches its subscriber.
    ASSERT_TRUE(inbox.waitFor(1, std::chrono::seconds(60))) << "a subscriber still gets values when the table is full";

    const auto children = node->tree()->getObject(0)->getArray("children");
    const auto table = named(children, c.table, "folder");
    ASSERT_TRUE(table);
    EXPECT_EQ(leaves(table->getArray("children")), c.stored);
    const auto notice = named(children, c.what + " limit reached", "info");
    ASSERT_TRUE(notice) << "the tree shows what was turned away";
    // The number dropped is checked as part of the text, and the text may go on after it.
    EXPECT_EQ(notice->getValue<std::string>("name").rfind(c.what + " limit reached: " + std::to_string(c.drops) + " dropped", 0),
              0u)
        << notice->getValue<std::string>("name");
    // Exactly one warning, however many names were dropped: a flood must not fill the log as well.
    EXPECT_EQ(log.count(c.what + " limit reached", Poco::Message::PRIO_WARNING), 1u);
    if (tvq::test::kResidentBoundsApply) {
        // A growth of 60 MiB is the ceiling for every case, whether many names or large values
        // were sent.
        EXPECT_LT(residentBytes(), before + 60 * kMiB);
    }
    node->disconnect();
}

// The Wheatstone surface asks for inputs 1..32 itself; the Auron console's "api_version"
// answer is one learned name, the marker another.
INSTANTIATE_TEST_SUITE_P(
    Consoles, LearnedNamesFlood,
    ::testing::Values(
        FloodCase{"WheatstoneInputs", "wheatstone_peer.py", {}, wheatstone, "line <INPUTSUBSCRIBE:32|FADER:1>",
                  "flood 20000", "/Wheatstone/inputs/1/fader", "send <INPUT:1|FADER:-3>", "inputs",
                  "Wheatstone inputs", kWheatstoneCap, 20000 - kWheatstoneCap + 1},
        FloodCase{"WheatstoneLongValues", "wheatstone_peer.py", {}, wheatstone, "line <INPUTSUBSCRIBE:32|FADER:1>",
                  "flood 50 300", "/Wheatstone/inputs/1/fader", "send <INPUT:1|FADER:-3>", "inputs",
                  "Wheatstone inputs", 1, 50},
        FloodCase{"WheatstoneStoredBytes", "wheatstone_peer.py", {}, wheatstone, "line <INPUTSUBSCRIBE:32|FADER:1>",
                  "flood 4090 256", "/Wheatstone/inputs/1/fader", "send <INPUT:1|FADER:-3>", "inputs",
                  "Wheatstone inputs", 3992, 4090 - 3991},
        FloodCase{"WheatstoneLongNumber", "wheatstone_peer.py", {}, wheatstone, "line <INPUTSUBSCRIBE:32|FADER:1>",
                  "send <INPUT:12345678901234567890|ON:1>", "/Wheatstone/inputs/1/fader", "send <INPUT:1|FADER:-3>",
                  "inputs", "Wheatstone inputs", 1, 1},
        FloodCase{"AuronNames", "auron_peer.py", {"0"}, auron, "recv {\"msg\":\"subscribe\"", "flood 20000",
                  "/Auron/state/zz_end", "send {\"msg\":\"zz_end\",\"param\":1}", "state", "Auron topics",
                  kAuronCap, 20000 + 2 - kAuronCap},
        FloodCase{"AuronLongValues", "auron_peer.py", {"0"}, auron, "recv {\"msg\":\"subscribe\"", "flood 50 70000",
                  "/Auron/state/zz_end", "send {\"msg\":\"zz_end\",\"param\":1}", "state", "Auron topics", 2, 50},
        FloodCase{"AuronStoredBytes", "auron_peer.py", {"0"}, auron, "recv {\"msg\":\"subscribe\"", "flood 300 60000",
                  "/Auron/state/zz_end", "send {\"msg\":\"zz_end\",\"param\":1}", "state", "Auron topics", 281, 21},
        FloodCase{"AuronLongName", "auron_peer.py", {"0"}, auron, "recv {\"msg\":\"subscribe\"",
                  "send {\"msg\":\"" + std::string(nodes::DrAuronImpl::kMaxNameBytes + 1, 'n') + "\",\"param\":1}",
                  "/Auron/state/zz_end", "send {\"msg\":\"zz_end\",\"param\":1}", "state", "Auron topics", 2, 1}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });
