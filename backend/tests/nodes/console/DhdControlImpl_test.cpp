/*
 * Runs DhdControlImpl against a scripted console, dhd_peer.py, on the loopback address and checks
 * it from three sides: the requests the peer reports as "recv" lines, the values that reach a
 * ValueInbox, and the log. Commands written to the peer make it push, drop the connection or fall
 * silent. Message numbers are part of the expectations, since a gap or a repeat shows whether a
 * request was sent that should not have been. Peer, log and inbox are declared before the node
 * that uses them, so they outlive its threads.
 */
#include "nodes/console/DhdControlImpl.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"
#include "support/ValueInbox.h"

#include <Poco/Environment.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq;
using tvq::nodes::DhdControlImpl;
using tvq::test::LogCapture;
using tvq::test::PythonPeer;
using tvq::test::ValueInbox;

namespace {

// Member order matters: port is initialised from the first line the peer prints, so peer has to be
// declared, and thus started, before it.
struct DhdPeer {
    PythonPeer peer;
    uint16_t port;
    // Puts the two fixed arguments in front of the case's own, so {"--chatty"} becomes {"0",
    // "tok-7", "--chatty"}. If the first line is no number, std::stoi throws and the test fails
    // right here.
    explicit DhdPeer(std::vector<std::string> args)
        : peer("dhd_peer.py", [&] {
              args.insert(args.begin(), {"0", "tok-7"});
              return args;
          }()),
          port(static_cast<uint16_t>(std::stoi(peer.readLine()))) {}
    // Callers take an empty result to mean that the request did not arrive.
    std::string recv(const std::string& json) { return peer.readUntil("recv " + json); }
    // Waits for the peer's "done " line, so the checks that follow run after the peer has acted on
    // the command.
    void command(const std::string& line) {
        peer.writeLine(line);
        peer.readUntil("done ");
    }
};

// Binding to port 0 lets the system pick a free port, and the socket closes on return. Nothing
// listens there afterwards, so a connect fails quickly without waiting for a timeout.
uint16_t closedPort() {
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    return socket.address().port();
}

// The device object is there even when the connection failed, so this also serves the error cases.
// The checks are EXPECT because ASSERT can't be used in a function that returns a value.
Poco::JSON::Array::Ptr sections(DhdControlImpl& node) {
    auto root = node.tree()->getObject(0);
    EXPECT_EQ(root->getValue<std::string>("name"), "Control API");
    EXPECT_EQ(root->getValue<std::string>("type"), "device");
    return root->getArray("children");
}

// Returns null when no child has the name. The tests use the result directly, and Poco's pointer
// then throws, which fails the test without a crash.
Poco::JSON::Object::Ptr childNamed(const Poco::JSON::Array::Ptr& children, const std::string& name) {
    for (std::size_t i = 0; i < children->size(); ++i)
        if (children->getObject(i)->getValue<std::string>("name") == name) return children->getObject(i);
    return nullptr;
}

// Looks only at the lines captured so far, so it belongs at the end of a test.
void expectNoToken(const LogCapture& log) {
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("tok-7"), std::string::npos) << line.text;
}

} // namespace

