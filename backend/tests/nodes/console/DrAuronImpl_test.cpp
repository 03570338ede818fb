/*
 * Drives a DrAuronImpl node against a Python peer that plays the console, and checks the frames
 * both sides see. The peer takes text commands on its input and reports on its output what it
 * received, so a test alternates between a command, a wait for the node and a read of the peer's
 * lines. Those reads use up the output in order, so the expectations on it depend on their
 * sequence. The last test needs no peer: it overfills a FrameSendQueue and looks at what is left.
 */
#include "nodes/console/DrAuronImpl.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PythonPeer.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tvq;
using tvq::nodes::DrAuronImpl;
using tvq::test::LogCapture;
using tvq::test::waitState;
using tvq::test::PythonPeer;
using tvq::test::ValueInbox;

namespace {

using Clock = std::chrono::steady_clock;


// The leaf or, with `folder`, the folder of that name ("state" is both).
Poco::JSON::Object::Ptr child(const Poco::JSON::Array::Ptr& children, const std::string& name, bool folder = false) {
    for (std::size_t i = 0; i < children->size(); ++i) {
        const auto entry = children->getObject(i);
        // Two booleans are compared, so the "state" leaf and the "state" folder are told apart;
        // without `folder`, every type other than "folder" counts as a leaf.
        if (entry->getValue<std::string>("name") == name && (entry->getValue<std::string>("type") == "folder") == folder)
            return entry;
    }
    // The tests chain calls on the result unchecked: Poco's pointer throws on a null dereference,
    // so a missing entry fails the test.
    return nullptr;
}

// Keeps the order of the array, so comparing with a list checks the order of the entries too.
std::vector<std::string> names(const Poco::JSON::Array::Ptr& children) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < children->size(); ++i) out.push_back(children->getObject(i)->getValue<std::string>("name"));
    return out;
}

struct AuronPeer {
    PythonPeer peer;
    // Must stay declared after `peer`: members are initialised in this order, and the port is read
    // from the first line the started peer prints.
    uint16_t port;
    explicit AuronPeer(std::vector<std::string> args)
        : peer("auron_peer.py", [&] {
              args.insert(args.begin(), "0");
              return args;
          }()),
          port(static_cast<uint16_t>(std::stoi(peer.readLine()))) {}
    // Returns once the peer reports the command as done, which keeps commands in order. It does
    // not show that the node has handled a frame yet, so the tests wait for that separately.
    void command(const std::string& line) {
        peer.writeLine(line);
        peer.readUntil("done ");
    }
};

} // namespace

