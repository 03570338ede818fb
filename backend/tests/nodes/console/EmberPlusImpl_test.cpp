/*
 * Exercises the Ember+ node through its public calls against an in-process S101 peer on loopback,
 * whose replies the tests script message by message. A request handler on the peer receives
 * decoded Glow requests and answers with trees, raw frames, silence or a dropped connection. The
 * tests then compare what the node returns, its state, its log lines and what the peer recorded.
 * Name paths such as /Ember+/Console/Main-Fader-1 need the name cache that a tree walk fills, so
 * several tests call tree() first. In each test the peer is declared before the node, so the node
 * is destroyed first, while its peer still exists.
 */
#include "nodes/console/EmberPlusImpl.h"
#include "nodes/console/ember/S101.h"
#include "peers/EmberProvider.h"
#include "peers/S101Fake.h"
#include "support/DeviceLeaf.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace tvq;
using tvq::nodes::EmberPlusImpl;
using tvq::test::LogCapture;
using tvq::test::childNamed;
using tvq::test::S101Fake;
using tvq::test::directoryPath;
using tvq::test::glowNode;
using tvq::test::glowParameter;
using tvq::test::glowRoot;
namespace ember = tvq::nodes::ember;

namespace {

// Works on its own copy and returns it, so it can wrap a glowParameter() call inside an
// initialiser list. The tree test below ties the numbers to the readonly flag: 1 gives true, while
// 2 and 3 give false.
ember::GlowElement withAccess(ember::GlowElement p, int64_t access) {
    p.access = access;
    return p;
}

// A desk: node 1 "Console" (answered wrapped in a QualifiedNode, with a KeepAlive request in
// the middle of the reply), node 2 without a name (answered with three top-level elements).
void serveDesk(S101Fake& fake) {
    // The handler keeps a reference to the fake, so the fake must outlive it. Requests that are no
    // directory request, such as a set, have no path here and get no reply.
    fake.onRequest([&fake](const ember::GlowElement& request) {
        const auto path = directoryPath(request);
        if (!path) return;
        if (path->empty()) {
            fake.sendGlow(glowRoot({glowNode(1, "Console"), glowNode(2, "")}));
        } else if (*path == std::vector<uint32_t>{1}) {
            // The children carry only their own numbers. Their full path comes from the wrapper,
            // so parameter 1 inside path {1} must show up as /1/1.
            ember::GlowElement wrapped;
            wrapped.type = ember::glow::QualifiedNode;
            wrapped.path = {1};
            wrapped.identifier = "Console";
            wrapped.hasChildren = true;
            // The empty GlowValue leaves the parameter without a value, which the tree must show
            // as type "param" with no "value" key rather than as a default.
            ember::GlowElement unnamedValue = withAccess(glowParameter(2, "Meter", {}), 1);
            // The double space in the name is deliberate: the tree keeps it, while the cached path
            // turns the run into one dash, giving Main-Fader-1.
            wrapped.children = {withAccess(glowParameter(1, "Main  Fader 1", ember::GlowValue::ofInteger(5)), 3),
                                unnamedValue,
                                withAccess(glowParameter(3, "Send", ember::GlowValue::ofReal(0.25)), 2),
                                glowNode(4, "MF Keys", {glowNode(1, "MF3", {glowParameter(1, "Key", ember::GlowValue::ofBoolean(false))})})};
            const std::vector<uint8_t> payload = ember::encodeGlow(glowRoot({wrapped}));
            // Neither half is a complete Glow message, so the reader has to keep the first part
            // while it answers the KeepAlive that arrives between them. The second frame takes the
            // rounding: 101 bytes would split into 50 and 51.
            const std::size_t half = payload.size() / 2;
            fake.send(ember::encodeS101Frame(payload.data(), half));
            fake.send(ember::encodeKeepAliveRequest());
            fake.send(ember::encodeS101Frame(payload.data() + half, payload.size() - half));
        } else if (*path == std::vector<uint32_t>{2}) {
            // Neither this parameter nor the matrix has an identifier, so the tree has to find a
            // name for each: the last path number "1" for the parameter and "(matrix)" for the
            // matrix.
            ember::GlowElement qp;
            qp.type = ember::glow::QualifiedParameter;
            qp.path = {2, 1};
            qp.value = ember::GlowValue::ofString("x");
            ember::GlowElement matrix;
            matrix.type = ember::glow::QualifiedMatrix;
            matrix.path = {2, 2};
            ember::GlowElement unknown;
            // A type number the converter has no case for. It must stay visible as "tag(num=24)"
            // instead of being dropped or ending the reply.
            unknown.type = 24;
            unknown.tag = ember::applicationTag(24);
            fake.sendGlow(glowRoot({qp, matrix, unknown}));
        } else {
            // Other paths, for example {1, 4}, get an empty root, so a walk that asks further down
            // is answered at once instead of waiting for its time-out.
            fake.sendGlow(glowRoot({}));
        }
    });
}

} // namespace

