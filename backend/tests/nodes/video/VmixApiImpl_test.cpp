/*
 * Connects a vMix node to FakeVmix on loopback and checks both directions: the bytes the peer
 * receives, and the values that come out through subscriptions, the JSON tree and the log. Four
 * tests start from a Session, which waits until the node is connected and kDocument is applied;
 * they then push protocol lines from the peer or call set. A worker thread serves the connection,
 * so results that depend on the peer are awaited before they are compared. Two tests stay
 * unconnected, and one of these feeds handleLine and parseXmlState directly.
 */
#include "nodes/video/VmixApiImpl.h"
#include "peers/FakeVmix.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

using namespace tvq;
using tvq::nodes::VmixApiImpl;
using tvq::test::eventually;
using tvq::test::FakeVmix;
using tvq::test::LogCapture;
using tvq::test::ValueInbox;

namespace {

const char* const kDocument = "<vmix><version>27.0.0.49</version><inputs>"
                              "<input key=\"a\" number=\"1\" type=\"Colour\" title=\"Black\" state=\"Paused\">Black</input>"
                              "<input key=\"b\" number=\"2\" type=\"Video\" title=\"Clip\" state=\"Running\"/>"
                              "</inputs><active>1</active><preview>2</preview><fadeToBlack>False</fadeToBlack>"
                              "<recording>False</recording><streaming>True</streaming></vmix>";

// Returns null when no child has the name, so a lookup chained onto the result needs that child to
// exist.
Poco::JSON::Object::Ptr childOf(Poco::JSON::Object::Ptr parent, const std::string& name) {
    auto children = parent->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i)
        if (children->getObject(i)->getValue<std::string>("name") == name) return children->getObject(i);
    return nullptr;
}

std::string leaf(VmixApiImpl& node, const std::string& name) {
    return childOf(node.tree()->getObject(0), name)->getValue<std::string>("value");
}

// Members are destroyed in reverse order: the node goes first, while the peer it talks to and the
// logger it points to still exist. Keep node last.
struct Session {
    FakeVmix peer;
    LogCapture log;
    std::unique_ptr<VmixApiImpl> node;

    Session() {
        // The document must be set before connect, because the node asks for the XML state in its
        // greeting.
        peer.setDocument(kDocument);
        node = std::make_unique<VmixApiImpl>("n1", "mixer", "127.0.0.1", peer.port(), "", &log.logger());
        node->connect();
        // A gtest ASSERT does not compile in a constructor, so a failed step here is reported and
        // the test body still runs.
        EXPECT_TRUE(peer.waitReceived("SUBSCRIBE ACTS\r\n"));
        EXPECT_TRUE(eventually([&] { return node->state() == Connected; }));
        EXPECT_TRUE(eventually([&] { return leaf(*node, "version") == "27.0.0.49"; }));
        // The greeting's XML state comes after its version line; it tells nobody when it
        // arrives, so a test that subscribes must wait for it to get its values at once.
        EXPECT_TRUE(eventually([&] { return leaf(*node, "recording") == "0"; }));
    }
};

// Sets the path and checks what went to vMix: exactly `sent` (or nothing when it is null).
void expectSent(Session& c, const std::string& path, const std::string& value, bool ok, const char* sent) {
    SCOPED_TRACE(path + " = '" + value + "'");
    const std::size_t functions = c.peer.countReceived("FUNCTION ");
    const std::size_t markers = c.peer.countReceived("FUNCTION Marker\r\n");
    // An earlier row may have sent the same command, as with ActiveInput Input=3, so one more than
    // the count so far is awaited.
    const std::size_t before = sent ? c.peer.countReceived(sent) : 0;
    EXPECT_EQ(c.node->set(path, value), ok);
    if (sent) {
        EXPECT_TRUE(c.peer.waitReceived(sent, before + 1));
    }
    // Commands go out in order: once the marker arrived, anything else sent is counted.
    ASSERT_TRUE(c.node->set("/vMix/Marker", ""));
    ASSERT_TRUE(c.peer.waitReceived("FUNCTION Marker\r\n", markers + 1));
    // An accepted command adds itself and the marker, which makes 2; a refused one leaves the
    // marker alone, which makes 1.
    EXPECT_EQ(c.peer.countReceived("FUNCTION "), functions + (sent ? 2 : 1));
}

} // namespace

