// The Modbus TCP node against a libmodbus server on a loopback port.
#include "nodes/control/ModbusTcpImpl.h"
#include "peers/HostilePeer.h"
#include "peers/ModbusServer.h"
#include "peers/MosquittoBroker.h"
#include "support/CompactJson.h"
#include "support/EarlierRead.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/JSON/Stringifier.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <vector>

using namespace tvq;
using tvq::nodes::ModbusTcpImpl;
using tvq::test::compactJson;
using tvq::test::HostilePeer;
using tvq::test::LogCapture;
using tvq::test::ModbusServer;

namespace {

// Condensed to one line, so a test can compare a whole answer, including its key order, with a
// single literal.
std::string json(const Poco::JSON::Object::Ptr& object) {
    std::ostringstream out;
    Poco::JSON::Stringifier::condense(object, out);
    return out.str();
}

// Looks a node up by its displayed name and returns null when there is none. Callers dereference
// the result directly; Poco's pointer then throws, which ends the test as failed.
Poco::JSON::Object::Ptr child(const Poco::JSON::Array::Ptr& children, const std::string& name) {
    for (std::size_t i = 0; i < children->size(); ++i)
        if (children->getObject(static_cast<unsigned>(i))->getValue<std::string>("name") == name)
            return children->getObject(static_cast<unsigned>(i));
    return nullptr;
}

const std::string kUnsupported =
    R"({"error":"unsupported path; expected /register/<a>, /coil/<a>, /read/<kind>/<a>/<n>","ok":false})";

} // namespace

TEST(ModbusTcp, ConnectsAndShowsTables) {
    ModbusServer server;
    server.setHolding(3, 4711);
    server.setInput(15, 65535);
    server.setCoil(2, true);
    server.setDiscrete(0, true);
    LogCapture log;
    // Declared last so that it is destroyed first: the node holds a pointer to the logger and may
    // still have a connection to the server.
    ModbusTcpImpl node("id", "Rack PLC", "127.0.0.1", server.port(), "", &log.logger());
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    EXPECT_TRUE(log.contains("Modbus connected: 127.0.0.1:" + std::to_string(server.port())));

    auto device = node.tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "Modbus TCP");
    auto children = device->getArray("children");
    // Four tables of sixteen values each, plus the write group that describes the writable paths.
    ASSERT_EQ(children->size(), 5u);
    auto holding = child(children, "holding[0..15]")->getArray("children");
    ASSERT_EQ(holding->size(), 16u);
    EXPECT_EQ(json(holding->getObject(3)), R"({"name":"3","path":"/register/3","type":"integer","value":4711})");
    // 65535 must come back unsigned, not as -1. Inputs and discretes carry a /read/ path, while
    // holding registers and coils carry the path that also writes them.
    EXPECT_EQ(json(child(children, "input[0..15]")->getArray("children")->getObject(15)),
              R"({"name":"15","path":"/read/input/15","type":"integer","value":65535})");
    EXPECT_EQ(json(child(children, "coils[0..15]")->getArray("children")->getObject(2)),
              R"({"name":"2","path":"/coil/2","type":"boolean","value":true})");
    // Address 0 was set and address 1 was not, so a table shifted by one would show true here.
    EXPECT_EQ(json(child(children, "discrete[0..15]")->getArray("children")->getObject(1)),
              R"({"name":"1","path":"/read/discrete/1","type":"boolean","value":false})");
    auto write = child(children, "write")->getArray("children");
    EXPECT_EQ(write->getObject(0)->getValue<std::string>("path"), "/register/<addr>");
    EXPECT_EQ(write->getObject(1)->getValue<std::string>("type"), "function");

    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