// An accepted TCP connection is not enough for connect(): the peer must also answer a KeepAlive.
// The three cases share one log, which works because each expects a different text: connected,
// Timeout and Connection refused.
TEST(EmberPlusImpl, ConnectNeedsAnS101Answer) {
    LogCapture log;
    {
        S101Fake fake;
        EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
        EXPECT_TRUE(node.connect());
        EXPECT_EQ(node.state(), Connected);
        EXPECT_TRUE(log.contains("Ember+ connected: 127.0.0.1:" + std::to_string(fake.port())));
        EXPECT_EQ(fake.keepAliveRequests(), 1);
    }
    {
        S101Fake silent;
        // TCP still connects here, so the failure can only come from the missing KeepAlive answer,
        // and the logged reason is a time-out rather than a refusal.
        silent.answerKeepAlive(false);
        EmberPlusImpl node("e1", "desk", "127.0.0.1", silent.port(), "", &log.logger());
        EXPECT_FALSE(node.connect()) << "a listener that does not speak S101 is not a provider";
        EXPECT_EQ(node.state(), Failed);
        EXPECT_TRUE(log.contains("Ember+ connect failed: Timeout: no S101 answer"));
    }
    // Nothing listens on this port, so the attempt ends in a refusal by the operating system
    // before any S101 byte is exchanged.
    const uint16_t closed = tvq::test::EmberProvider::freePort();
    EmberPlusImpl node("e1", "desk", "127.0.0.1", closed, "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("Ember+ connect failed: Connection refused"));
}

TEST(EmberPlusImpl, ConnectToABlackHoledHostGivesUp) {
    // A listener whose accept queue is full drops further SYNs: a black hole on loopback.
    Poco::Net::ServerSocket full(Poco::Net::SocketAddress("127.0.0.1", 0), 0);
    // The sockets stay in the vector until the test ends, because closing them could free places
    // in the accept queue. They connect without blocking, since an attempt that finds the queue
    // full would otherwise hold up the loop.
    std::vector<Poco::Net::StreamSocket> queued(3);
    for (auto& s : queued) s.connectNB(full.address());
    // Gives the kernel time to put these connections into the queue before the node makes its own
    // attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    LogCapture log;
    EmberPlusImpl node("e1", "desk", "127.0.0.1", full.address().port(), "", &log.logger());
    EXPECT_FALSE(node.connect()) << "the connect time-out ends the attempt";
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("Ember+ connect failed: Timeout")) << (log.lines().empty() ? "" : log.lines().back().text);
    // tree() reports an unreachable host as an entry of type "error" in the returned array, so a
    // caller gets something to show and no exception.
    Poco::JSON::Array::Ptr tree = node.tree();
    EXPECT_EQ(tree->getObject(0)->getValue<std::string>("type"), "error");
}