TEST(VmixApiImpl, GreetingStateTreeAndPolls) {
    Session c;
    const std::string greeting = VmixApiImpl::kGreeting;
    EXPECT_EQ(greeting.size(), 47u);
    EXPECT_EQ(c.peer.received().substr(0, 47), greeting);
    EXPECT_TRUE(c.log.contains("vMix connected: tcp://127.0.0.1:" + std::to_string(c.peer.port())));

    ASSERT_TRUE(eventually([&] { return leaf(*c.node, "active") == "1"; }));
    EXPECT_EQ(leaf(*c.node, "preview"), "2");
    EXPECT_EQ(leaf(*c.node, "fadeToBlack"), "0");
    EXPECT_EQ(leaf(*c.node, "streaming"), "1");
    EXPECT_EQ(leaf(*c.node, "state"), "connected");
    auto device = c.node->tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "vMix");
    auto input2 = childOf(childOf(device, "inputs"), "2");
    ASSERT_TRUE(input2);
    EXPECT_EQ(childOf(input2, "title")->getValue<std::string>("value"), "Clip");
    // No tally line has arrived, so the tally is safe although the XML names input 2 as preview.
    // The preview and active flags below come from the XML instead.
    EXPECT_EQ(childOf(input2, "tally")->getValue<std::string>("value"), "safe");
    EXPECT_TRUE(childOf(input2, "preview")->getValue<bool>("value"));
    EXPECT_FALSE(childOf(input2, "active")->getValue<bool>("value"));
    auto functions = childOf(device, "functions")->getArray("children");
    ASSERT_EQ(functions->size(), 12u);
    EXPECT_EQ(functions->getObject(1)->getValue<std::string>("description"),
              "FUNCTION Fade \u2014 optional Duration=ms in value");

    // The state is asked for again every 5 s: the greeting's XML and two polls.
    EXPECT_TRUE(c.peer.waitReceived("XML\r\n", 3));
}

TEST(VmixApiImpl, TallyAndActivatorsReachSubscribers) {
    Session c;
    ValueInbox inbox;
    // The active input can be reached with and without the vMix prefix. Input 11 would show a
    // wrong match on leading digits if changes of input 1 reached it.
    for (const char* path : {"/vMix/inputs/2/tally", "/vMix/inputs/1/tally", "/vMix/inputs/11/tally", "/vMix/active",
                             "/active", "/vMix/inputs/3/active", "/vMix/inputs/1/active", "/vMix/recording"})
        c.node->subscribe(path, inbox.callback());
    // Tally before any tally line: "safe" at once; /active has the XML's value.
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/2/tally"), std::vector<std::string>{"safe"});
    const std::size_t before = inbox.size();

    // The state polled every 5 s says what the events say, as the mixer's would: a poll on a
    // slow run must not take the state back.
    std::string after = kDocument;
    // The lengths 18 and 28 are those of the searched elements and must change along with them.
    after.replace(after.find("<active>1</active>"), 18, "<active>3</active>");
    after.replace(after.find("<recording>False</recording>"), 28, "<recording>True</recording>");
    c.peer.setDocument(after);
    // Digit n of the tally belongs to input n: 012 makes input 1 safe, input 2 program and input 3
    // preview. The line Input 3 0 brings no value for input 3, while Input 3 1 moves active from 1
    // to 3.
    c.peer.push("TALLY OK 012\r\nACTS OK Input 3 0\r\nACTS OK Input 3 1\r\nACTS OK Recording 1\r\n");
    // Seven new values: the tallies of inputs 1 and 2, active under both paths, the active flags
    // of inputs 3 and 1, and recording. Input 1 counts although it was safe before.
    ASSERT_TRUE(inbox.waitFor(before + 2 + 2 + 2 + 1));
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/2/tally").back(), "program");
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/1/tally").back(), "safe");
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/11/tally"), std::vector<std::string>{"safe"}); // only the first value
    EXPECT_EQ(inbox.valuesOf("/vMix/active").back(), "3");
    EXPECT_EQ(inbox.valuesOf("/active").back(), "3");
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/3/active"), std::vector<std::string>{"1"});
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/1/active"), std::vector<std::string>{"0"});
    EXPECT_EQ(inbox.valuesOf("/vMix/recording"), (std::vector<std::string>{"0", "1"})); // XML state, then the event

    // The same tally again tells nobody; a shorter one changes input 1 only.
    const std::size_t settled = inbox.size();
    c.peer.push("TALLY OK 012\r\nTALLY OK 1\r\n");
    ASSERT_TRUE(inbox.waitFor(settled + 1));
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/1/tally").back(), "program");
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/2/tally").size(), 2u);
    EXPECT_EQ(leaf(*c.node, "active"), "3");

    ValueInbox late;
    // The last tally line had one digit, yet input 2 still reads program: inputs beyond the end of
    // a short line keep their tally.
    c.node->subscribe("/vMix/inputs/2/tally", late.callback());
    EXPECT_EQ(late.valuesOf("/vMix/inputs/2/tally"), std::vector<std::string>{"program"});
}

