// Every kind that asks a device and waits for the answer, against a device that trickles its
// reply one byte a second and one that floods an endless reply: the exchange ends by its
// deadline or its reply cap with a clear message, the connection is let go, and the node
// answers again once the device behaves.

#include "automation/SanitizerBuild.h"
#include "nodes/console/DhdControlImpl.h"
#include "nodes/control/HueImpl.h"
#include "nodes/control/ModbusTcpImpl.h"
#include "nodes/message/HttpRestImpl.h"
#include "nodes/message/RestJsonImpl.h"
#include "nodes/video/BrightSignImpl.h"
#include "nodes/video/CasparCgImpl.h"
#include "nodes/video/NmosImpl.h"
#include "peers/HostilePeer.h"
#include "support/CompactJson.h"
#include "support/EarlierRead.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <functional>
#include <memory>
#include <string>

using namespace tvq;
using tvq::test::HostilePeer;
using tvq::test::LogCapture;

namespace {

using Maker = std::function<std::unique_ptr<StubNode>(const std::string& host, uint16_t port, Poco::Logger* logger)>;

template <class Kind>
Maker make(const char* password = "") {
    return [password](const std::string& host, uint16_t port, Poco::Logger* logger) -> std::unique_ptr<StubNode> {
        return std::make_unique<Kind>("n1", "hostile", host, port, password, logger);
    };
}

// A kind whose tree read may take `treeBudget` (two waits where the service allows six or seven):
// the slow-tree cases only need the read to be under way for a while, not for half a minute.
template <class Kind>
Maker makeWithTreeBudget(nodes::ExchangeWaits treeBudget, const char* password = "") {
    return [=](const std::string& host, uint16_t port, Poco::Logger* logger) -> std::unique_ptr<StubNode> {
        return std::make_unique<Kind>("n1", "hostile", host, port, password, logger, treeBudget);
    };
}

const std::string kHttpStatus = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
// An HTTP reply that never ends its status line.
const std::string kHttpTrickle = "HTTP/1.1 200 OK\r\nX-Slow: ";
const std::string kBodyFlood(64 * 1024, '[');

struct HostileCase {
    const char* name;
    Maker node;
    HostilePeer::Mode mode;
    std::string opening;
    std::string filler;
    // The warning that says how the exchange ended: it starts with `tag` and holds `reason`.
    std::string tag;
    std::string reason;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileDevices : public ::testing::TestWithParam<HostileCase> {};

bool hasLine(const LogCapture& log, const std::string& tag, const std::string& reason) {
    for (const auto& line : log.lines())
        if (line.priority == Poco::Message::PRIO_WARNING && line.text.rfind(tag, 0) == 0 &&
            line.text.find(reason) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST_P(HostileDevices, TheExchangeEndsByItsBoundWithAClearMessage) {
    const HostileCase& c = GetParam();
    HostilePeer peer(c.mode, c.opening, c.filler);
    LogCapture log;
    std::unique_ptr<StubNode> node = c.node("127.0.0.1", peer.port(), &log.logger());

    node->connect(); // the NMOS kind polls on a thread of its own; the others answer here
    // A sanitizer build on a busy machine may take longer than the exchange's deadline to read
    // the megabytes up to the cap: there the flood may end by the deadline, the other bound.
    const bool deadlineCounts = kSanitizerBuild && c.mode == HostilePeer::Mode::Flood;
    EXPECT_TRUE(test::eventually([&] {
        return hasLine(log, c.tag, c.reason) || (deadlineCounts && hasLine(log, c.tag, "no complete reply within"));
    }, 60)) << "no warning starting with '" << c.tag << "' holding '" << c.reason << "'";
    node->disconnect();
    EXPECT_GE(peer.connections(), 1u);
    // The client let the connection go: the device cannot hold it.
    EXPECT_TRUE(peer.waitHungUp(peer.connections()));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileDevices,
    ::testing::Values(
        HostileCase{"HttpTrickle", make<nodes::HttpRestImpl>(), HostilePeer::Mode::Trickle, kHttpTrickle, "a",
                    "HTTP-REST GET /: ", "Timeout: no complete reply within 10 s"},
        HostileCase{"HttpFlood", make<nodes::HttpRestImpl>(), HostilePeer::Mode::Flood, kHttpStatus, kBodyFlood,
                    "HTTP-REST GET /: ", "reply larger than 2097152 bytes, the rest is not read"},
        HostileCase{"RestJsonTrickle", make<nodes::RestJsonImpl>(), HostilePeer::Mode::Trickle, kHttpTrickle, "a",
                    "REST-JSON GET /: ", "Timeout: no complete reply within 10 s"},
        HostileCase{"RestJsonFlood", make<nodes::RestJsonImpl>(), HostilePeer::Mode::Flood, kHttpStatus, kBodyFlood,
                    "REST-JSON GET /: ", "reply larger than 2097152 bytes, the rest is not read"},
        HostileCase{"BrightSignTrickle", make<nodes::BrightSignImpl>(), HostilePeer::Mode::Trickle, kHttpTrickle,
                    "a", "BrightSign GET /api/v1/", "Timeout: no complete reply within 10 s"},
        HostileCase{"BrightSignFlood", make<nodes::BrightSignImpl>(), HostilePeer::Mode::Flood, kHttpStatus,
                    kBodyFlood, "BrightSign GET /api/v1/", "reply larger than 1048576 bytes"},
        HostileCase{"NmosTrickle", make<nodes::NmosImpl>(), HostilePeer::Mode::Trickle, kHttpTrickle, "a",
                    "NMOS GET ", "Timeout: no complete reply within 10 s"},
        HostileCase{"NmosFlood", make<nodes::NmosImpl>(), HostilePeer::Mode::Flood, kHttpStatus, kBodyFlood,
                    "NMOS GET ", "reply larger than 1048576 bytes"},
        HostileCase{"HueTrickle", make<nodes::HueImpl>("token1"), HostilePeer::Mode::Trickle, kHttpTrickle, "a",
                    "Hue connect failed (HTTP -1): ", "Timeout: no complete reply within 6 s"},
        HostileCase{"HueFlood", make<nodes::HueImpl>("token1"), HostilePeer::Mode::Flood, kHttpStatus, kBodyFlood,
                    "Hue connect failed (HTTP -1): ", "reply larger than 4194304 bytes"},
        // Digits only: never a status line.
        HostileCase{"CasparCgTrickle", make<nodes::CasparCgImpl>(), HostilePeer::Mode::Trickle, "200", "0",
                    "CasparCG connect failed: ", "the answer is not an AMCP status line"},
        // An error status line never ends a read by itself, so the endless rest meets the cap.
        HostileCase{"CasparCgFlood", make<nodes::CasparCgImpl>(), HostilePeer::Mode::Flood, "400 ERROR\r\n",
                    std::string(64 * 1024, '1'), "CasparCG connect failed: ", "reply larger than 1048576 bytes"},
        HostileCase{"DhdTrickle", make<nodes::DhdControlImpl>("token1"), HostilePeer::Mode::Trickle, kHttpTrickle,
                    "a", "DHD connect failed: ", "Timeout: no complete reply within 15 s"},
        // An upgrade answer whose header never ends meets the HTTP library's header limits.
        HostileCase{"DhdFlood", make<nodes::DhdControlImpl>("token1"), HostilePeer::Mode::Flood,
                    "HTTP/1.1 101 Switching Protocols\r\nX-Flood: ", std::string(64 * 1024, 'a'),
                    "DHD connect failed: ", "Field value too long"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

namespace {

struct SlowTreeCase {
    const char* name;
    Maker node;
    std::string opening;
    std::string filler;
    std::string busyLeaf; // the tree's only leaf while the first read is under way
    uint16_t fixedPort = 0; // the device's tree is read from this port, not from the node's
};

// A trickling peer on a free port of 127.0.0.1, or on `fixedPort` of the first loopback
// address where that port is free.
std::unique_ptr<HostilePeer> tricklingPeer(const SlowTreeCase& c) {
    if (!c.fixedPort) return std::make_unique<HostilePeer>(HostilePeer::Mode::Trickle, c.opening, c.filler);
    for (unsigned i = 0;; ++i) {
        const std::string host = "127.0." + std::to_string(1 + (::getpid() + i / 250) % 250) + "." +
                                 std::to_string(1 + i % 250);
        try {
            return std::make_unique<HostilePeer>(HostilePeer::Mode::Trickle, c.opening, c.filler,
                                                 std::chrono::milliseconds(1000),
                                                 Poco::Net::SocketAddress(host, c.fixedPort));
        } catch (const Poco::Exception&) {
            if (i > 10000) throw;
        }
    }
}

void PrintTo(const SlowTreeCase& c, std::ostream* out) { *out << c.name; }

class SlowTrees : public ::testing::TestWithParam<SlowTreeCase> {};

} // namespace

// A tree request that finds a read under way is answered at once and asks the device
// nothing: the slow device holds one caller, not every HTTP worker.
TEST_P(SlowTrees, OneReadAtATimeTheOthersAreAnsweredAtOnce) {
    const SlowTreeCase& c = GetParam();
    const std::unique_ptr<HostilePeer> device = tricklingPeer(c);
    HostilePeer& peer = *device;
    LogCapture log;
    std::unique_ptr<StubNode> node = c.node(device->address().host().toString(), peer.port(), &log.logger());

    auto first = std::async(std::launch::async, [&] { return node->tree(); });
    ASSERT_TRUE(test::eventually([&] { return peer.connections() >= 1; }, 60));
    const std::string busy = test::compactJson(node->tree());
    EXPECT_NE(busy.find(c.busyLeaf), std::string::npos) << busy;
    EXPECT_EQ(peer.connections(), 1u);
    const std::string firstTree = test::compactJson(first.get());
    EXPECT_EQ(firstTree.find("no earlier answer yet"), std::string::npos) << firstTree;

    // The next read is slow again; meanwhile callers get the tree the first read built, marked
    // as an earlier answer.
    auto second = std::async(std::launch::async, [&] { return node->tree(); });
    ASSERT_TRUE(test::eventually([&] { return peer.connections() >= 2; }, 60));
    const auto earlier = test::splitEarlierRead(node->tree());
    EXPECT_TRUE(earlier.found) << earlier.tree;
    EXPECT_EQ(earlier.tree, firstTree);
    second.get();
    EXPECT_TRUE(peer.waitHungUp(2));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SlowTrees,
    ::testing::Values(
        SlowTreeCase{"Hue", make<nodes::HueImpl>("token1"), kHttpTrickle, "a",
                     "(the bridge is being read \xE2\x80\x94 no earlier answer yet)"},
        SlowTreeCase{"CasparCg", make<nodes::CasparCgImpl>(), "200", "0",
                     "(the server is being read \xE2\x80\x94 no earlier answer yet)"},
        SlowTreeCase{"Dhd", makeWithTreeBudget<nodes::DhdControlImpl>({std::chrono::seconds(5), 2}, "token1"), kHttpTrickle, "a",
                     "(the console is being read \xE2\x80\x94 no earlier answer yet)"},
        // A register reply that never ends: transaction 1, function 3, 32 bytes announced.
        SlowTreeCase{"ModbusTcp", make<nodes::ModbusTcpImpl>(), std::string("\x00\x01\x00\x00\x00\x23\xFF\x03\x20", 9),
                     std::string(1, '\0'), "(the device is being read \xE2\x80\x94 no earlier answer yet)"},
        // The user variables on the legacy web server's fixed port.
        SlowTreeCase{"BrightSign", makeWithTreeBudget<nodes::BrightSignImpl>({nodes::BrightSignImpl::kTreeBudget.each, 2}),
                     kHttpTrickle, "a",
                     "(the player is being read \xE2\x80\x94 no earlier answer yet)", nodes::BrightSignImpl::kLegacyPort}),
    [](const ::testing::TestParamInfo<SlowTreeCase>& info) { return std::string(info.param.name); });

// The token diagnostic answers an HTTP request, so it ends at the deadline too.
TEST(HostileDevices, TheDhdTokenProbeEndsAtTheDeadline) {
    HostilePeer peer(HostilePeer::Mode::Trickle, kHttpTrickle, "a");
    const auto result = nodes::DhdControlImpl::probeAuth("127.0.0.1", peer.port(), "token1", "/api/ws");
    EXPECT_EQ(result->optValue<std::string>("error", ""), "Poco: Timeout: no complete reply within 15 s");
    EXPECT_TRUE(peer.waitHungUp(1));
}