TEST(DhdControlImpl, ConnectChecksTheTokenAndSaysWhyItFailed) {
    struct Case {
        std::vector<std::string> peerArgs;
        std::string token;
        bool connects;
        // Matched as a part of the log line, because the port that follows the address is known
        // only at run time.
        std::string logged;
    };
    const std::vector<Case> cases = {
        {{}, "tok-7", true, "DHD connected: 127.0.0.1:"},
        {{}, "wrong", false, "DHD connect failed: Exception: DHD: auth rejected \xE2\x80\x94 invalid token (code 401)"},
        {{"--auth-error-only"}, "wrong", false, "DHD connect failed: Exception: DHD: auth rejected"},
        {{"--chatty"}, "tok-7", true, "DHD connected: 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        DhdPeer dhd(c.peerArgs);
        LogCapture log;
        DhdControlImpl node("d1", "dhd", "127.0.0.1", dhd.port, c.token, &log.logger());
        EXPECT_EQ(node.connect(), c.connects) << c.logged;
        EXPECT_EQ(node.state(), c.connects ? Connected : Failed);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        // The level worker takes the first message after each of its requests as the reply,
        // so only a console that does not chatter before its replies brings it live.
        if (c.connects && c.peerArgs.empty()) EXPECT_TRUE(log.waitFor("DHD level-subscribe live: 127.0.0.1:" + std::to_string(dhd.port)));
        // Disconnect leads to Disconnected from Failed as well as from Connected.
        node.disconnect();
        EXPECT_EQ(node.state(), Disconnected);
        if (c.token == "wrong") EXPECT_EQ(log.count("DHD subscribe"), 0u); // no level worker
        expectNoToken(log);
    }

    LogCapture log;
    DhdControlImpl dead("d2", "dhd", "127.0.0.1", closedPort(), "tok-7", &log.logger());
    EXPECT_FALSE(dead.connect());
    EXPECT_EQ(dead.state(), Failed);
    // Exactly one warning: connect() makes a single attempt and leaves retries to its caller.
    EXPECT_EQ(log.count("DHD connect failed: ", Poco::Message::PRIO_WARNING), 1u);
}

TEST(DhdControlImpl, TreeShowsTheFourSections) {
    DhdPeer dhd({"--chatty"}); // pushes before every reply are skipped
    LogCapture log;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", dhd.port, "tok-7", &log.logger());
    // There is no connect() before this; tree() reaches the console by itself.
    const auto children = sections(node);
    ASSERT_EQ(children->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(children->getObject(i)->getValue<std::string>("name"),
                  (std::vector<std::string>{"audio", "control", "general", "range"}[i]));
    // One "get" per section, numbered in the order of the sections. The text stops after the
    // number, so the rest of the request is left open.
    for (const char* id : {"100", "101", "102", "103"}) EXPECT_FALSE(dhd.peer.readUntil("recv {\"method\":\"get\",\"msgID\":" + std::string(id)).empty());

    const auto general = childNamed(children, "general")->getArray("children");
    const auto version = childNamed(general, "_version");
    // The leading underscore marks a value as read-only. A writable entry has no "readonly" member
    // at all, which is why "name" is checked with has().
    EXPECT_TRUE(version->getValue<bool>("readonly"));
    EXPECT_EQ(version->getValue<std::string>("value"), "9.1");
    EXPECT_EQ(version->getValue<std::string>("type"), "string");
    EXPECT_FALSE(childNamed(general, "name")->has("readonly"));

    const auto logics = childNamed(childNamed(children, "control")->getArray("children"), "logics");
    EXPECT_EQ(logics->getValue<std::string>("type"), "folder");
    const auto first = logics->getArray("children")->getObject(0);
    EXPECT_EQ(first->getValue<std::string>("name"), "0");
    EXPECT_EQ(childNamed(first->getArray("children"), "state")->getValue<std::string>("type"), "bool");

    const auto range = childNamed(children, "range")->getArray("children");
    EXPECT_EQ(childNamed(range, "min")->getValue<std::string>("type"), "number");
    // Values are handed on as text and "type" keeps the JSON type, so the number -100 arrives as
    // "-100". A JSON null stays in the tree as a leaf of type "null".
    EXPECT_EQ(childNamed(range, "min")->getValue<std::string>("value"), "-100");
    EXPECT_EQ(childNamed(range, "empty")->getValue<std::string>("type"), "null");
}

// A console slow at every reply, each well within the wait for one, still gives the whole tree,
// although the replies together take longer than one short bound for all of them would allow.
TEST(DhdControlImpl, ASlowConsoleGivesTheWholeTree) {
    // Has to be set before the peer is built, because a child process gets its copy of the
    // environment when it starts. Resetting it afterwards doesn't affect the peer that is already
    // running.
    Poco::Environment::set("TVQ_PEER_DELAY", "2.6"); // read by the peer as it starts
    DhdPeer dhd({});
    Poco::Environment::set("TVQ_PEER_DELAY", "");
    LogCapture log;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", dhd.port, "tok-7", &log.logger());
    const auto children = sections(node);
    ASSERT_EQ(children->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto section = children->getObject(i);
        EXPECT_EQ(section->getValue<std::string>("name"),
                  (std::vector<std::string>{"audio", "control", "general", "range"}[i]));
        // The type tells a section that was really read from one that failed, which would keep its
        // name but be of type "null".
        EXPECT_EQ(section->getValue<std::string>("type"), "folder");
    }
}

TEST(DhdControlImpl, TreeReportsFailuresInPlace) {
    {
        // One failed section costs only itself: it keeps its place as an empty leaf and the others
        // are still folders.
        DhdPeer dhd({"--fail-section", "range"});
        LogCapture log;
        DhdControlImpl node("d1", "dhd", "127.0.0.1", dhd.port, "tok-7", &log.logger());
        const auto children = sections(node);
        ASSERT_EQ(children->size(), 4u);
        const auto range = children->getObject(3);
        EXPECT_EQ(range->getValue<std::string>("type"), "null");
        EXPECT_EQ(range->getValue<std::string>("value"), "");
        EXPECT_EQ(children->getObject(0)->getValue<std::string>("type"), "folder");
    }
    LogCapture log;
    DhdControlImpl dead("d2", "dhd", "127.0.0.1", closedPort(), "tok-7", &log.logger());
    const auto children = sections(dead);
    // Without a connection the tree has a single child, whose name carries the error text for
    // display.
    ASSERT_EQ(children->size(), 1u);
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("type"), "error");
    // rfind with position 0 tests only the start of the string, as the rest depends on the
    // system's error text.
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("name").rfind("Connection error: ", 0), 0u);
    EXPECT_TRUE(log.contains("DHD getTree failed: "));

    DhdPeer rejecting({});
    DhdControlImpl wrong("d3", "dhd", "127.0.0.1", rejecting.port, "nope", &log.logger());
    EXPECT_EQ(sections(wrong)->getObject(0)->getValue<std::string>("name"),
              "Connection error: Exception: DHD: auth rejected \xE2\x80\x94 invalid token (code 401)");
}