TEST(VmixApiImpl, FunctionsSentAndRefusals) {
    Session c;
    struct Case {
        const char* path;
        const char* value;
        bool ok;
        const char* sent; // expected wire text, nullptr when nothing goes out
    };
    // The function name may stand alone or follow /vMix/ or /vMix/functions/, and a value is added
    // after one blank. An empty name, input 0, a non-numeric input, an input without a property
    // and an input's title are refused. The UTF-8 literal is split before the e because the hex
    // escape would take that letter as another digit.
    const std::vector<Case> cases = {
        {"/vMix/Cut", "", true, "FUNCTION Cut\r\n"},
        {"/vMix/Fade", "Duration=500", true, "FUNCTION Fade Duration=500\r\n"},
        {"Quick", "", true, "FUNCTION Quick\r\n"},
        {"/vMix/functions/StartRecording", "", true, "FUNCTION StartRecording\r\n"},
        {"/vMix/functions/", "", false, nullptr},
        {"/vMix/SetText", "Value=Gr\xC3\xBC\xC3\x9F" "e", true, "FUNCTION SetText Value=Gr\xC3\xBC\xC3\x9F" "e\r\n"},
        {"/vMix/inputs/0/active", "", false, nullptr},
        {"/vMix/inputs/x/active", "", false, nullptr},
        {"/vMix/inputs/3", "", false, nullptr},
        {"/vMix/inputs/3/title", "x", false, nullptr},
        {"/vMix", "", false, nullptr},
        {"/", "", false, nullptr},
        {"/vMix/SetText", "abc\ndef", false, nullptr},
    };
    for (const auto& t : cases) expectSent(c, t.path, t.value, t.ok, t.sent);
    // The position counts from 0 in the whole command, not in the value: FUNCTION and its blank
    // take 9, SetText and its blank 8, abc 3, so the line feed is at 20.
    EXPECT_TRUE(c.log.contains("vMix set refused: control character 0x0A at position 20"));
    EXPECT_TRUE(c.log.contains("vMix FUNCTION Fade Duration=500"));

    auto failed = c.node->action("/vMix/inputs/0/active", "");
    EXPECT_FALSE(failed->getValue<bool>("ok"));
    EXPECT_EQ(failed->getValue<std::string>("error"), "vMix action failed (path '/vMix/inputs/0/active')");
    EXPECT_TRUE(c.node->action("/vMix/Cut", "")->getValue<bool>("ok"));

    c.peer.setFailFunctions(true);
    // The result of set is not compared, since the peer's refusal comes back later as its own line
    // and shows in the log.
    c.node->set("/vMix/Nonsense", "");
    EXPECT_TRUE(c.log.waitFor("vMix FUNCTION ER Function not found"));
}

