/*
 * Drives the OBS node against a scripted peer process and checks it from four sides: the requests
 * the peer reports, the log, the values subscribers receive, and the tree. Tests steer the peer by
 * sending it commands, such as events to emit or answers to withhold. The node works
 * asynchronously, so most checks wait for an effect before the next step builds on it. The last
 * test never connects and calls the event and response handlers directly.
 */
#include "nodes/video/ObsStudioImpl.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/PeerLines.h"
#include "support/ValueInbox.h"

#include <Poco/Environment.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tvq;
using tvq::nodes::ObsStudioImpl;
using tvq::test::eventually;
using tvq::test::LogCapture;
using tvq::test::PeerLines;
using tvq::test::ValueInbox;

namespace {

// Returns nullptr when no child has the name; the parent itself must have a "children" array.
Poco::JSON::Object::Ptr childOf(Poco::JSON::Object::Ptr parent, const std::string& name) {
    auto children = parent->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i)
        if (children->getObject(i)->getValue<std::string>("name") == name) return children->getObject(i);
    return nullptr;
}

// Keeps the order of the tree, so the comparisons below also check that order. The folder must
// exist, though it may be empty.
std::vector<std::string> namesIn(ObsStudioImpl& node, const std::string& folder) {
    std::vector<std::string> names;
    auto children = childOf(node.tree()->getObject(0), folder)->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i)
        names.push_back(children->getObject(i)->getValue<std::string>("name"));
    return names;
}

// The password "-" gives a peer that asks for no authentication. Port "0" lets the system choose a
// free one; a fixed port is passed only to bring a peer back at its old address.
std::unique_ptr<PeerLines> startPeer(const std::string& password, const std::string& port = "0") {
    return std::make_unique<PeerLines>("obs_peer.py", std::vector<std::string>{password, port});
}

// The first line the peer prints is the port it listens on.
uint16_t portOf(PeerLines& peer) { return static_cast<uint16_t>(std::stoi(peer.first())); }

// A connected node with its peer, log and inbox. Members are destroyed in reverse order, so node
// goes first, while the logger, the inbox and the peer it uses still exist. Keep node last.
struct Session {
    std::unique_ptr<PeerLines> peer = startPeer("-");
    LogCapture log;
    ValueInbox inbox;
    std::unique_ptr<ObsStudioImpl> node;

    // Paths in early are subscribed before connecting, so their values come from the first read.
    // The check is EXPECT because gtest's ASSERT macros return and cannot be used in a
    // constructor.
    explicit Session(const std::vector<std::string>& early = {}) {
        node = std::make_unique<ObsStudioImpl>("o1", "obs", "127.0.0.1", portOf(*peer), "", &log.logger());
        for (const auto& path : early) node->subscribe(path, inbox.callback());
        node->connect();
        EXPECT_TRUE(eventually([&] { return node->state() == Connected; }));
    }
};

// One written value and whether it switches on (or selects the scene).
struct ValueCase {
    const char* value;
    bool on;
};

// The write requests (not the state reads) that one set put on the wire. A generic request
// queued after it marks the end: the worker sends in queue order.
std::vector<std::string> writesOf(Session& s, const std::string& path, const std::string& value) {
    // Static, so that each call gets a marker of its own and an earlier one cannot end the wait
    // too soon. The trailing space keeps "Marker1" from matching "Marker10".
    static int markers = 0;
    const std::string marker = "request Marker" + std::to_string(++markers) + " ";
    // Counted before the set, so that only lines arriving later are examined.
    const std::size_t before = s.peer->linesStartingWith("request ").size();
    EXPECT_TRUE(s.node->set(path, value)) << path << " = '" << value << "'";
    // Cuts the request name out of the marker: for "request Marker7 ", 16 characters long,
    // substr(8, 7) is "Marker7". The empty value makes the request data null, which is why the
    // loop below stops at marker + "null".
    EXPECT_TRUE(s.node->set("/OBS/" + marker.substr(8, marker.size() - 9), ""));
    EXPECT_TRUE(s.peer->waitFor(marker));
    const auto lines = s.peer->linesStartingWith("request ");
    std::vector<std::string> writes;
    for (std::size_t i = before; i < lines.size() && lines[i] != marker + "null"; ++i)
        if (lines[i].rfind("request Get", 0) != 0 && lines[i].rfind("request Marker", 0) != 0)
            writes.push_back(lines[i]);
    return writes;
}

} // namespace

