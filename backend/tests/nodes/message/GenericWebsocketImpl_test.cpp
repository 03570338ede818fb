/*
 * Runs a GenericWebsocketImpl against a Python peer process on loopback and checks what
 * subscribers, the tree and the log get to see. The peer prints its port first and then a line for
 * what it receives; these lines are read strictly in order, so a line left unread would be taken
 * for the answer to a later step. ValueInbox collects the values given to subscribers. Messages
 * are handled on the node's worker thread, so the tests wait for a number of values before they
 * compare.
 */
#include "nodes/message/GenericWebsocketImpl.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PythonPeer.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace tvq;
using tvq::nodes::GenericWebsocketImpl;
using tvq::test::eventually;
using tvq::test::kHangDeadline;
using tvq::test::LogCapture;
using tvq::test::waitState;
using tvq::test::PythonPeer;
using tvq::test::ValueInbox;

namespace {

// Asks the node for its tree on every call, so an expectation sees the values of that moment. Only
// direct children of the first tree node are searched, and a name that is not there gives null.
Poco::JSON::Object::Ptr child(GenericWebsocketImpl& node, const std::string& name) {
    auto children = node.tree()->getObject(0)->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i)
        if (children->getObject(i)->getValue<std::string>("name") == name) return children->getObject(i);
    return nullptr;
}

// Keeps the order of the tree, because the tests rely on it: history entries come newest first.
std::vector<std::pair<std::string, std::string>> folder(GenericWebsocketImpl& node, const std::string& name) {
    std::vector<std::pair<std::string, std::string>> out;
    auto leaves = child(node, name)->getArray("children");
    for (std::size_t i = 0; i < leaves->size(); ++i)
        out.emplace_back(leaves->getObject(i)->getValue<std::string>("name"),
                         leaves->getObject(i)->getValue<std::string>("value"));
    return out;
}

// The returned line proves that the peer got the frame, not that the node has handled the peer's
// reply. A test that needs the effect of a "cmd:" text must therefore wait on its inbox
// afterwards.
std::string sendAndEcho(GenericWebsocketImpl& node, PythonPeer& peer, const std::string& text) {
    EXPECT_TRUE(node.action("/send", text)->getValue<bool>("ok"));
    return peer.readLine();
}

} // namespace