// One walk over the scripted desk covers the unwrapping, the split reply, the naming rules and the
// conversion of each element kind. connect() is not called first: tree() reaches the provider by
// itself.
TEST(EmberPlusImpl, TreeExpandsNodesAndConvertsEveryElementKind) {
    LogCapture log;
    S101Fake fake;
    serveDesk(fake);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
    Poco::JSON::Array::Ptr tree = node.tree();
    ASSERT_EQ(tree->size(), 1u);
    Poco::JSON::Object::Ptr device = tree->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "Ember+");

    Poco::JSON::Object::Ptr console = childNamed(device, "Console");
    ASSERT_TRUE(console);
    EXPECT_EQ(console->getValue<std::string>("path"), "/1");
    Poco::JSON::Object::Ptr fader = childNamed(console, "Main  Fader 1");
    ASSERT_TRUE(fader) << "the reply wrapped in a QualifiedNode of the same path is unwrapped";
    EXPECT_EQ(fader->getValue<std::string>("path"), "/1/1");
    EXPECT_EQ(fader->getValue<int>("value"), 5);
    EXPECT_FALSE(fader->getValue<bool>("readonly"));
    Poco::JSON::Object::Ptr meter = childNamed(console, "Meter");
    // The type falls back to "param" because there is no value to derive "integer", "real" or the
    // like from.
    EXPECT_EQ(meter->getValue<std::string>("type"), "param");
    EXPECT_FALSE(meter->has("value"));
    EXPECT_TRUE(meter->getValue<bool>("readonly"));
    EXPECT_FALSE(childNamed(console, "Send")->getValue<bool>("readonly")) << "write-only";
    // The role belongs to a parameter named Key below MF3. The empty default turns a missing role
    // into a failed comparison instead of an exception.
    EXPECT_EQ(childNamed(childNamed(childNamed(console, "MF Keys"), "MF3"), "Key")->optValue<std::string>("role", ""), "on");

    Poco::JSON::Object::Ptr unnamed = childNamed(device, "2");
    ASSERT_TRUE(unnamed) << "a node without identifier is named by its number";
    Poco::JSON::Array::Ptr second = unnamed->getArray("children");
    ASSERT_EQ(second->size(), 3u) << "two or more top-level results become the children as they are";
    EXPECT_EQ(second->getObject(0)->getValue<std::string>("path"), "/2/1");
    EXPECT_EQ(second->getObject(0)->getValue<std::string>("name"), "1");
    EXPECT_EQ(second->getObject(1)->getValue<std::string>("type"), "matrix");
    EXPECT_EQ(second->getObject(1)->getValue<std::string>("name"), "(matrix)");
    EXPECT_EQ(second->getObject(2)->getValue<std::string>("name"), "tag(num=24)");
    EXPECT_EQ(second->getObject(2)->getValue<std::string>("type"), "unknown");
    EXPECT_EQ(fake.keepAliveResponses(), 1) << "the KeepAlive in the middle of a reply is answered";

    std::vector<int32_t> numeric;
    std::string type;
    // The cached path has no /Ember+ prefix and has dashes for spaces. The lookup returns the
    // numbers {1, 1} that a request to the device needs, and the value type as text.
    ASSERT_TRUE(node.lookupCachedPath("/Console/Main-Fader-1", numeric, &type));
    EXPECT_EQ(numeric, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(type, "integer");
    // Elements without identifiers are cached under their numbers, so /2/1 is a name path too. The
    // type pointer may be null when the caller does not need it.
    EXPECT_TRUE(node.lookupCachedPath("/2/1", numeric, nullptr));
}