// Follows one connection from the handshake to the first values, for paths subscribed before and
// after the initial read.
TEST(ObsStudioImpl, HandshakeInitialReadTreeAndFirstValues) {
    Session s({"/OBS/currentScene", "/OBS-Studio/inputs/Music/muted", "/OBS/scenes/Main/active"});
    EXPECT_TRUE(s.log.contains("OBS connected: 127.0.0.1:" + s.peer->first() + " (no auth)"));
    ASSERT_TRUE(s.peer->waitFor("identify"));
    EXPECT_EQ(s.peer->linesStartingWith("identify")[0], R"(identify {"eventSubscriptions": 1102, "rpcVersion": 1})");
    // One mute query for each of the peer's two inputs.
    EXPECT_TRUE(s.peer->waitFor("request GetInputMute", 2));

    // Values of paths subscribed before the first read arrive once it is done; scene paths never.
    ASSERT_TRUE(s.inbox.waitFor(2));
    EXPECT_EQ(s.inbox.valuesOf("/OBS/currentScene"), std::vector<std::string>{"Main"});
    // The value arrives under the path as it was subscribed, with the "/OBS-Studio" prefix kept.
    EXPECT_EQ(s.inbox.valuesOf("/OBS-Studio/inputs/Music/muted"), std::vector<std::string>{"1"});
    EXPECT_TRUE(s.inbox.valuesOf("/OBS/scenes/Main/active").empty());

    // Once the state is known, subscribing delivers the current value before it returns, so no
    // wait is needed here.
    ValueInbox later;
    s.node->subscribe("/OBS/inputs/Mic-Aux/muted", later.callback());
    EXPECT_EQ(later.valuesOf("/OBS/inputs/Mic-Aux/muted"), std::vector<std::string>{"0"});

    auto device = s.node->tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "OBS");
    EXPECT_EQ(childOf(device, "url")->getValue<std::string>("value"), "ws://127.0.0.1:" + s.peer->first());
    EXPECT_EQ(childOf(device, "currentScene")->getValue<std::string>("value"), "Main");
    // The tree holds real booleans, while subscribers get "0" and "1" as text.
    EXPECT_FALSE(childOf(device, "studioModeEnabled")->getValue<bool>("value"));
    // Names appear as OBS gives them, with both spaces in "Two  Words"; dashes are used only in
    // paths.
    EXPECT_EQ(namesIn(*s.node, "scenes"), (std::vector<std::string>{"Main", "Scene A", "Two  Words"}));
    EXPECT_EQ(namesIn(*s.node, "inputs"), (std::vector<std::string>{"Mic Aux", "Music"}));
    auto music = childOf(childOf(device, "inputs"), "Music");
    EXPECT_TRUE(childOf(music, "muted")->getValue<bool>("value"));
    EXPECT_EQ(childOf(music, "kind")->getValue<std::string>("value"), "ffmpeg_source");
    EXPECT_TRUE(childOf(childOf(childOf(device, "scenes"), "Main"), "active")->getValue<bool>("value"));
    EXPECT_TRUE(s.node->unsubscribe("/OBS/currentScene"));
    // Unsubscribing a path that was never subscribed reports false.
    EXPECT_FALSE(s.node->unsubscribe("/OBS/never"));
}

// An OBS slow to say Hello and slow to confirm the identification, each within the wait for
// one message, is connected, though both together take longer than one short bound would allow.
TEST(ObsStudioImpl, ASlowOpeningStillConnects) {
    Poco::Environment::set("TVQ_PEER_OPENING_DELAY", "2.6"); // read by the peer as it starts
    std::unique_ptr<PeerLines> peer = startPeer("-");
    // Waits for the peer's first line, so the peer has started with the delay before the variable
    // is cleared for the peers of later tests.
    const uint16_t port = portOf(*peer);
    Poco::Environment::set("TVQ_PEER_OPENING_DELAY", "");
    LogCapture log;
    ObsStudioImpl node("o1", "obs", "127.0.0.1", port, "", &log.logger());
    node.connect();
    EXPECT_TRUE(eventually([&] { return log.contains("OBS connected: "); }));
    // The node retries after a failure, so "connected" alone could come from a second attempt. The
    // absence of this line shows that the first one succeeded.
    EXPECT_FALSE(log.contains("OBS connect failed: "));
    node.disconnect();
}