TEST(VmixApiImpl, InputActiveAndPreviewAreTriggersForAnyValue) {
    Session c;
    struct Case {
        const char* path;
        const char* value;
        const char* sent;
    };
    // The value has no effect, so 0, false and off trigger just like an empty one, and the line
    // feed in the last row is not refused as it is for SetText. The input number is parsed and
    // written again, so 03 goes out as 3.
    const std::vector<Case> cases = {
        {"/vMix/inputs/3/active", "", "FUNCTION ActiveInput Input=3\r\n"},
        {"/vMix/inputs/3/active", "0", "FUNCTION ActiveInput Input=3\r\n"},
        {"/vMix/inputs/4/active", "false", "FUNCTION ActiveInput Input=4\r\n"},
        {"/vMix/inputs/4/active", " ON ", "FUNCTION ActiveInput Input=4\r\n"},
        {"/vMix/inputs/5/active", "maybe", "FUNCTION ActiveInput Input=5\r\n"},
        {"/vMix/inputs/5/active", "127", "FUNCTION ActiveInput Input=5\r\n"},
        {"/vMix/inputs/03/preview", "true", "FUNCTION PreviewInput Input=3\r\n"},
        {"/vMix/inputs/2/preview", "0", "FUNCTION PreviewInput Input=2\r\n"},
        {"/vMix/inputs/2/preview", "", "FUNCTION PreviewInput Input=2\r\n"},
        {"/vMix/inputs/2/preview", "off", "FUNCTION PreviewInput Input=2\r\n"},
        {"/vMix/inputs/2/preview", "a\nb", "FUNCTION PreviewInput Input=2\r\n"},
    };
    for (const auto& t : cases) expectSent(c, t.path, t.value, true, t.sent);
}

TEST(VmixApiImpl, NotConnectedRefusesAndTreeStillShows) {
    LogCapture log;
    // The test does not call connect, so port 1 matters only for the URL shown in the tree.
    VmixApiImpl node("n1", "mixer", "127.0.0.1", 1, "", &log.logger());
    EXPECT_FALSE(node.set("/vMix/Cut", ""));
    EXPECT_TRUE(log.contains("vMix set: not connected"));
    EXPECT_EQ(leaf(node, "state"), "disconnected");
    EXPECT_EQ(leaf(node, "url"), "tcp://127.0.0.1:1");
    EXPECT_EQ(childOf(node.tree()->getObject(0), "inputs")->getArray("children")->size(), 0u);
}

TEST(VmixApiImpl, HandlersWithoutConnection) {
    LogCapture log;
    VmixApiImpl node("n1", "mixer", "127.0.0.1", 1, "", &log.logger());
    ValueInbox inbox;
    node.subscribe("/vMix/active", inbox.callback());
    EXPECT_EQ(inbox.size(), 0u); // nothing known yet
    // A tally has a starting value even for input 0, whereas active above has none until a state
    // arrives.
    node.subscribe("/vMix/inputs/0/tally", inbox.callback());
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/0/tally"), std::vector<std::string>{"safe"});
    // One callback throws; the other, under a different first path part, must still get its value,
    // and the exception must not leave handleLine.
    node.subscribe("/vMix/fadeToBlack", [](const std::string&, const std::string&) { throw std::runtime_error("x"); });
    node.subscribe("/other/fadeToBlack", inbox.callback());
    node.handleLine("ACTS OK FadeToBlack 1");
    EXPECT_EQ(inbox.valuesOf("/other/fadeToBlack"), std::vector<std::string>{"1"});

    node.handleLine("VERSION OK ");
    EXPECT_EQ(leaf(node, "version"), "");
    // The blank after OK decides: with it the rest is taken as the version, even when empty;
    // without it the line is ignored and 9 stays.
    node.handleLine("VERSION OK 9");
    node.handleLine("VERSION OK");
    EXPECT_EQ(leaf(node, "version"), "9");

    node.parseXmlState(kDocument);
    node.parseXmlState("<vmix><inputs></inputs></vmix>");
    EXPECT_EQ(leaf(node, "active"), "1"); // kept: the element is missing
    EXPECT_EQ(leaf(node, "recording"), ""); // replaced: missing gives empty
    EXPECT_EQ(childOf(node.tree()->getObject(0), "inputs")->getArray("children")->size(), 0u);

    // An input not named in the tally line, and one without a number, show "safe".
    node.parseXmlState("<vmix><inputs><input number=\"x\"/><input number=\"4\"/></inputs></vmix>");
    // One digit covers input 1. Input 4 lies beyond it and x has no position in the line, but both
    // still need a tally in the tree.
    node.handleLine("TALLY OK 1");
    auto inputs = childOf(node.tree()->getObject(0), "inputs");
    EXPECT_EQ(childOf(childOf(inputs, "x"), "tally")->getValue<std::string>("value"), "safe");
    EXPECT_EQ(childOf(childOf(inputs, "4"), "tally")->getValue<std::string>("value"), "safe");
}