// A provider that answers with nothing and one that cannot be reached must look different: the
// first gives a device with one "info" child, the second an "error" entry in place of the device.
TEST(EmberPlusImpl, TreeOfAnEmptyOrUnreachableProvider) {
    LogCapture log;
    {
        S101Fake fake;
        fake.onRequest([&fake](const ember::GlowElement&) { fake.sendGlow(glowRoot({})); });
        EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
        Poco::JSON::Array::Ptr children = node.tree()->getObject(0)->getArray("children");
        ASSERT_EQ(children->size(), 1u);
        EXPECT_EQ(children->getObject(0)->getValue<std::string>("type"), "info");
    }
    const uint16_t closed = tvq::test::EmberProvider::freePort();
    EmberPlusImpl node("e1", "desk", "127.0.0.1", closed, "", &log.logger());
    Poco::JSON::Array::Ptr tree = node.tree();
    ASSERT_EQ(tree->size(), 1u);
    EXPECT_EQ(tree->getObject(0)->getValue<std::string>("type"), "error");
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves open
    // what follows the reason.
    EXPECT_EQ(tree->getObject(0)->getValue<std::string>("name").rfind("Connection error: Connection refused", 0), 0u);
    EXPECT_TRUE(log.contains("Ember+ getTree failed: Connection refused"));
}

TEST(EmberPlusImpl, BadPathsAreRefusedWithoutContactingTheDevice) {
    LogCapture log;
    S101Fake fake;
    serveDesk(fake);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
    // The three paths fail in different ways: the prefix with no element behind it, a foreign
    // prefix, and an empty string.
    for (const std::string path : {"/Ember+", "/Other/x", ""}) {
        EXPECT_FALSE(node.set(path, "1")) << path;
        EXPECT_FALSE(node.subscribe(path, [](const std::string&, const std::string&) {})) << path;
        EXPECT_TRUE(log.contains("Ember+ set: bad path '" + path + "'")) << path;
        EXPECT_TRUE(log.contains("Ember+ subscribe: bad path '" + path + "'")) << path;
    }
    // Must come before the lookups below, which do open a connection to fill the cache.
    EXPECT_EQ(fake.connections(), 0);
    EXPECT_FALSE(node.unsubscribe("/Ember+/Console/Meter")) << "never subscribed";

    // A missing name walks the tree once; the filled cache answers the next miss at once.
    EXPECT_FALSE(node.set("/Ember+/Console/Nothing", "1"));
    EXPECT_TRUE(log.contains("Ember+ name-cache leer"));
    // Taken after the first miss has walked the tree. An equal count after the second miss shows
    // that it was answered from the cache and opened no connection.
    const int walks = fake.connections();
    EXPECT_FALSE(node.subscribe("/Ember+/Console/Other", [](const std::string&, const std::string&) {}));
    EXPECT_EQ(fake.connections(), walks);
    EXPECT_TRUE(log.contains("Ember+ subscribe: '/Console/Other' not found on device"));
}