TEST(ObsStudioImpl, AuthenticationAndHandshakeFailures) {
    // One peer serves all three nodes in turn; each node is destroyed at the end of its round.
    auto peer = startPeer("s3cret");
    struct Case {
        const char* password;
        const char* logged;
    };
    for (const Case& c : {Case{"s3cret", " (auth ok)"},
                          Case{"", "OBS: server requires authentication, but no password configured"},
                          Case{"wrong", "OBS: no Identified frame (auth rejected?)"}}) {
        // A fresh log for each round, so that a line from the round before cannot satisfy the
        // wait.
        LogCapture log;
        ObsStudioImpl node("o1", "obs", "127.0.0.1", portOf(*peer), c.password, &log.logger());
        node.connect();
        EXPECT_TRUE(log.waitFor(c.logged)) << c.password;
        if (std::string(c.password) == "s3cret") {
            EXPECT_TRUE(eventually([&] { return node.state() == Connected; }));
        } else {
            // Both refusals end in Failed, but they are noticed differently: a missing password
            // already when Hello is read, a wrong one only because no Identified frame follows.
            EXPECT_TRUE(log.contains("OBS connect failed: "));
            EXPECT_TRUE(eventually([&] { return node.state() == Failed; }));
        }
    }
}

TEST(ObsStudioImpl, ScenesMuteAndRequests) {
    Session s;
    ValueInbox values;
    // One input is subscribed under both spellings, because a single mute change has to reach both
    // paths.
    for (const char* path : {"/OBS/currentScene", "/OBS/inputs/Mic Aux/muted", "/OBS/inputs/Mic-Aux/muted",
                             "/OBS/recording", "/OBS/recordingPaused"})
        s.node->subscribe(path, values.callback());
    // Subscribing to known paths has already delivered values, so later growth is measured from
    // here.
    const std::size_t initial = values.size();

    EXPECT_TRUE(s.node->set("/OBS/scenes/Scene-A/active", "1"));
    ASSERT_TRUE(s.peer->waitFor(R"(request SetCurrentProgramScene {"sceneName": "Scene A"})"));
    // The "already the program scene" row below holds only once the node has learned that Scene A
    // is on air.
    ASSERT_TRUE(eventually([&] { return !values.valuesOf("/OBS/currentScene").empty() &&
                                        values.valuesOf("/OBS/currentScene").back() == "Scene A"; }));

    struct Case {
        const char* path;
        const char* value;
        bool ok;
        const char* logged;
    };
    // The result tells whether the path was understood, not whether anything was sent: an off
    // value on a scene is accepted and ignored with a log line. An empty scene name, a scene
    // without a leaf, an unknown leaf and the bare prefix are refused.
    const std::vector<Case> cases = {
        {"/OBS/scenes/Main/active", "0", true, "OBS active 'Main': value 0 selects no scene - ignored"},
        {"/OBS/scenes/Main/active", " Off ", true, "selects no scene - ignored"},
        {"/OBS/scenes/Scene A/active", "yes", true, "OBS active 'Scene A': already the program scene - nothing to do"},
        {"/OBS/scenes//active", "1", false, nullptr},
        {"/OBS/scenes/Main", "1", false, nullptr},
        {"/OBS/scenes/Main/title", "1", false, nullptr},
        {"/OBS", "", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.node->set(c.path, c.value), c.ok) << c.path << " " << c.value;
        if (c.logged) {
            EXPECT_TRUE(s.log.contains(c.logged)) << c.logged;
        }
    }
    // A failed action is reported in the returned object, with the path in the error text, and not
    // by an exception.
    auto failed = s.node->action("/OBS/scenes/Main", "");
    EXPECT_FALSE(failed->getValue<bool>("ok"));
    EXPECT_EQ(failed->getValue<std::string>("error"), "OBS action failed (path '/OBS/scenes/Main')");

    EXPECT_TRUE(s.node->set("/OBS/inputs/Mic-Aux/muted", "TRUE"));
    ASSERT_TRUE(s.peer->waitFor(R"(request SetInputMute {"inputMuted": true, "inputName": "Mic Aux"})"));
    // The first value came with the subscription, the second with the change. Exactly two means
    // that one mute change is reported once per path.
    ASSERT_TRUE(eventually([&] { return values.valuesOf("/OBS/inputs/Mic-Aux/muted").size() == 2; }));
    EXPECT_EQ(values.valuesOf("/OBS/inputs/Mic Aux/muted").back(), "1");
    EXPECT_EQ(values.valuesOf("/OBS/inputs/Mic-Aux/muted").back(), "1");

    EXPECT_TRUE(s.node->set("/OBS/recording", "on"));
    ASSERT_TRUE(s.peer->waitFor("request StartRecord"));
    ASSERT_TRUE(eventually([&] { return values.valuesOf("/OBS/recording").size() >= 2; }));
    EXPECT_EQ(values.valuesOf("/OBS/recording").back(), "1");

    // A paused recording that stops is not paused any more.
    s.peer->send(R"(event RecordStateChanged {"outputActive": true, "outputState": "OBS_WEBSOCKET_OUTPUT_PAUSED"})");
    ASSERT_TRUE(eventually([&] { return values.valuesOf("/OBS/recordingPaused").back() == "1"; }));
    s.peer->send(R"(event RecordStateChanged {"outputActive": false, "outputState": "OBS_WEBSOCKET_OUTPUT_STOPPED"})");
    // The second event says nothing about the pause itself; the stopped output clears it.
    ASSERT_TRUE(eventually([&] { return values.valuesOf("/OBS/recordingPaused").back() == "0"; }));
    EXPECT_GT(values.size(), initial);

    // Answers can hold a stream key: the log shows their size, never their content.
    EXPECT_TRUE(s.node->set("/OBS/GetStreamServiceSettings", ""));
    EXPECT_TRUE(s.log.waitFor("OBS response: GetStreamServiceSettings result=true code=100 data="));
    EXPECT_FALSE(s.log.contains("SECRET-STREAM-KEY-42"));
    // With a JSON object as value, the last segment is sent as the request type and the object as
    // its data, unlike the plain "on" given to "/OBS/recording" above.
    EXPECT_TRUE(s.node->set("/OBS/streaming", "{\"x\":1}"));
    EXPECT_TRUE(s.peer->waitFor(R"(request streaming {"x": 1})"));
    // The set has already returned true when OBS refuses the request, so the refusal shows up only
    // in the log.
    EXPECT_TRUE(s.log.waitFor("OBS response: streaming result=false code=204"));
}