TEST(DhdControlImpl, SubscribeGetReplayAndResubscribeAfterReconnect) {
    DhdPeer dhd({});
    LogCapture log;
    ValueInbox inbox;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", dhd.port, "tok-7", &log.logger());
    // Both paths lead to the same device path, since the first segment is dropped before anything
    // is sent. The node thus has two subscribers for one console value.
    const std::string a = "Control API/audio/mixers/0/faders/0/level";
    const std::string b = "Other/audio/mixers/0/faders/0/level";

    // Section names are case-sensitive: "Audio" is refused before anything is sent.
    EXPECT_FALSE(node.set("Control API/Audio/x", "1"));
    EXPECT_TRUE(log.contains("DHD set: bad path 'Control API/Audio/x'"));
    EXPECT_FALSE(node.subscribe("nothing", inbox.callback()));
    EXPECT_TRUE(log.contains("DHD subscribe: bad path 'nothing'"));

    // Subscribing is enough to start the live connection; connect() has not been called yet.
    ASSERT_TRUE(node.subscribe(a, inbox.callback()));
    EXPECT_TRUE(log.contains("DHD subscribe: /audio/mixers/0/faders/0/level"));
    // Queued before the first connection: behind that connection's own requests for
    // every subscribed path.
    dhd.recv(R"({"method":"auth","msgID":100,"token":"tok-7"})");
    EXPECT_FALSE(dhd.recv(R"({"method":"subscribe","msgID":101,"path":"/audio/mixers/0/faders/0/level"})").empty());
    EXPECT_FALSE(dhd.recv(R"({"method":"get","msgID":102,"path":"/audio/mixers/0/faders/0/level"})").empty());
    // 101 and 102 come from the new connection asking for its known paths, 103 and 104 from the
    // queued subscribe. Two "get" replies are why the value arrives twice.
    EXPECT_FALSE(dhd.recv(R"({"method":"get","msgID":104,"path":"/audio/mixers/0/faders/0/level"})").empty());
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.valuesOf(a), (std::vector<std::string>{"-10.5", "-10.5"}));

    // A second subscriber of the same device path gets the last value without a request.
    ASSERT_TRUE(node.subscribe(b, inbox.callback()));
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.valuesOf(b), std::vector<std::string>{"-10.5"});

    ASSERT_TRUE(node.set(a, "0.75"));
    // Number 105 directly after 104 proves that the second subscriber caused no request. The
    // payload is a JSON number because the whole text "0.75" is one.
    EXPECT_FALSE(dhd.recv(R"({"method":"set","msgID":105,"path":"/audio/mixers/0/faders/0/level","payload":0.75})").empty());
    // The inbox counts over all paths: two values and one replay so far, then the new value once
    // for each subscriber, makes 5.
    ASSERT_TRUE(inbox.waitFor(5));
    EXPECT_EQ(inbox.valuesOf(a), (std::vector<std::string>{"-10.5", "-10.5", "0.75"}));
    EXPECT_EQ(inbox.valuesOf(b), (std::vector<std::string>{"-10.5", "0.75"}));

    // A malformed message is skipped without dropping the connection.
    dhd.command("push not json");
    dhd.command("push [1,2]");
    ASSERT_TRUE(node.set(a, "-1"));
    EXPECT_FALSE(dhd.recv(R"({"method":"set","msgID":106,"path":"/audio/mixers/0/faders/0/level","payload":-1})").empty());
    ASSERT_TRUE(inbox.waitFor(7));
    // Still one "live" line, so the -1 above went over the original connection.
    EXPECT_EQ(log.count("DHD RPC subscribe live: "), 1u);

    // The console drops the connection: the same paths are asked for again, numbers go on.
    dhd.command("close");
    EXPECT_FALSE(dhd.recv(R"({"method":"auth","msgID":107,"token":"tok-7"})").empty());
    EXPECT_FALSE(dhd.recv(R"({"method":"subscribe","msgID":108,"path":"/audio/mixers/0/faders/0/level"})").empty());
    EXPECT_FALSE(dhd.recv(R"({"method":"get","msgID":109,"path":"/audio/mixers/0/faders/0/level"})").empty());
    // The queue is empty this time, so there is one "get", and its reply reaches both subscribers:
    // 7 + 2 = 9.
    ASSERT_TRUE(inbox.waitFor(9));
    EXPECT_EQ(inbox.valuesOf(a).back(), "-1");
    EXPECT_EQ(log.count("DHD RPC subscribe live: "), 2u);

    // Removing one of two subscribers sends nothing; the last one sends "unsubscribe".
    EXPECT_TRUE(node.unsubscribe(b));
    EXPECT_FALSE(node.unsubscribe(b));
    EXPECT_TRUE(node.unsubscribe(a));
    // 110 follows 109, so removing b sent nothing.
    EXPECT_FALSE(dhd.recv(R"({"method":"unsubscribe","msgID":110,"path":"/audio/mixers/0/faders/0/level"})").empty());

    // After a disconnect nothing is queued; a new connect brings writes back.
    node.disconnect();
    // A deliberate disconnect differs from never having connected: the first subscribe above was
    // queued, while these calls are refused.
    EXPECT_FALSE(node.set(a, "1"));
    EXPECT_FALSE(node.subscribe(a, inbox.callback()));
    ASSERT_TRUE(node.connect());
    EXPECT_TRUE(node.set(a, "12abc"));
    // Numbering starts over after disconnect() and connect(), whereas it went on after the
    // console's drop. With no subscribed path left, the write comes right behind the login.
    // "12abc" only begins like a number, so it is sent as a string.
    EXPECT_FALSE(dhd.recv(R"({"method":"set","msgID":101,"path":"/audio/mixers/0/faders/0/level","payload":"12abc"})").empty());
    expectNoToken(log);
}