TEST(GenericWebsocketImpl, HandshakeFieldsAndSubscriptions) {
    // Port 0 leaves the choice to the peer, which reports the port it listens on in its first
    // line.
    PythonPeer peer("ws_generic_peer.py", {"serve", "0", "tok-9"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    ValueInbox inbox;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "tok-9", &log.logger());
    // Before any message: "/count" answers "0" at once, "/lastMessage" nothing.
    node.subscribe("/WS/count", inbox.callback());
    node.subscribe("/WS/lastMessage", inbox.callback());
    node.subscribe("/WS/fields/a", inbox.callback());
    node.subscribe("/WS/fields/b", inbox.callback());
    // The "/count" ending wins over "/fields/".
    node.subscribe("/WS/fields/x/count", inbox.callback());
    // Two values, because both paths ending in "/count" answer "0", while the last message and the
    // two fields have nothing to tell yet.
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox.valuesOf("/WS/count"), std::vector<std::string>{"0"});

    // A text sent before the connection is refused, not kept for later: the peer's first "recv"
    // line below is the first "cmd:say".
    EXPECT_EQ(node.action("/send", "early")->getValue<std::string>("error"), "websocket not connected");
    node.connect();
    EXPECT_EQ(peer.readLine(), "connect origin=http://127.0.0.1 auth=Bearer tok-9");
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_TRUE(log.waitFor("WebSocket connected: ws://127.0.0.1:" + std::to_string(port)));

    const std::string object = R"({"a":1,"b":{"l":[1,2]},"c":null})";
    EXPECT_EQ(sendAndEcho(node, peer, "cmd:say " + object), "recv cmd:say " + object);
    // Two values came at subscription. The first object adds five: both count paths, the last
    // message and the fields a and b, which makes 7. The same object again changes no field and
    // adds three, which makes 10, and the array adds three more, which makes 13.
    ASSERT_TRUE(inbox.waitFor(7));
    EXPECT_EQ(sendAndEcho(node, peer, "cmd:say " + object), "recv cmd:say " + object);
    ASSERT_TRUE(inbox.waitFor(10));
    EXPECT_EQ(sendAndEcho(node, peer, "cmd:say [1,2]"), "recv cmd:say [1,2]");
    ASSERT_TRUE(inbox.waitFor(13));

    // Field subscribers hear of changes only; count and last message of every message.
    EXPECT_EQ(inbox.valuesOf("/WS/fields/a"), std::vector<std::string>{"1"});
    EXPECT_EQ(inbox.valuesOf("/WS/fields/b"), std::vector<std::string>{R"({"l":[1,2]})"});
    EXPECT_EQ(inbox.valuesOf("/WS/count"), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(inbox.valuesOf("/WS/fields/x/count"), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(inbox.valuesOf("/WS/lastMessage"), (std::vector<std::string>{object, object, "[1,2]"}));

    // The fields outlive the array message, which has no names to replace them with. A nested
    // object is kept as JSON text, and null is shown as an empty value.
    EXPECT_EQ(folder(node, "fields"),
              (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", R"({"l":[1,2]})"}, {"c", ""}}));
    EXPECT_EQ(folder(node, "messages"),
              (std::vector<std::pair<std::string, std::string>>{{"0", "[1,2]"}, {"1", object}, {"2", object}}));
    EXPECT_EQ(child(node, "count")->getValue<int>("value"), 3);
    EXPECT_EQ(child(node, "url")->getValue<std::string>("value"), "ws://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(child(node, "send")->getValue<std::string>("description"),
              "Output: text frame to send. Use as Rule output target.");

    // Any prefix before "/send" works; other endings do not.
    EXPECT_EQ(sendAndEcho(node, peer, "plain"), "recv plain");
    // The ending "/send-json" is accepted as well. Endings are matched exactly, so a trailing
    // slash or a capital letter makes the path unknown.
    EXPECT_TRUE(node.action("/x/y/send-json", "{}")->getValue<bool>("ok"));
    EXPECT_EQ(peer.readLine(), "recv {}");
    EXPECT_EQ(node.action("/send/", "x")->getValue<std::string>("error"), "unknown path '/send/' (try /send)");
    EXPECT_EQ(node.action("/Send", "x")->getValue<std::string>("error"), "unknown path '/Send' (try /send)");

    EXPECT_TRUE(node.unsubscribe("/WS/count"));
    // The first call took the subscription away, so a second one finds nothing to remove and
    // answers false.
    EXPECT_FALSE(node.unsubscribe("/WS/count"));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    // An explicit disconnect sets the count back to 0, unlike a lost connection, after which the
    // node goes on counting.
    EXPECT_EQ(child(node, "count")->getValue<int>("value"), 0);
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("tok-9"), std::string::npos) << line.text;
}

TEST(GenericWebsocketImpl, RefusedHandshakeFailsWithoutShowingTheToken) {
    PythonPeer peer("ws_generic_peer.py", {"serve", "0", "right"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "wrong-secret", &log.logger());
    node.connect();
    ASSERT_TRUE(waitState(node, Failed));
    ASSERT_TRUE(log.waitFor("WebSocket connect failed: "));
    // Disconnecting before the search means that lines logged on the way out are looked at too.
    node.disconnect();
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("wrong-secret"), std::string::npos) << line.text;
    std::ostringstream tree;
    node.tree()->stringify(tree);
    EXPECT_EQ(tree.str().find("wrong-secret"), std::string::npos);
}

TEST(GenericWebsocketImpl, LastMessageRulesGetTheWholeText) {
    PythonPeer peer("ws_generic_peer.py", {"serve", "0"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    ValueInbox inbox;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    node.subscribe("/lastMessage", inbox.callback());
    node.connect();
    // With an empty token the node sends no Authorization header at all, which the peer prints as
    // None.
    EXPECT_EQ(peer.readLine(), "connect origin=http://127.0.0.1 auth=None");
    ASSERT_TRUE(waitState(node, Connected));
    sendAndEcho(node, peer, "cmd:big 2000");
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.valuesOf("/lastMessage").at(0), std::string(2000, 'x'));
    // Only the tree shortens the text: 1024 characters and then an ellipsis, which is the three
    // bytes E2 80 A6.
    EXPECT_EQ(child(node, "lastMessage")->getValue<std::string>("value"), std::string(1024, 'x') + "\xE2\x80\xA6");
    // A late subscriber is given the stored message at once, in its full 2000 characters, so the
    // node must keep the whole text and not the shortened one from the tree.
    ValueInbox late;
    node.subscribe("/late/lastMessage", late.callback());
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late.valuesOf("/late/lastMessage").at(0).size(), 2000u);

    // Invalid UTF-8 reaches rules as sent but the tree only as valid UTF-8.
    sendAndEcho(node, peer, "cmd:bin 61ff62");
    ASSERT_TRUE(inbox.waitFor(2));
    // The literal is split because "\xFFb" would be read as one long hex escape, b being a hex
    // digit as well.
    EXPECT_EQ(inbox.valuesOf("/lastMessage").at(1), "a\xFF" "b");
    // The byte 0xFF cannot occur in UTF-8, so the tree shows U+FFFD (EF BF BD) in its place.
    EXPECT_EQ(child(node, "lastMessage")->getValue<std::string>("value"), "a\xEF\xBF\xBD" "b");

    // Big messages pass whole through the growing frame buffer.
    sendAndEcho(node, peer, "cmd:big 200000");
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.valuesOf("/lastMessage").at(2).size(), 200000u);
    node.disconnect();
}

TEST(GenericWebsocketImpl, ExactFrameSequences) {
    // In raw mode the peer prints the opcode and the payload of each frame it receives: 1 is text,
    // 8 is close and 10 is pong. A pong must repeat the payload of its ping, here p1.
    PythonPeer peer("ws_generic_peer.py", {"raw"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    ValueInbox inbox;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    node.subscribe("/lastMessage", inbox.callback());
    node.connect();
    // The ping inside the fragmented message is answered, and the message continues.
    EXPECT_EQ(peer.readLine(), "frame 10 p1");
    ASSERT_TRUE(inbox.waitFor(3));
    // An empty text frame is an empty message, not the end of the connection.
    EXPECT_EQ(inbox.valuesOf("/lastMessage"), (std::vector<std::string>{"frag-end", "", "after"}));
    // Only whole messages count: the fragments together make one, and the ping makes none.
    EXPECT_EQ(child(node, "count")->getValue<int>("value"), 3);
    EXPECT_EQ(node.state(), Connected);
    EXPECT_TRUE(node.action("/send", "still here")->getValue<bool>("ok"));
    EXPECT_EQ(peer.readLine(), "frame 1 still here");
    node.disconnect();
    // A close frame with status 1000 (0x03 0xE8; the peer prints 0xE8 as U+FFFD).
    EXPECT_EQ(peer.readLine(), "frame 8 \x03\xEF\xBF\xBD");
}

TEST(GenericWebsocketImpl, ReconnectsAfterTheServerRestarts) {
    // Held by pointer so that the test can end this server in the middle, while the node lives on.
    auto first = std::make_unique<PythonPeer>("ws_generic_peer.py", std::vector<std::string>{"serve", "0"});
    // Kept as text because the second server must be started on the very same port, the only one
    // the node knows.
    const std::string port = first->readLine();
    LogCapture log;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", static_cast<uint16_t>(std::stoi(port)), "", &log.logger());
    node.connect();
    EXPECT_EQ(first->readLine(), "connect origin=http://127.0.0.1 auth=None");
    ASSERT_TRUE(waitState(node, Connected));
    first.reset();
    // Waits for any state but Connected, since the node may pass through more than one while it
    // tries again.
    ASSERT_TRUE(eventually([&] { return node.state() != Connected; }));
    EXPECT_EQ(node.action("/send", "lost")->getValue<std::string>("error"), "websocket not connected");

    PythonPeer second("ws_generic_peer.py", {"serve", port});
    EXPECT_EQ(second.readLine(), port);
    EXPECT_EQ(second.readLine(), "connect origin=http://127.0.0.1 auth=None");
    ASSERT_TRUE(waitState(node, Connected));
    // This is the first "recv" line of the new server, which shows that "lost" was not stored and
    // sent after the reconnect.
    EXPECT_EQ(sendAndEcho(node, second, "again"), "recv again");
    node.disconnect();
}

TEST(GenericWebsocketImpl, BoundedFieldsAndHistory) {
    PythonPeer peer("ws_generic_peer.py", {"serve", "0"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    ValueInbox inbox;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    node.subscribe("/count", inbox.callback());
    node.subscribe("/fields/zzz", inbox.callback());
    node.subscribe("/fields/k100", inbox.callback());
    node.connect();
    // Takes the "connect" line out of the way; otherwise every later sendAndEcho would read the
    // line of the step before it.
    peer.readLine();
    ASSERT_TRUE(waitState(node, Connected));
    std::string many = "{";
    // Makes the names k100 to k355, exactly 256 of them, so the store is full after one message
    // and zzz in the next is one too many.
    for (int i = 0; i < 256; ++i) many += (i ? "," : "") + std::string("\"k") + std::to_string(100 + i) + "\":0";
    many += "}";
    sendAndEcho(node, peer, "cmd:say " + many);
    sendAndEcho(node, peer, "cmd:say {\"zzz\":1,\"k100\":2}");
    for (int i = 0; i < 70; ++i) sendAndEcho(node, peer, "cmd:say m" + std::to_string(i));
    // One count at subscription, 72 counts for the two objects and the 70 short messages, and two
    // values of k100.
    ASSERT_TRUE(inbox.waitFor(1 + 72 + 2));
    // With 256 fields stored a new name is neither stored nor told; known names still update.
    EXPECT_TRUE(inbox.valuesOf("/fields/zzz").empty());
    EXPECT_EQ(inbox.valuesOf("/fields/k100"), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(folder(node, "fields").size(), 256u);
    // A single warning, however many messages follow.
    EXPECT_EQ(log.count("WebSocket fields limit reached", Poco::Message::PRIO_WARNING), 1u);
    const auto top = node.tree()->getObject(0)->getArray("children");
    bool shown = false;
    // A match at position 0 makes this a test of the beginning of the name, so further text after
    // "1 dropped" does not matter.
    for (std::size_t i = 0; i < top->size(); ++i)
        shown |= top->getObject(static_cast<unsigned>(i))->getValue<std::string>("name").rfind(
                     "WebSocket fields limit reached: 1 dropped", 0) == 0;
    EXPECT_TRUE(shown) << "the tree tells that a field was turned away";
    const auto messages = folder(node, "messages");
    // Of 72 messages the newest 64 stay. The two objects and m0 to m5 have been pushed out, which
    // leaves m69 at the front and m6 at the back.
    ASSERT_EQ(messages.size(), 64u);
    EXPECT_EQ(messages.front().second, "m69");
    EXPECT_EQ(messages.back().second, "m6");
    node.disconnect();
}

TEST(GenericWebsocketImpl, MessagesUpTo32MiB) {
    PythonPeer peer("ws_generic_peer.py", {"serve", "0"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    ValueInbox inbox;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    node.subscribe("/count", inbox.callback());
    node.connect();
    peer.readLine();
    ASSERT_TRUE(waitState(node, Connected));
    // 33554432 is 32 * 1024 * 1024, the largest size that is still accepted.
    sendAndEcho(node, peer, "cmd:split 33554432");
    // 32 MiB through a Python peer takes seconds on a busy machine.
    ASSERT_TRUE(inbox.waitFor(2, std::chrono::seconds(60)));
    EXPECT_EQ(inbox.valuesOf("/count").back(), "1");
    // One byte more ends the connection; the node connects again by itself.
    sendAndEcho(node, peer, "cmd:split 33554433");
    // Reading the second "connect" line comes before the state check for a reason: the state could
    // still be Connected from the old connection, and the wait would then end at once.
    EXPECT_EQ(peer.readLine(), "connect origin=http://127.0.0.1 auth=None");
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_EQ(sendAndEcho(node, peer, "cmd:say small"), "recv cmd:say small");
    ASSERT_TRUE(inbox.waitFor(3));
    // The count goes from 1 to 2 across the reconnect, so the message that was too long has not
    // been counted, nor has the lost connection reset the number.
    EXPECT_EQ(inbox.valuesOf("/count").back(), "2");
    node.disconnect();
}

TEST(GenericWebsocketImpl, SendQueueKeepsTheNewest256) {
    PythonPeer peer("ws_generic_peer.py", {"serve", "0"});
    const auto port = static_cast<uint16_t>(std::stoi(peer.readLine()));
    LogCapture log;
    // A subscriber that holds the worker (callbacks run on it) until the frames are queued.
    std::mutex mutex;
    std::condition_variable cv;
    // Both flags are guarded by the mutex. They, the mutex and the condition variable are declared
    // before the node so that they outlive its worker, which uses them in the callback.
    bool entered = false, release = false;
    GenericWebsocketImpl node("w1", "ws", "127.0.0.1", port, "", &log.logger());
    // Lets the worker go however the test ends, before the node is torn down.
    struct ReleaseOnExit {
        std::mutex& mutex;
        std::condition_variable& cv;
        bool& release;
        // Locals are destroyed in reverse order, so this object, declared after the node, goes
        // first and frees the worker. Declared above the node, it would run too late for an ASSERT
        // that leaves the test early, with the callback still waiting.
        ~ReleaseOnExit() {
            {
                // The flag changes under the lock so that the worker cannot test it, miss the
                // notification and then sleep on.
                std::lock_guard<std::mutex> lock(mutex);
                release = true;
            }
            cv.notify_all();
        }
    } releaseOnExit{mutex, cv, release};
    node.subscribe("/count", [&](const std::string&, const std::string& value) {
        // Lets the "0" pass, which is delivered during subscribe itself; waiting there would block
        // the test before it has connected.
        if (value != "1") return;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        // Waiting gives the mutex back, so the test can see that entered is set and later set
        // release.
        cv.wait(lock, [&] { return release; });
    });
    node.connect();
    peer.readLine();
    ASSERT_TRUE(waitState(node, Connected));
    sendAndEcho(node, peer, "cmd:say hold");
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Only once the worker is known to be held can the queue not drain. Without this wait some
        // frames could go out early and the number dropped would vary.
        ASSERT_TRUE(cv.wait_for(lock, kHangDeadline, [&] { return entered; }));
    }
    // Each send answers ok, even when it pushes an older text out of the full queue.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(node.action("/send", "q" + std::to_string(i))->getValue<bool>("ok"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    // 300 texts less the 256 kept means that q0 to q43 are dropped, so the first to arrive is q44,
    // and the rest follow in order.
    for (int i = 44; i < 300; ++i) ASSERT_EQ(peer.readLine(), "recv q" + std::to_string(i));
    node.disconnect();
}