TEST(ModbusTcp, WritesAndReads) {
    ModbusServer server;
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", server.port(), "", &log.logger());

    // No connect() comes first: action() opens the connection it needs by itself.
    EXPECT_EQ(json(node.action("/register/5", "300")), R"({"ok":true,"written":300})");
    // Asks the server directly, because the answer alone could merely echo the requested value.
    EXPECT_EQ(server.holding(5), 300);
    // The escapes are the UTF-8 bytes of a right arrow.
    EXPECT_TRUE(log.contains("Modbus \xE2\x86\x92 127.0.0.1 write reg[5] = 300"));
    EXPECT_EQ(json(node.action("/register/6", "65535")), R"({"ok":true,"written":65535})");
    EXPECT_EQ(server.holding(6), 65535);
    // Empty path segments are skipped, and numbers are read from their leading part: 12abc is
    // address 12, and the space before 42 is ignored.
    EXPECT_EQ(json(node.action("//register//12abc", " 42")), R"({"ok":true,"written":42})");
    EXPECT_EQ(server.holding(12), 42);

    const struct {
        const char* value;
        bool on;
    } coils[] = {{"on", true}, {"TRUE", false}, {"1", true}, {"yes", false}, {"true", true}, {"", false}};
    // Exactly on, 1 and true switch the coil on, in lower case; the other words, and an empty
    // value, switch it off. The cases alternate between on and off, so each write has to change
    // the coil and a lost one shows up.
    for (const auto& c : coils) {
        EXPECT_EQ(json(node.action("/coil/7", c.value)),
                  std::string(R"({"ok":true,"written":)") + (c.on ? "true" : "false") + "}")
            << c.value;
        EXPECT_EQ(server.coil(7), c.on) << c.value;
    }
    EXPECT_TRUE(log.contains("write coil[7] = 1"));

    server.setHolding(10, 1);
    server.setHolding(11, 2);
    EXPECT_EQ(json(node.action("/read/holding/10/2", "")), R"({"ok":true,"values":[1,2]})");
    // A count above 125 is cut to 125 instead of being refused, so asking for 500 coils still
    // succeeds.
    auto coilsRead = node.action("/read/coil/0/500", "");
    ASSERT_TRUE(coilsRead->getValue<bool>("ok"));
    EXPECT_EQ(coilsRead->getArray("values")->size(), 125u);
    // The last case of the loop above, the empty value, left coil 7 off.
    EXPECT_EQ(coilsRead->getArray("values")->getElement<bool>(7), false);
    EXPECT_EQ(node.action("/read/input/3/1", "")->getArray("values")->size(), 1u);
    EXPECT_EQ(node.action("/read/discrete/0/3", "")->getArray("values")->size(), 3u);
}

TEST(ModbusTcp, Refusals) {
    ModbusServer server;
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", server.port(), "", &log.logger());
    // The rows also fix the order of the checks. 70000 parses and is then out of range, whereas
    // 99999999999 does not fit an int and counts as not a number. For /read/foo/x/1 the bad
    // address is reported before the unknown kind. A wrong number of segments gives the
    // unsupported answer, as with /register/1/2. Address 500 passes the node's own checks and is
    // refused by the device, hence the read: or write: prefix.
    const struct {
        const char* path;
        const char* value;
        std::string answer;
        bool connects;
    } cases[] = {
        {"", "", R"({"error":"empty path","ok":false})", false},
        {"/", "", R"({"error":"empty path","ok":false})", false},
        {"///", "", R"({"error":"empty path","ok":false})", false},
        {"/register/5", "x", R"({"error":"addr/value not int","ok":false})", true},
        {"/register/x", "5", R"({"error":"addr/value not int","ok":false})", true},
        {"/register/5", "70000", R"({"error":"addr/value out of range 0..65535","ok":false})", true},
        {"/register/5", "-1", R"({"error":"addr/value out of range 0..65535","ok":false})", true},
        {"/register/65536", "1", R"({"error":"addr/value out of range 0..65535","ok":false})", true},
        {"/register/5", "99999999999", R"({"error":"addr/value not int","ok":false})", true},
        {"/coil/x", "on", R"({"error":"addr not int","ok":false})", true},
        {"/coil/-1", "on", R"({"error":"addr out of range 0..65535","ok":false})", true},
        {"/read/holding/0/0", "", R"({"error":"addr/n must be int, n > 0","ok":false})", true},
        {"/read/holding/x/2", "", R"({"error":"addr/n must be int, n > 0","ok":false})", true},
        {"/read/foo/x/1", "", R"({"error":"addr/n must be int, n > 0","ok":false})", true},
        {"/read/holding/70000/1", "", R"({"error":"addr out of range 0..65535","ok":false})", true},
        {"/read/foo/0/1", "", R"({"error":"kind must be holding|input|coil|discrete","ok":false})", true},
        {"/read/holding/0", "", kUnsupported, true},
        {"/register/1/2", "", kUnsupported, true},
        {"/write/1", "", kUnsupported, true},
        {"/read/input/3", "", kUnsupported, true},
        {"/read/holding/500/1", "", R"({"error":"read: Illegal data address","ok":false})", true},
        {"/register/500", "1", R"({"error":"write: Illegal data address","ok":false})", true},
    };
    for (const auto& c : cases) {
        // Counted anew for each case, as the server is shared by the whole table. An empty path is
        // answered before connecting; the other refusals, even those for malformed arguments, come
        // after a connection was opened.
        const int before = server.connections();
        EXPECT_EQ(json(node.action(c.path, c.value)), c.answer) << c.path << " " << c.value;
        // The server accepts on its own thread, maybe after the node has closed again.
        const int wanted = before + (c.connects ? 1 : 0);
        EXPECT_TRUE(tvq::test::eventually([&] { return server.connections() == wanted; })) << c.path;
    }
    EXPECT_EQ(server.holding(5), 0) << "a refused value is not written";
    // This includes the write to address 500, which did reach the device: the log line appears
    // only once a write has succeeded.
    EXPECT_FALSE(log.contains("write reg"));
}