TEST(DhdControlImpl, SilentConsoleFailsIsRetriedAndValuesResume) {
    DhdPeer dhd({});
    LogCapture log;
    ValueInbox inbox;
    DhdControlImpl node("d1", "dhd", "127.0.0.1", dhd.port, "tok-7", &log.logger());
    ASSERT_TRUE(node.connect());
    const std::string path = "Control API/general/name";
    ASSERT_TRUE(node.subscribe(path, inbox.callback()));
    ASSERT_TRUE(inbox.waitFor(2)); // the first connection asks twice (see above)
    EXPECT_EQ(inbox.valuesOf(path), (std::vector<std::string>{"Studio A", "Studio A"}));

    dhd.command("silent");
    // Calling connect() on a connected node tests the console again, and a timeout turns the state
    // to Failed.
    EXPECT_FALSE(node.connect()); // the registry's retry while the console says nothing
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("DHD connect failed: Timeout"));
    // The live connection notices the silence separately and logs its own "RPC" line, so this has
    // to be waited for.
    EXPECT_TRUE(log.waitFor("DHD RPC connect failed: Timeout", 1));

    dhd.command("answer");
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    // The live connection comes back within its 3 s pause and asks for the path again.
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.valuesOf(path).back(), "Studio A");
    EXPECT_TRUE(node.set(path, "Studio B"));
    ASSERT_TRUE(inbox.waitFor(4));
    EXPECT_EQ(inbox.valuesOf(path).back(), "Studio B");
    node.disconnect();
}