TEST(ObsStudioImpl, SceneValuesOnTheWire) {
    Session s;
    // Off values select nothing; every other value, the empty one and a MIDI key's "127"
    // included, selects the scene. The scenes alternate so that no set finds its scene on air.
    const std::vector<ValueCase> cases = {
        {"1", true},      {"127", true},   {"2", true},     {"maybe", true}, {"", true},     {" ", true},
        {"TRUE", true},   {"on", true},    {"yes", true},   {"0", false},    {" Off ", false},
        {"false", false}, {"FALSE", false}, {"no", false},  {"0.0", false},  {"-0", false},  {"0e3", false},
    };
    // Tracks the scene on air, which is "Main" when the peer starts.
    std::string scene = "Main";
    for (const auto& c : cases) {
        // Picks the scene that is not on air: "1" goes to Scene A, "127" back to Main, and so on.
        // The ninth and last on value leaves Scene A on air, so the off rows all aim at Main.
        const std::string next = scene == "Main" ? "Scene A" : "Main";
        const auto writes = writesOf(s, "/OBS/scenes/" + next + "/active", c.value);
        if (c.on) {
            EXPECT_EQ(writes, std::vector<std::string>{"request SetCurrentProgramScene {\"sceneName\": \"" + next +
                                                       "\"}"})
                << "'" << c.value << "'";
            // OBS's report of the new program scene ends the node's memory of its requests.
            ASSERT_TRUE(eventually([&] {
                return childOf(s.node->tree()->getObject(0), "currentScene")->getValue<std::string>("value") == next;
            }));
            scene = next;
        } else {
            // Off covers numbers equal to zero, such as "0.0", "-0" and "0e3", as well as the off
            // words. The log repeats the value with its original case and spaces.
            EXPECT_TRUE(writes.empty()) << "'" << c.value << "'";
            EXPECT_TRUE(s.log.contains("OBS active '" + next + "': value " + c.value + " selects no scene - ignored"))
                << "'" << c.value << "'";
        }
    }
    // The preview leaf reads its value the same way.
    EXPECT_TRUE(writesOf(s, "/OBS/scenes/Main/preview", "0").empty());
    EXPECT_EQ(writesOf(s, "/OBS/scenes/Main/preview", "127"),
              std::vector<std::string>{"request SetCurrentPreviewScene {\"sceneName\": \"Main\"}"});
}