TEST(ModbusTcp, DeviceRefusingAddressZeroStillConnects) {
    // With this argument the server refuses a read that begins at address 0, which is where the
    // tree's tables begin.
    ModbusServer server(1);
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", server.port(), "", &log.logger());
    // A refusal is still an answer from a live device, so it does not make connecting fail.
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    auto children = node.tree()->getObject(0)->getArray("children");
    // The first failed table ends the reading: one info entry takes the place of all four tables,
    // and the write group still follows.
    ASSERT_EQ(children->size(), 2u);
    EXPECT_EQ(json(children->getObject(0)), R"({"name":"holding read error: Illegal data address","type":"info"})");
    EXPECT_EQ(children->getObject(1)->getValue<std::string>("name"), "write");
}

TEST(ModbusTcp, UnreachableDeviceAndBadHosts) {
    // Nothing listens on this port, so the connection is refused at once instead of timing out.
    const uint16_t closed = tvq::test::MosquittoBroker::freePort();
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", closed, "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("Modbus connect failed: Connection refused"));
    // The same cause is worded per entry point: connect: in an action's answer, and an error entry
    // in the tree below.
    EXPECT_EQ(json(node.action("/register/1", "1")), R"({"error":"connect: Connection refused","ok":false})");
    EXPECT_EQ(json(node.tree()->getObject(0)->getArray("children")->getObject(0)),
              R"({"name":"Connection error: Connection refused","type":"error"})");

    // libmodbus takes dotted IPv4 addresses only; a name or an empty host never connects.
    for (const char* host : {"localhost", "", "127.000.000.0001"}) {
        ModbusTcpImpl named("id", "PLC", host, closed, "", &log.logger());
        EXPECT_FALSE(named.connect()) << host;
        EXPECT_EQ(named.state(), Failed) << host;
    }
}

TEST(ModbusTcp, SilentDeviceStillConnects) {
    // Never calls accept. The system completes the handshake from the listen backlog, so the node
    // gets a connection on which no reply ever comes.
    Poco::Net::ServerSocket silent(Poco::Net::SocketAddress("127.0.0.1", 0));
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", silent.address().port(), "", &log.logger());
    // An open connection is enough for Connected; the missing reply surfaces later, as the error
    // of the read below.
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    auto answer = node.action("/read/holding/0/1", "");
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), "read: Connection timed out");
}