TEST(VmixApiImpl, PeerKilledThenBackValuesResumeAndQueuedCommandsGoOut) {
    auto peer = std::make_unique<FakeVmix>();
    // Kept because the second peer has to listen on the port the node goes on trying.
    const uint16_t port = peer->port();
    LogCapture log;
    VmixApiImpl node("n1", "mixer", "127.0.0.1", port, "", &log.logger());
    ValueInbox inbox;
    // This one subscription outlives the reconnect: safe comes at once, program from the first
    // peer and preview from the second, hence the counts 2 and 3 awaited below.
    node.subscribe("/vMix/inputs/1/tally", inbox.callback());
    node.connect();
    ASSERT_TRUE(eventually([&] { return node.state() == Connected; }));
    ASSERT_TRUE(peer->waitReceived("SUBSCRIBE ACTS\r\n"));
    EXPECT_TRUE(node.connect()); // a second connect starts nothing
    peer->push("TALLY OK 1\r\n");
    ASSERT_TRUE(inbox.waitFor(2));

    peer.reset(); // the device goes away
    // No further connect call follows: the node leaves Failed by itself once the port answers
    // again.
    ASSERT_TRUE(eventually([&] { return node.state() == Failed; }));
    EXPECT_TRUE(log.waitFor("vMix connect failed: "));
    // Refused while the peer is gone, so the Cut that the new peer receives comes from the later
    // set.
    EXPECT_FALSE(node.set("/vMix/Cut", ""));
    peer = std::make_unique<FakeVmix>(port);
    ASSERT_TRUE(eventually([&] { return node.state() == Connected; }));
    ASSERT_TRUE(peer->waitReceived("SUBSCRIBE ACTS\r\n"));
    peer->push("TALLY OK 2\r\n");
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.valuesOf("/vMix/inputs/1/tally").back(), "preview");
    EXPECT_EQ(node.set("/vMix/Cut", ""), true);
    EXPECT_TRUE(peer->waitReceived("FUNCTION Cut\r\n"));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_EQ(leaf(node, "version"), "");
}

TEST(VmixApiImpl, DisconnectFromOwnCallback) {
    FakeVmix peer;
    LogCapture log;
    VmixApiImpl node("n1", "mixer", "127.0.0.1", peer.port(), "", &log.logger());
    std::atomic<bool> called{false};
    node.subscribe("/vMix/recording", [&](const std::string&, const std::string&) {
        // This runs on the worker that disconnect has to stop, and a thread cannot join itself, so
        // the join is left to the next connect. The flag is set after disconnect returns, so the
        // state check below cannot come too early.
        node.disconnect();
        called = true;
    });
    node.connect();
    ASSERT_TRUE(peer.waitReceived("SUBSCRIBE ACTS\r\n"));
    peer.push("ACTS OK Recording 1\r\n");
    ASSERT_TRUE(eventually([&] { return called.load(); }));
    EXPECT_EQ(node.state(), Disconnected);
    node.connect(); // joins the ended worker and starts again
    EXPECT_TRUE(eventually([&] { return node.state() == Connected; }));
}