// Switches read values more strictly than scenes do: "2", "127", "maybe" and the empty text select
// a scene, but here they mean off.
TEST(ObsStudioImpl, SwitchValuesOnTheWire) {
    Session s;
    // The on words in any case switch on; every other value, the empty one included, switches off.
    const std::vector<ValueCase> cases = {
        {"1", true},    {"true", true},  {"True", true},  {"TRUE", true},   {" on ", true},  {"ON", true},
        {"yes", true},  {"YES", true},   {"0", false},    {"", false},      {"false", false}, {"off", false},
        {"2", false},   {"127", false},  {"maybe", false}, {"FALSE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.value + "'");
        const std::string on = c.on ? "true" : "false";
        // Each set sends its request even if the input is already in that state: the eight on
        // values in a row produce eight requests. Scenes differ, as one already on air is not
        // requested again.
        EXPECT_EQ(writesOf(s, "/OBS/inputs/Mic-Aux/muted", c.value),
                  std::vector<std::string>{"request SetInputMute {\"inputMuted\": " + on +
                                           ", \"inputName\": \"Mic Aux\"}"});
        EXPECT_EQ(writesOf(s, "/OBS/studioModeEnabled", c.value),
                  std::vector<std::string>{"request SetStudioModeEnabled {\"studioModeEnabled\": " + on + "}"});
        // Recording has no flag to pass; on and off are two separate requests without data.
        EXPECT_EQ(writesOf(s, "/OBS-Studio/recording", c.value),
                  std::vector<std::string>{c.on ? "request StartRecord null" : "request StopRecord null"});
    }
}

// In studio mode, putting a scene on air causes a second request that moves the previous program
// scene to preview.
TEST(ObsStudioImpl, StudioModeProgramGoesToPreview) {
    Session s;
    ValueInbox values;
    s.node->subscribe("/OBS/previewScene", values.callback());
    s.node->subscribe("/OBS/studioModeEnabled", values.callback());
    EXPECT_TRUE(s.node->set("/OBS/studioModeEnabled", "true"));
    ASSERT_TRUE(eventually([&] { return !values.valuesOf("/OBS/studioModeEnabled").empty() &&
                                        values.valuesOf("/OBS/studioModeEnabled").back() == "1"; }));
    // Studio mode on: the lists are read again and the preview scene becomes known.
    ASSERT_TRUE(eventually([&] { return !values.valuesOf("/OBS/previewScene").empty() &&
                                        values.valuesOf("/OBS/previewScene").back() == "Scene A"; }));

    // "Two-Words" finds "Two  Words", since a run of spaces counts as one dash, and the empty
    // value still selects.
    EXPECT_TRUE(s.node->set("/OBS/scenes/Two-Words/active", ""));
    ASSERT_TRUE(s.peer->waitFor(R"(request SetCurrentProgramScene {"sceneName": "Two  Words"})"));
    // Main left the air and goes to preview.
    ASSERT_TRUE(s.peer->waitFor(R"(request SetCurrentPreviewScene {"sceneName": "Main"})"));
    EXPECT_TRUE(s.log.waitFor("OBS active 'Two  Words' accepted: 'Main' (was on air) goes to preview"));
    // The newest preview value is still "Scene A" from above, so this has to wait for the change
    // to Main.
    ASSERT_TRUE(eventually([&] { return values.valuesOf("/OBS/previewScene").back() == "Main"; }));

    // An explicit choice replaces the scene that was moved to preview automatically.
    EXPECT_TRUE(s.node->set("/OBS/scenes/Scene-A/preview", "1"));
    ASSERT_TRUE(eventually([&] { return values.valuesOf("/OBS/previewScene").back() == "Scene A"; }));
}

TEST(ObsStudioImpl, SlowAndBusyInitialReads) {
    {
        auto peer = startPeer("-");
        // Waiting for the peer's confirmation before the node exists makes sure the very first
        // read goes unanswered.
        peer->send("silent 1");
        ASSERT_TRUE(peer->waitFor("done silent"));
        LogCapture log;
        ObsStudioImpl node("o1", "obs", "127.0.0.1", portOf(*peer), "", &log.logger());
        node.connect();
        EXPECT_TRUE(log.waitFor("OBS not ready (no answer within 5 s) - asking again in 1 s", 1));
        // The same connection is used for the second attempt: the node waits and asks again, and
        // only then counts as ready.
        EXPECT_TRUE(log.waitFor("OBS ready after 2 attempts: 3 scenes, 2 inputs", 1));
        EXPECT_EQ(node.state(), Connected);
    }
    {
        auto peer = startPeer("-");
        // Here the peer does answer, but one list is refused with 207. The read counts as
        // incomplete and is repeated, after which both inputs are in the tree.
        peer->send("busy 1");
        ASSERT_TRUE(peer->waitFor("done busy"));
        LogCapture log;
        ObsStudioImpl node("o1", "obs", "127.0.0.1", portOf(*peer), "", &log.logger());
        node.connect();
        EXPECT_TRUE(log.waitFor("OBS not fully ready (GetInputList answered 207: OBS is not ready) - asking again in 1 s",
                                1, std::chrono::seconds(15)));
        EXPECT_TRUE(eventually([&] { return node.state() == Connected && namesIn(node, "inputs").size() == 2; }));
    }
}

TEST(ObsStudioImpl, SceneCollectionPauseQueueBoundAndReread) {
    Session s;
    s.peer->send(R"(event CurrentSceneCollectionChanging {"sceneCollectionName": "Show"})");
    ASSERT_TRUE(s.log.waitFor("OBS: scene collection is changing - no requests until it is done"));
    // More requests than the queue holds. The oldest give way: with 300 sets and numbers 0 to 43
    // pushed out, 44 to 299 remain, which is 256 entries.
    for (int i = 0; i < 300; ++i) s.node->set("/OBS/Probe", "{\"n\":" + std::to_string(i) + "}");
    EXPECT_EQ(s.node->queuedRequests(), ObsStudioImpl::kMaxQueued);
    // That nothing is sent can be checked only after giving the worker time to send something.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(s.peer->linesStartingWith("request Probe").empty());

    s.peer->send("collection");
    ASSERT_TRUE(s.log.waitFor("OBS: scene collection changed - reading scenes and inputs again"));
    // The held requests go out once the change is over, in their original order, as the first and
    // last probe show.
    ASSERT_TRUE(s.peer->waitFor("request Probe", ObsStudioImpl::kMaxQueued));
    const auto probes = s.peer->linesStartingWith("request Probe");
    EXPECT_EQ(probes.front(), R"(request Probe {"n": 44})"); // the 44 oldest were pushed out
    EXPECT_EQ(probes.back(), R"(request Probe {"n": 299})");
    // The lists are read again asynchronously, so the old scenes may still be in the tree for a
    // moment.
    EXPECT_TRUE(eventually([&] { return namesIn(*s.node, "scenes") == std::vector<std::string>{"Other"}; }));
    EXPECT_EQ(namesIn(*s.node, "inputs"), std::vector<std::string>{"Guest"});
}

TEST(ObsStudioImpl, BadJsonAndDeadPeerThenValuesResume) {
    Session s;
    ValueInbox values;
    s.node->subscribe("/OBS/currentScene", values.callback());
    // Text that is not JSON makes the node drop the connection and open a new one by itself.
    s.peer->send("raw {not json");
    ASSERT_TRUE(s.peer->waitFor("closed"));
    // Connected alone could still be the old connection; the second identify line proves a new
    // handshake.
    ASSERT_TRUE(eventually([&] { return s.node->state() == Connected && s.peer->linesStartingWith("identify").size() == 2; }));

    // Saved before the peer is destroyed. The node keeps its address, so the replacement must
    // listen on the same port.
    const std::string port = s.peer->first();
    s.peer.reset(); // OBS goes away
    ASSERT_TRUE(eventually([&] { return s.node->state() == Failed; }));
    EXPECT_TRUE(s.log.waitFor("OBS connect failed: "));
    // Without a connection a set is refused at once, not queued for later.
    EXPECT_FALSE(s.node->set("/OBS/scenes/Main/active", ""));
    EXPECT_TRUE(s.log.contains("OBS set: not connected"));

    s.peer = startPeer("-", port);
    // Nothing calls connect again; the node finds the returned peer through its own retries.
    ASSERT_TRUE(eventually([&] { return s.node->state() == Connected; }));
    // The subscription was made two connections ago and still receives values.
    s.peer->send(R"(event CurrentProgramSceneChanged {"sceneName": "Scene A"})");
    ASSERT_TRUE(eventually([&] { return !values.valuesOf("/OBS/currentScene").empty() &&
                                        values.valuesOf("/OBS/currentScene").back() == "Scene A"; }));
    s.node->disconnect();
    EXPECT_EQ(s.node->state(), Disconnected);
    // After disconnecting, the "scenes" folder is still in the tree but empty.
    EXPECT_TRUE(namesIn(*s.node, "scenes").empty());
}

// Feeds events and responses straight into a node that was never connected, so port 1 is never
// contacted. The results come from the same thread and need no waiting.
TEST(ObsStudioImpl, EventsWithoutConnection) {
    LogCapture log;
    ObsStudioImpl node("o1", "obs", "127.0.0.1", 1, "", &log.logger());
    ValueInbox values;
    node.subscribe("/OBS/streaming", values.callback());
    node.subscribe("/OBS/inputs/Mic Aux/muted", values.callback());
    // An event without data is ignored: no flags and no exception.
    EXPECT_EQ(node.handleEvent("StreamStateChanged", nullptr), 0);
    EXPECT_EQ(node.handleEvent("InputCreated", new Poco::JSON::Object), ObsStudioImpl::kReread);
    // The result is a set of bits telling the caller what to do next. A finished collection change
    // asks for two things, a created input only for a new read.
    EXPECT_EQ(node.handleEvent("CurrentSceneCollectionChanged", new Poco::JSON::Object),
              ObsStudioImpl::kCollectionChanged | ObsStudioImpl::kReread);
    Poco::JSON::Object::Ptr stream = new Poco::JSON::Object;
    stream->set("outputActive", true);
    node.handleEvent("StreamStateChanged", stream);
    // The exact one-element list also shows that subscribing delivered nothing while the state was
    // still unknown.
    EXPECT_EQ(values.valuesOf("/OBS/streaming"), std::vector<std::string>{"1"});
    // A missing member ends the event: nothing changes.
    EXPECT_THROW(node.handleEvent("StreamStateChanged", new Poco::JSON::Object), Poco::Exception);

    std::vector<std::string> names;
    Poco::JSON::Object::Ptr list = new Poco::JSON::Object;
    Poco::JSON::Array::Ptr inputs = new Poco::JSON::Array;
    // The empty name in the middle must be skipped without ending the list, so "Cam" still has to
    // come through.
    for (const char* name : {"Mic Aux", "", "Cam"}) {
        Poco::JSON::Object::Ptr input = new Poco::JSON::Object;
        input->set("inputName", name);
        inputs->add(input);
    }
    list->set("inputs", inputs);
    // Collects the input names in its last argument, in the order of the list.
    node.applyResponse(ObsStudioImpl::InputList, "", list, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Mic Aux", "Cam"}));
    Poco::JSON::Object::Ptr mute = new Poco::JSON::Object;
    mute->set("inputName", "Mic Aux");
    mute->set("inputMuted", true);
    // The event carries the name as OBS spells it, and the value reaches the path subscribed with
    // that spelling, as "1" for true.
    node.handleEvent("InputMuteStateChanged", mute);
    EXPECT_EQ(values.valuesOf("/OBS/inputs/Mic Aux/muted"), std::vector<std::string>{"1"});
}