// A device that accepts and never answers holds one tree read at a time: every caller that
// comes meanwhile is answered from what is known, without a connection of its own, and once a
// read has finished with its tree and the time it was made.
TEST(ModbusTcp, SilentDeviceIsReadOnceAtATime) {
    HostilePeer peer(HostilePeer::Mode::Silent, "", "");
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", peer.port(), "", &log.logger());
    constexpr int kCallers = 16;
    // Starts all callers before collecting any result, so that they overlap. The explicit async
    // policy matters: a deferred call would run one after another inside get().
    auto callersMeanwhile = [&node] {
        std::vector<std::future<Poco::JSON::Array::Ptr>> callers;
        for (int i = 0; i < kCallers; ++i)
            callers.push_back(std::async(std::launch::async, [&node] { return node.tree(); }));
        std::vector<Poco::JSON::Array::Ptr> trees;
        for (auto& caller : callers) trees.push_back(caller.get());
        return trees;
    };

    // Taken before the first read starts; together with firstDone it brackets the time that later
    // answers must report.
    const Poco::Timestamp firstStarted;
    auto first = std::async(std::launch::async, [&node] { return node.tree(); });
    // Once the peer has seen the connection, the first read is known to be under way. Without this
    // wait one of the callers could become the reader itself.
    ASSERT_TRUE(tvq::test::eventually([&] { return peer.connections() >= 1; }));
    // No read has finished yet, so there is no earlier tree to hand out and a placeholder entry
    // stands in. The escapes are the UTF-8 bytes of a dash.
    for (const auto& tree : callersMeanwhile())
        EXPECT_EQ(compactJson(tree),
                  "[{\"children\":[{\"name\":\"(the device is being read \xE2\x80\x94 no earlier answer yet)\","
                  "\"type\":\"error\"}],\"name\":\"Modbus TCP\",\"type\":\"device\"}]");
    // Still one connection after sixteen more calls: none of them went to the device.
    EXPECT_EQ(peer.connections(), 1u);
    // The read ends by its deadline with the library's time-out, whatever the device does.
    const std::string firstTree = compactJson(first.get());
    const Poco::Timestamp firstDone;
    EXPECT_NE(firstTree.find(R"({"name":"holding read error: Connection timed out","type":"info"})"),
              std::string::npos)
        << firstTree;
    // The node must also close its side after the time-out, not leave the connection open.
    EXPECT_TRUE(peer.waitHungUp(1));

    // The same race again, but now a finished read exists, so callers get its tree instead of the
    // placeholder. A failed read counts as an earlier answer too.
    auto second = std::async(std::launch::async, [&node] { return node.tree(); });
    ASSERT_TRUE(tvq::test::eventually([&] { return peer.connections() >= 2; }));
    for (const auto& tree : callersMeanwhile()) {
        // Separates the note about the earlier read from the tree, so the rest can be compared
        // with firstTree unchanged.
        const auto earlier = tvq::test::splitEarlierRead(tree);
        ASSERT_TRUE(earlier.found) << compactJson(tree);
        EXPECT_EQ(earlier.tree, firstTree);
        // The lower bound is cut to whole seconds because a reported time without fractions may
        // lie before the exact start: a read begun at 5.6 s and shown as 5 would otherwise fail.
        EXPECT_GE(earlier.readAt, tvq::test::wholeSeconds(firstStarted));
        EXPECT_LE(earlier.readAt, firstDone);
    }
    EXPECT_EQ(peer.connections(), 2u);
    // The second read did its own work, so its tree must not carry the note, although an earlier
    // tree was available.
    EXPECT_FALSE(tvq::test::splitEarlierRead(second.get()).found) << "a fresh read says nothing of an earlier one";
    EXPECT_TRUE(peer.waitHungUp(2));
}

// A reply handed out one byte every 200 ms would take 8 s: the whole answer must come
// within the wait for it, so the read ends by its time-out instead.
TEST(ModbusTcp, DribbledReplyEndsByTheDeadline) {
    // Transaction 1, protocol 0, 35 bytes follow, unit 255, function 3, 32 bytes of registers.
    const std::string header("\x00\x01\x00\x00\x00\x23\xFF\x03\x20", 9);
    // The pause is short on purpose: a limit renewed by each arriving byte would keep being
    // extended, so only a limit on the whole reply ends this read.
    HostilePeer peer(HostilePeer::Mode::Trickle, header, std::string(1, '\0'), std::chrono::milliseconds(200));
    LogCapture log;
    ModbusTcpImpl node("id", "PLC", "127.0.0.1", peer.port(), "", &log.logger());
    const std::string tree = compactJson(node.tree());
    EXPECT_NE(tree.find(R"({"name":"holding read error: Connection timed out","type":"info"})"), std::string::npos)
        << tree;
    // Asks for 16 registers, matching the 32 bytes announced in the header, so the slow delivery
    // is what fails and not a wrong size.
    EXPECT_EQ(json(node.action("/read/holding/0/16", "")), R"({"error":"read: Connection timed out","ok":false})");
    // Two hang-ups, one for the tree and one for the action, as each used a connection of its own
    // and closed it after timing out.
    EXPECT_TRUE(peer.waitHungUp(2));
}