TEST(DrAuronImpl, StartFramesStateAndSetTyping) {
    AuronPeer auron({"sesame"});
    LogCapture log;
    ValueInbox inbox;
    DrAuronImpl node("a1", "auron", "127.0.0.1", auron.port, "sesame", &log.logger());
    EXPECT_TRUE(node.subscribe("/Auron/state/fader_1", inbox.callback()));
    EXPECT_TRUE(node.subscribe("/Auron/state/", inbox.callback()));
    EXPECT_FALSE(node.subscribe("/Auron/set/fader_1", inbox.callback()));
    // Without a connection a write is refused, not kept for later.
    EXPECT_FALSE(node.set("/Auron/set/x", "1"));
    EXPECT_TRUE(log.contains("Auron set: not connected"));

    node.connect();
    EXPECT_EQ(auron.peer.readUntil("connect "), "connect /auron origin=http://127.0.0.1 auth=Bearer sesame");
    // These two frames open every session, in this order; the later test looks for the first of
    // them again after a reconnect.
    EXPECT_EQ(auron.peer.readLine(), R"(recv {"msg":"get_api_version"})");
    EXPECT_EQ(auron.peer.readLine(), R"(recv {"msg":"subscribe","param":"*"})");
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_TRUE(log.waitFor("Auron connected: ws://127.0.0.1:" + std::to_string(auron.port) + "/auron"));

    // Sent twice on purpose: an unchanged value is still delivered, so the inbox must hold "0.5"
    // two times.
    auron.command(R"(send {"msg":"fader_1","param":0.5})");
    auron.command(R"(send {"msg":"fader_1","param":0.5})");
    auron.command(R"(send {"msg":"on_1"})");
    auron.command(R"(send {"msg":"meta","param":{"b":[1,2],"a":null}})");
    auron.command(R"(send {"msg":7,"param":true})");
    // From here to the binary frame nothing carries a usable name, or it is not a JSON object in a
    // text frame, so none of it may add a state entry.
    auron.command(R"(send {"param":1})");
    auron.command(R"(send {"msg":null})");
    auron.command(R"(send {"msg":""})");
    auron.command(R"(send [1,2])");
    auron.command(R"(send not json)");
    auron.command("bin 7b226d7367223a2262696e227d"); // {"msg":"bin"} as a binary frame
    auron.command(R"(send {"msg":"last","param":"x"})");
    ASSERT_TRUE(inbox.waitFor(2));
    // Nothing subscribes to "last", so there is no callback to wait on; the pause gives the
    // remaining frames time to reach the tree.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(inbox.valuesOf("/Auron/state/fader_1"), (std::vector<std::string>{"0.5", "0.5"}));

    const auto device = node.tree()->getObject(0)->getArray("children");
    EXPECT_EQ(child(device, "apiVersion")->getValue<std::string>("value"), "2.1");
    // Six named frames were sent above (fader_1 twice, on_1, meta, 7, last), and the api_version
    // reply makes seven; the rejected ones do not count.
    EXPECT_EQ(child(device, "count")->getValue<std::string>("value"), "7");
    EXPECT_EQ(child(device, "state")->getValue<std::string>("value"), "connected");
    const auto state = child(device, "state", true)->getArray("children");
    // The numeric name 7 has become the text "7", and the two fader_1 frames share one entry.
    EXPECT_EQ(names(state), (std::vector<std::string>{"7", "api_version", "fader_1", "last", "meta", "on_1"}));
    EXPECT_EQ(child(state, "meta")->getValue<std::string>("value"), R"({"a":null,"b":[1,2]})");
    EXPECT_EQ(child(state, "on_1")->getValue<std::string>("value"), "");
    // on_1 came without a param and gets no entry here, while "raw" is there besides the names
    // received. The entries carry a "set_" prefix that the paths given to set() do not have.
    EXPECT_EQ(names(child(device, "set", true)->getArray("children")),
              (std::vector<std::string>{"raw", "set_7", "set_api_version", "set_fader_1", "set_last", "set_meta"}));

    // Values are typed as JSON where they parse, else sent as strings.
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"0.5", R"({"msg":"fader_1","param":0.5})"},
        {"abc", R"({"msg":"fader_1","param":"abc"})"},
        {"\"abc\"", R"({"msg":"fader_1","param":"abc"})"},
        {"true", R"({"msg":"fader_1","param":true})"},
        {"[1, 2]", R"({"msg":"fader_1","param":[1,2]})"},
        {"", R"({"msg":"fader_1"})"},
    };
    // A bare abc does not parse and goes out as a string, while the quoted one parses to that same
    // string, so both give one frame. An empty value leaves "param" out altogether.
    for (const auto& [value, frame] : writes) {
        EXPECT_TRUE(node.set("/Auron/set/fader_1", value));
        EXPECT_EQ(auron.peer.readUntil("recv "), "recv " + frame) << value;
    }
    // The raw path skips the typing: the text goes out as it is, even when it is not JSON.
    EXPECT_TRUE(node.set("/Auron/set/raw", "not { json"));
    EXPECT_EQ(auron.peer.readUntil("recv "), "recv not { json");
    EXPECT_FALSE(node.set("/Auron/set/", "1"));
    EXPECT_FALSE(node.set("/Auron/state/x", "1"));
    EXPECT_TRUE(log.contains("Auron set: bad path '/Auron/state/x'"));

    EXPECT_TRUE(node.unsubscribe("/Auron/state/fader_1"));
    EXPECT_FALSE(node.unsubscribe("/Auron/state/fader_1"));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_EQ(child(node.tree()->getObject(0)->getArray("children"), "count")->getValue<std::string>("value"), "0");
    // The token must reach the console in the Authorization header, as seen above, but no log line
    // may show it.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("sesame"), std::string::npos) << line.text;
}

TEST(DrAuronImpl, RefusedConsoleFailsAndRetriesUntilItAnswers) {
    AuronPeer auron({});
    auron.command("refuse");
    LogCapture log;
    DrAuronImpl node("a1", "auron", "127.0.0.1", auron.port, "", &log.logger());
    node.connect();
    ASSERT_TRUE(waitState(node, Failed));
    // Two failures after a single connect() show that the node retries by itself.
    ASSERT_TRUE(log.waitFor("Auron connect failed: ", 2));
    auron.command("accept");
    ASSERT_TRUE(waitState(node, Connected));
    // With an empty token the peer sees no Authorization header.
    EXPECT_EQ(auron.peer.readUntil("connect "), "connect /auron origin=http://127.0.0.1 auth=None");

    // A dropped connection: connecting, then back; frames queued meanwhile go first.
    auron.command("close");
    ASSERT_TRUE(waitState(node, Connecting));
    EXPECT_FALSE(node.set("/Auron/set/x", "1")); // not connected
    ASSERT_TRUE(waitState(node, Connected));
    // The write refused during the drop must not turn up here: the first frame seen is the opening
    // request.
    EXPECT_EQ(auron.peer.readUntil("recv "), R"(recv {"msg":"get_api_version"})");

    const auto started = Clock::now();
    node.disconnect();
    // A disconnect has to end the connection promptly, not wait out a long timeout.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
}

TEST(FrameSendQueue, KeepsTheNewest256) {
    tvq::SocketWaker waker;
    tvq::nodes::FrameSendQueue queue(waker);
    for (int i = 0; i < 300; ++i) queue.push(std::to_string(i));
    const auto frames = queue.takeAll();
    ASSERT_EQ(frames.size(), 256u);
    // 300 pushes into 256 places drop the 300 - 256 = 44 oldest, 0 to 43, so 44 is now in front.
    EXPECT_EQ(frames.front(), "44");
    EXPECT_EQ(frames.back(), "299");
    EXPECT_TRUE(queue.takeAll().empty());
}