// Covers the path from a text value to the Glow value on the wire. Four set() calls lead to
// exactly three transmitted values: 12 for the fader, then true and false for the one key press.
TEST(EmberPlusImpl, SetsTravelOnTheLiveConnectionAndAnMfKeyIsPressed) {
    LogCapture log;
    S101Fake fake;
    serveDesk(fake);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
    // Fills the name cache with the types, which set() uses to turn the text into an integer or to
    // recognise the MF key.
    node.tree();
    // Surrounding blanks are ignored in the conversion, so the device gets 12, but the log line
    // checked below keeps the text as it was passed in.
    ASSERT_TRUE(node.set("/Ember+/Console/Main-Fader-1", " 12 "));
    ASSERT_TRUE(node.set("/Ember+/Console/MF-Keys/MF3/Key", "on"));
    // Returns true although nothing is sent: a falsy value for a key counts as handled, not as an
    // error.
    EXPECT_TRUE(node.set("/Ember+/Console/MF-Keys/MF3/Key", "No")) << "falsy: nothing pressed";
    EXPECT_FALSE(node.set("/Ember+/Console/Main-Fader-1", "12abc"));
    // Picks the sets out of the recorded requests by their single QualifiedParameter child, which
    // leaves out the directory requests of the tree walk.
    auto sets = [&] {
        std::vector<ember::GlowValue> values;
        for (const auto& r : fake.requests())
            if (r.children.size() == 1 && r.children[0].type == ember::glow::QualifiedParameter)
                values.push_back(r.children[0].value);
        return values;
    };
    EXPECT_TRUE(tvq::test::eventually([&] { return sets().size() >= 3; }));
    // The wait above ends as soon as three sets have arrived. This pause gives a surplus one, from
    // the falsy or the refused call, time to show up before the exact count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto values = sets();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].kind, ember::GlowValue::Integer);
    EXPECT_EQ(values[0].integer, 12);
    EXPECT_EQ(values[1].kind, ember::GlowValue::Boolean);
    EXPECT_TRUE(values[1].boolean);
    EXPECT_FALSE(values[2].boolean);
    EXPECT_TRUE(log.contains("Ember+ set: /Console/Main-Fader-1 (integer) =  12 "));
    EXPECT_TRUE(log.contains("Ember+ MF key /Console/MF-Keys/MF3/Key: value 'No' is falsy - not pressing"));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

// One element that cannot be converted must cost only itself. It sits between two good elements in
// the root reply and ahead of the good one in the reply for Desk, so both resuming after it and
// starting with it are covered.
TEST(EmberPlusImpl, TreeKeepsTheGoodElementsAroundOneThatCannotBeConverted) {
    LogCapture log;
    // Each bad element gets a new peer and a new node, so a name cache filled in an earlier round
    // cannot satisfy the lookup at the end.
    for (const auto& bad : tvq::test::badGlowElements()) {
        S101Fake fake;
        fake.onRequest([&fake, &bad](const ember::GlowElement& request) {
            const auto path = directoryPath(request);
            if (!path) return;
            std::vector<std::vector<uint8_t>> elements;
            if (path->empty()) {
                elements = {tvq::test::encodedGlowElement(glowNode(1, "Desk")), bad.bytes,
                            tvq::test::encodedGlowElement(glowParameter(3, "Level", ember::GlowValue::ofInteger(4)))};
            } else {
                elements = {bad.bytes, tvq::test::encodedGlowElement(glowParameter(2, "Gain", ember::GlowValue::ofInteger(7)))};
            }
            // The message is assembled from separately encoded elements, because the bad bytes are
            // raw and do not come from the Glow encoder.
            const std::vector<uint8_t> message = tvq::test::glowMessageOf(elements);
            fake.send(ember::encodeS101Frame(message.data(), message.size()));
        });
        EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
        Poco::JSON::Object::Ptr device = node.tree()->getObject(0);
        // Desk and Level are the two children. The bad element adds no placeholder.
        ASSERT_EQ(device->getArray("children")->size(), 2u) << bad.what;
        Poco::JSON::Object::Ptr desk = childNamed(device, "Desk");
        ASSERT_TRUE(desk) << bad.what;
        ASSERT_TRUE(childNamed(desk, "Gain")) << bad.what;
        EXPECT_EQ(childNamed(desk, "Gain")->getValue<int>("value"), 7) << bad.what;
        EXPECT_EQ(childNamed(device, "Level")->getValue<int>("value"), 4) << bad.what;
        std::vector<int32_t> numeric;
        EXPECT_TRUE(node.lookupCachedPath("/Desk/Gain", numeric, nullptr)) << bad.what;
    }
}

TEST(EmberPlusImpl, StateFollowsTheLiveLinkBothWays) {
    LogCapture log;
    auto fake = std::make_unique<S101Fake>();
    // Kept because the second fake must listen on the same port for the node's link to find it
    // again.
    const uint16_t port = fake->port();
    serveDesk(*fake);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", port, "", &log.logger());
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(node.subscribe("/Ember+/Console/Main-Fader-1", [](const std::string&, const std::string&) {}));
    // The live link comes up in the background. Without this wait the peer could vanish before
    // there is a link to lose, and the state change would not be tested.
    ASSERT_TRUE(log.waitFor("Ember+ subscribe live: ", 1, std::chrono::seconds(30)));

    fake.reset();  // the provider goes away; nothing retries the node here
    EXPECT_TRUE(tvq::test::eventually([&] { return node.state() == Failed; }, 60)) << "a lost link fails the node";
    EXPECT_TRUE(log.contains("Ember+ provider 127.0.0.1:" + std::to_string(port) + " lost: "));

    // This fake has no request handler, so the return to Connected does not depend on a directory
    // reply.
    fake = std::make_unique<S101Fake>(port);
    EXPECT_TRUE(tvq::test::eventually([&] { return node.state() == Connected; }, 60)) << "the link back reconnects it";
    // One line comes from connect() at the start and the second from the link that came back.
    EXPECT_EQ(log.count("Ember+ connected: 127.0.0.1:" + std::to_string(port)), 2u);

    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected) << "a disconnected node is not changed by its old link";
}

// A directory request the provider leaves unanswered is a failure with its reason, not an
// empty tree: for the root the whole tree says so, for a node below it that node does.
TEST(EmberPlusImpl, AnUnansweredDirectoryRequestIsShownAsAFailure) {
    struct Case {
        const char* what;
        std::function<void(S101Fake&, const ember::GlowElement&)> answer;
        // Also selects the branch in the loop: a text here means that the whole tree is an error
        // entry, and consoleError is then not looked at.
        std::string rootError; // "" when the root is answered
        std::string consoleError;
    };
    const Case cases[] = {
        {"the root times out", [](S101Fake&, const ember::GlowElement&) {},
         "Connection error: Timeout: no GetDirectory reply: more than 1 s", ""},
        {"the root's connection is closed", [](S101Fake& fake, const ember::GlowElement&) { fake.dropConnection(); },
         "Connection error: Connection reset by peer: the provider closed the connection without a GetDirectory reply",
         ""},
        {"a node below the root times out",
         [](S101Fake& fake, const ember::GlowElement& request) {
             // Answers the root only. An absent path never equals the empty vector, so other kinds
             // of request stay unanswered as well.
             if (directoryPath(request) == std::vector<uint32_t>{}) fake.sendGlow(glowRoot({glowNode(1, "Console")}));
         },
         "", "Timeout: no GetDirectory reply within 4 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        S101Fake fake;
        fake.onRequest([&fake, &c](const ember::GlowElement& request) { c.answer(fake, request); });
        EmberPlusImpl node("e1", "desk", "127.0.0.1", fake.port(), "", &log.logger());
        tvq::nodes::EmberTreeLimits limits;
        // One second makes the root time-out quick and gives the "more than 1 s" in its text. With
        // 30 seconds the limit for a single request, 4 s, ends the wait for node 1 first.
        limits.deadline = std::chrono::seconds(c.rootError.empty() ? 30 : 1);
        node.setTreeLimits(limits);
        Poco::JSON::Array::Ptr tree = node.tree();
        ASSERT_EQ(tree->size(), 1u);
        Poco::JSON::Object::Ptr top = tree->getObject(0);
        if (!c.rootError.empty()) {
            EXPECT_EQ(top->getValue<std::string>("type"), "error");
            EXPECT_EQ(top->getValue<std::string>("name"), c.rootError);
            // The log carries the bare reason, so the prefix that only the tree entry has is cut
            // off before comparing.
            EXPECT_TRUE(log.contains("Ember+ getTree failed: " + c.rootError.substr(std::string("Connection error: ").size())));
            continue;
        }
        Poco::JSON::Object::Ptr console = top->getArray("children")->getObject(0);
        ASSERT_TRUE(console);
        Poco::JSON::Array::Ptr children = console->getArray("children");
        // The error entry takes the place of the children of Console, while the device and Console
        // itself stay in the tree.
        ASSERT_EQ(children->size(), 1u);
        EXPECT_EQ(children->getObject(0)->getValue<std::string>("type"), "error");
        EXPECT_EQ(children->getObject(0)->getValue<std::string>("name"), c.consoleError);
        EXPECT_TRUE(log.contains("Ember+ expand /1 failed: " + c.consoleError));
    }
}
