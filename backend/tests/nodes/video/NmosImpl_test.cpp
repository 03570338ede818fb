/*
 * Runs NmosImpl against a scripted Python HTTP peer on loopback and checks both sides of the talk:
 * the requests the peer records and the tree, state and log the node shows. The node polls on a
 * thread of its own, so a test first waits for a state or a tree value and only then reads the
 * model. Writes go through set() or action(), leave as a PATCH to the Connection API of the
 * device, and are read back from the peer in the order they arrived. Changing the peer's answers,
 * or stopping it, shows what the node keeps after a failed refresh and what it drops on
 * disconnect.
 */
#include "nodes/video/NmosImpl.h"
#include "support/DeviceLeaf.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/NodeStateWait.h"
#include "support/PythonPeer.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

using namespace tvq;
using tvq::nodes::NmosImpl;
using tvq::test::childNamed;
using tvq::test::eventually;
using tvq::test::leaf;
using tvq::test::LogCapture;
using tvq::test::PythonPeer;
using tvq::test::waitState;

namespace {

// The fake registry / node (peers/nmos_peer.py) on a loopback port of its own.
struct NmosPeer {
    // Null after stop(), so answer() and next() need a start() or restart() first.
    std::unique_ptr<PythonPeer> process;
    uint16_t port = 0;

    explicit NmosPeer(std::vector<std::string> args = {}) { start(std::move(args)); }
    // The peer prints its port as its first line, and this must be read before any other output.
    // std::stoi throws if that line holds no number, which ends the test at once instead of
    // leaving port 0 in use.
    void start(std::vector<std::string> args) {
        process = std::make_unique<PythonPeer>("nmos_peer.py", args);
        port = static_cast<uint16_t>(std::stoi(process->readLine()));
    }
    void stop() { process.reset(); }
    // Takes the port that stop() left in `port`, so a node already polling that endpoint finds it
    // again. Call stop() first: start() builds the new process before the assignment drops the old
    // one, which would still hold the port.
    void restart() { start({"--port", std::to_string(port)}); }

    // The answer to GETs of `path` (or, with path "PATCH", the status of known PATCH targets).
    void answer(const std::string& path, int status, const std::string& jsonBody) {
        // Sends the command as one line of JSON and waits for "ack", so the new answer is in force
        // before the test goes on. A failed ASSERT here leaves only this method, not the calling
        // test.
        Poco::JSON::Object command;
        command.set("path", path);
        command.set("status", status);
        command.set("body", jsonBody);
        std::ostringstream text;
        command.stringify(text);
        process->writeLine(text.str());
        ASSERT_EQ(process->readUntil("ack"), "ack");
    }
    // The next recorded request of this method.
    Poco::JSON::Object::Ptr next(const std::string& method) {
        // Matches the start of the record as the peer writes it, with "method" as the first key
        // and a space after the colon. Requests of other methods before it are passed over, so
        // asking for "PATCH" skips the GETs of a refresh. An empty line means no such request came
        // and gives nullptr.
        const std::string line = process->readUntil("{\"method\": \"" + method + "\"");
        if (line.empty()) return nullptr;
        return Poco::JSON::Parser().parse(line).extract<Poco::JSON::Object::Ptr>();
    }
    static std::string header(const Poco::JSON::Object::Ptr& request, const std::string& name) {
        auto headers = request->getObject("headers");
        return headers->has(name) ? headers->getValue<std::string>(name) : "<none>";
    }
};

// Gives the JSON text of a value, so a string comes out quoted and escaped. Tests can then compare
// a whole list of leaves at once, or search it for an escaped value.
std::string text(const Poco::Dynamic::Var& value) {
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(value, out);
    return out.str();
}

// The first element of the tree is the root, and the resource folders are its direct children.
Poco::JSON::Object::Ptr folder(NmosImpl& node, const std::string& name) {
    return childNamed(node.tree()->getObject(0), name);
}

// Returns the leaves of one resource as JSON text, so a comparison covers their names, flags,
// values and order together. "<missing>" means the folder has no such id.
std::string entry(NmosImpl& node, const std::string& folderName, const std::string& id) {
    auto found = childNamed(folder(node, folderName), id);
    return found ? text(found->getArray("children")) : "<missing>";
}

// Keeps the order of the tree, so comparing with a vector checks the order as well. The folder
// itself must be there even when it holds nothing, as it is after a disconnect or a failed first
// connect.
std::vector<std::string> ids(NmosImpl& node, const std::string& folderName) {
    std::vector<std::string> out;
    auto children = folder(node, folderName)->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i)
        out.push_back(children->getObject(static_cast<unsigned>(i))->getValue<std::string>("name"));
    return out;
}

// A node on the fake, connected: the start of most tests.
// For tests that wait for the next read more than once.
constexpr std::chrono::milliseconds kShortPollPause{1000};

// The order of the members matters: `node` is built from peer.port and log.logger(), so both must
// come before it. Destruction runs the other way, so the node goes first, while its peer and its
// logger still exist.
struct Facility {
    NmosPeer peer;
    LogCapture log;
    NmosImpl node;
    explicit Facility(const std::string& token = "", std::chrono::milliseconds pollPause = NmosImpl::kPollPause)
        : node("m1", "facility", "127.0.0.1", peer.port, token, &log.logger(), pollPause) {}
    // connect() only starts the polling. The model can be read once the first refresh has brought
    // the state to Connected.
    bool start() {
        node.connect();
        return waitState(node, Connected);
    }
};

// Binding to port 0 lets the system pick a free port. The socket closes on return, so nothing is
// listening on the number handed back.
uint16_t closedPort() {
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    return socket.address().port();
}

} // namespace

TEST(NmosImpl, RegistryVersionChoiceAndModel) {
    NmosPeer peer;
    LogCapture log;
    NmosImpl node("m1", "facility", "127.0.0.1", peer.port, "t0ken", &log.logger());
    EXPECT_EQ(node.displayName(), "NMOS IS-04/05");
    EXPECT_TRUE(node.connect());
    ASSERT_TRUE(waitState(node, Connected));
    // The list of versions is read first because the version picked from it is part of the four
    // paths that follow. Nodes come before devices, since a device without a usable control takes
    // its Connection API from the href of its node.
    for (const char* path : {"/x-nmos/query/", "/x-nmos/query/v1.3/nodes", "/x-nmos/query/v1.3/devices",
                             "/x-nmos/query/v1.3/senders", "/x-nmos/query/v1.3/receivers"}) {
        auto request = peer.next("GET");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->getValue<std::string>("path"), path);
        EXPECT_EQ(NmosPeer::header(request, "Authorization"), "Bearer t0ken");
        EXPECT_EQ(NmosPeer::header(request, "Accept"), "application/json");
        EXPECT_EQ(NmosPeer::header(request, "Host"), "127.0.0.1");
    }
    EXPECT_EQ(leaf(node, "state"), "connected");
    EXPECT_EQ(leaf(node, "url"), "http://127.0.0.1:" + std::to_string(peer.port));
    EXPECT_EQ(leaf(node, "mode"), "registry");
    EXPECT_EQ(leaf(node, "version"), "v1.3");
    // The leaf is left out when there is no error, which differs from a leaf holding an empty
    // string.
    EXPECT_EQ(leaf(node, "lastError"), "<missing>");
    EXPECT_EQ(ids(node, "nodes"), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(entry(node, "nodes", "n1"),
              "[{\"name\":\"label\",\"readonly\":true,\"type\":\"string\",\"value\":\"Camera node\"},"
              "{\"name\":\"hostname\",\"readonly\":true,\"type\":\"string\",\"value\":\"cam1.local\"},"
              "{\"name\":\"href\",\"readonly\":true,\"type\":\"string\",\"value\":\"http://127.0.0.1:" +
                  std::to_string(peer.port) + "/\"}]");
    const std::string me = "http://127.0.0.1:" + std::to_string(peer.port) + "/";
    // Takes the fourth leaf of a device by position, so a leaf added or moved ahead of it makes
    // this read the wrong one.
    auto connectionApi = [&](const std::string& device) {
        auto leaves = childNamed(folder(node, "devices"), device)->getArray("children");
        return leaves->getObject(3)->getValue<std::string>("value");
    };
    EXPECT_EQ(connectionApi("d1"), me + "x-nmos/connection/v1.1/");
    EXPECT_EQ(connectionApi("d2"), "http://127.0.0.1:1/x-nmos/connection/v1.1/");
    EXPECT_EQ(connectionApi("d3"), "");
    // The one leaf without "readonly" is the one set() accepts for a sender. It shows false
    // because nothing has been written yet.
    EXPECT_EQ(entry(node, "senders", "s1"),
              "[{\"name\":\"label\",\"readonly\":true,\"type\":\"string\",\"value\":\"Cam out\"},"
              "{\"name\":\"transport\",\"readonly\":true,\"type\":\"string\",\"value\":\"urn:x-nmos:transport:rtp\"},"
              "{\"name\":\"device_id\",\"readonly\":true,\"type\":\"string\",\"value\":\"d1\"},"
              "{\"name\":\"flow_id\",\"readonly\":true,\"type\":\"string\",\"value\":\"f1\"},"
              "{\"name\":\"master_enable\",\"type\":\"boolean\",\"value\":false}]");
    EXPECT_EQ(entry(node, "receivers", "r1"),
              "[{\"name\":\"label\",\"readonly\":true,\"type\":\"string\",\"value\":\"Return\"},"
              "{\"name\":\"transport\",\"readonly\":true,\"type\":\"string\",\"value\":\"urn:x-nmos:transport:rtp\"},"
              "{\"name\":\"format\",\"readonly\":true,\"type\":\"string\",\"value\":\"urn:x-nmos:format:video\"},"
              "{\"name\":\"device_id\",\"readonly\":true,\"type\":\"string\",\"value\":\"d1\"},"
              "{\"name\":\"master_enable\",\"type\":\"boolean\",\"value\":false},"
              "{\"name\":\"sender_id\",\"type\":\"string\",\"value\":\"\"}]");
    // The token went out in the header of each request above, but it must not turn up in any log
    // line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("t0ken"), std::string::npos) << line.text;
}

TEST(NmosImpl, NodeApiWhenNoRegistryAnswers) {
    // The versions are listed lowest first, so v1.3 below shows that the highest is taken and not
    // the first.
    NmosPeer peer({"--mode", "node", "--versions", "[\"v1.1/\", \"v1.3/\"]"});
    LogCapture log;
    NmosImpl node("m1", "one node", "127.0.0.1", peer.port, "", &log.logger());
    node.connect();
    ASSERT_TRUE(waitState(node, Connected));
    // The registry API is tried first, and the node API only after it gave no usable answer. The
    // node API needs a single read of "self", so the model holds one node.
    EXPECT_EQ(peer.next("GET")->getValue<std::string>("path"), "/x-nmos/query/");
    auto second = peer.next("GET");
    EXPECT_EQ(second->getValue<std::string>("path"), "/x-nmos/node/");
    // An empty token sends no Authorization header at all, rather than a "Bearer" with nothing
    // after it.
    EXPECT_EQ(NmosPeer::header(second, "Authorization"), "<none>");
    EXPECT_EQ(peer.next("GET")->getValue<std::string>("path"), "/x-nmos/node/v1.3/self");
    EXPECT_EQ(leaf(node, "mode"), "node");
    EXPECT_EQ(leaf(node, "version"), "v1.3");
    EXPECT_EQ(ids(node, "nodes"), (std::vector<std::string>{"n1"}));
    // The node's own empty href becomes the configured endpoint.
    EXPECT_NE(entry(node, "nodes", "n1").find("\"http://127.0.0.1:" + std::to_string(peer.port) + "/\""),
              std::string::npos);
}

// With nothing listening, both probes fail and the node settles in Failed. Mode and version keep
// their starting values, and the folders exist but are empty. The checks on the log stop at ": "
// because the text after it comes from the network error.
TEST(NmosImpl, NoEndpointFails) {
    const uint16_t port = closedPort();
    LogCapture log;
    NmosImpl node("m1", "none", "127.0.0.1", port, "", &log.logger());
    node.connect();
    ASSERT_TRUE(waitState(node, Failed));
    EXPECT_EQ(leaf(node, "state"), "failed");
    EXPECT_EQ(leaf(node, "mode"), "unknown");
    EXPECT_EQ(leaf(node, "version"), "");
    EXPECT_EQ(leaf(node, "lastError"), "no IS-04 endpoint at 127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(log.contains("NMOS GET /x-nmos/query/: "));
    EXPECT_TRUE(log.contains("NMOS GET /x-nmos/node/: "));
    EXPECT_EQ(ids(node, "senders").size(), 0u);
}

TEST(NmosImpl, MasterEnableWrites) {
    Facility f{"t0ken"};
    ASSERT_TRUE(f.start());
    auto& peer = f.peer;
    auto& log = f.log;
    auto& node = f.node;
    const std::string base = "/x-nmos/connection/v1.1/single/";
    // Every value writes: the on words in any case enable, every other value disables.
    struct Case {
        const char* path;
        const char* value;
        // Kind and id as they must appear in the request path, so already percent-encoded.
        const char* target;
        bool enable;
    };
    // The prefix "/NMOS" may be left out, and blanks around the value do not count, so " ON "
    // enables. Numbers are not read as truth values: "1" enables, but "2" and "127" disable. In
    // the last row "?" becomes %3F and "#" becomes %23, since left as they are they would end the
    // path and the PATCH would miss the receiver.
    const Case cases[] = {
        {"/NMOS/senders/s1/master_enable", "1", "senders/s1", true},
        {"senders/s1/master_enable", "off", "senders/s1", false},
        {"/NMOS/senders/s1/master_enable", "yes", "senders/s1", true},
        {"/NMOS/senders/s1/master_enable", "", "senders/s1", false},
        {"/NMOS/senders/s1/master_enable", "True", "senders/s1", true},
        {"/NMOS/senders/s1/master_enable", "maybe", "senders/s1", false},
        {"/NMOS/senders/s1/master_enable", " ON ", "senders/s1", true},
        {"/NMOS/senders/s1/master_enable", "2", "senders/s1", false},
        {"/NMOS/senders/s1/master_enable", "127", "senders/s1", false},
        {"/NMOS/senders/s1/master_enable", "FALSE", "senders/s1", false},
        {"/NMOS/senders/s1/master_enable", "true", "senders/s1", true},
        {"/NMOS/receivers/r1/master_enable", "On", "receivers/r1", true},
        {"/NMOS/receivers/r1/master_enable", "no", "receivers/r1", false},
        {"/NMOS/receivers/r?2#x/master_enable", "TRUE", "receivers/r%3F2%23x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = '" + c.value + "'");
        EXPECT_TRUE(node.set(c.path, c.value));
        // Each row takes its own request off the peer's record. A row that sent none or two would
        // put the rows after it out of step.
        auto request = peer.next("PATCH");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->getValue<std::string>("path"), base + c.target + "/staged");
        EXPECT_EQ(request->getValue<std::string>("body"),
                  c.enable ? "{\"master_enable\":true}" : "{\"master_enable\":false}");
        EXPECT_EQ(NmosPeer::header(request, "Content-Type"), "application/json");
        EXPECT_EQ(NmosPeer::header(request, "Authorization"), "Bearer t0ken");
    }
    EXPECT_TRUE(log.contains("NMOS sender s1 master_enable=true"));
    EXPECT_TRUE(log.contains("NMOS receiver r1 master_enable=false"));
    // The last row for s1 wrote "true", and this is what the leaf now shows. The tree repeats the
    // last value the device accepted.
    EXPECT_NE(entry(node, "senders", "s1").find("{\"name\":\"master_enable\",\"type\":\"boolean\",\"value\":true}"),
              std::string::npos);
    // The tree keeps the id as the registry gave it; only the request path carries the encoded
    // form.
    EXPECT_NE(entry(node, "receivers", "r?2#x").find("\"value\":true"), std::string::npos);

    // A refused PATCH leaves the shown value alone and logs nothing.
    peer.answer("PATCH", 400, "{}");
    // Cleared after the new answer is in force, so whatever the log holds below comes from the
    // refused write.
    log.clear();
    // Writes the opposite of the value shown, because a repeated "true" could not tell a kept
    // value from a changed one.
    EXPECT_FALSE(node.set("/NMOS/senders/s1/master_enable", "false"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(entry(node, "senders", "s1").find("\"value\":true"), std::string::npos);
    // The one request the fake saw after the table is the refused one.
    EXPECT_EQ(peer.next("PATCH")->getValue<std::string>("body"), "{\"master_enable\":false}");
}

TEST(NmosImpl, SenderIdWrites) {
    Facility f{};
    ASSERT_TRUE(f.start());
    auto& peer = f.peer;
    auto& node = f.node;
    // Holds a quote, a backslash and text that would close the string and add an "activation" key
    // if it were pasted into the body unescaped. The parsed body must have one key, with the whole
    // value in it.
    const std::string tricky = "s\"1\\\",\"activation\":{\"mode\":\"activate_immediate\"}";
    EXPECT_TRUE(node.set("/NMOS/receivers/r1/sender_id", tricky));
    auto request = peer.next("PATCH");
    EXPECT_EQ(request->getValue<std::string>("path"), "/x-nmos/connection/v1.1/single/receivers/r1/staged");
    auto body = Poco::JSON::Parser().parse(request->getValue<std::string>("body")).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(body->size(), 1u);
    EXPECT_EQ(body->getValue<std::string>("sender_id"), tricky);
    // text() gives the quoted and escaped form, which is how the value stands inside the JSON of
    // the entry.
    EXPECT_NE(entry(node, "receivers", "r1").find(text(tricky)), std::string::npos);

    // An empty value clears the sender: the body carries null, not "", while the leaf goes on
    // showing an empty string.
    EXPECT_TRUE(node.set("/NMOS/receivers/r1/sender_id", ""));
    EXPECT_EQ(peer.next("PATCH")->getValue<std::string>("body"), "{\"sender_id\":null}");
    EXPECT_NE(entry(node, "receivers", "r1").find("{\"name\":\"sender_id\",\"type\":\"string\",\"value\":\"\"}"),
              std::string::npos);
}

TEST(NmosImpl, RefusedPaths) {
    Facility f{};
    ASSERT_TRUE(f.start());
    auto& peer = f.peer;
    auto& log = f.log;
    auto& node = f.node;
    struct Case {
        const char* path;
        const char* logLine; // "" when nothing is logged
    };
    // Refusals come in two sorts. An unknown kind or a leaf that cannot be written is turned down
    // silently, as is the bare prefix. A path without a leaf, or a resource with no known
    // Connection API, leaves a line in the log. All the rows write "1", so the value is never the
    // reason.
    const Case cases[] = {
        {"/NMOS", ""},
        {"/NMOS/senders/s1", "NMOS set: bad path '/NMOS/senders/s1'"},
        {"/NMOSsenders/s1/master_enable", ""}, // the prefix goes, the rest is a kind without leading "/"
        {"/NMOS/flows/f1/label", ""},
        {"/NMOS/senders/s1/label", ""},
        {"/NMOS/receivers/r1/label", ""},
        {"/NMOS/senders/s9/master_enable", "NMOS set: no connection API for sender s9"},
        {"/NMOS/senders/nope/master_enable", "NMOS set: no connection API for sender nope"},
        {"/NMOS/receivers/nope/sender_id", "NMOS set: no connection API for receiver nope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        const bool ok = node.set(c.path, "1");
        // The one row that is accepted. After "/NMOS" is cut off, "senders/s1/master_enable" is
        // left, which is a valid path. Its PATCH has to be taken off the record here, or the last
        // check of this test would read it in place of its own.
        if (std::string(c.path) == "/NMOSsenders/s1/master_enable") {
            EXPECT_TRUE(ok);
            peer.next("PATCH");
            continue;
        }
        EXPECT_FALSE(ok);
        // An empty logLine asks for an empty log, not merely for the lack of one message.
        if (*c.logLine)
            EXPECT_TRUE(log.contains(c.logLine));
        else
            EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
    // action() takes the same path and value as set(), but answers with an object: "ok", and on
    // failure an "error" that quotes the path as it was given, prefix included.
    auto answer = node.action("/NMOS/receivers/nope/master_enable", "1");
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), "NMOS action failed (path '/NMOS/receivers/nope/master_enable')");
    EXPECT_TRUE(node.action("/NMOS/senders/s1/master_enable", "0")->getValue<bool>("ok"));
    EXPECT_EQ(peer.next("PATCH")->getValue<std::string>("body"), "{\"master_enable\":false}");
}

TEST(NmosImpl, TokenStaysWithTheEndpointAndHttpsIsNotDowngraded) {
    Facility f{"t0ken"};
    ASSERT_TRUE(f.start());
    auto& peer = f.peer;
    auto& log = f.log;
    auto& node = f.node;
    // s4's Connection API is on another host (named by the registry): no token goes there.
    EXPECT_TRUE(node.set("/NMOS/senders/s4/master_enable", "1"));
    auto request = peer.next("PATCH");
    EXPECT_EQ(request->getValue<std::string>("path"), "/x-nmos/connection/v1.1/single/senders/s4/staged");
    // The request still reaches the same peer, so the Host header is what shows that it was sent
    // to the other address. Only the configured endpoint gets the token.
    EXPECT_EQ(NmosPeer::header(request, "Host"), "127.0.0.2");
    EXPECT_EQ(NmosPeer::header(request, "Authorization"), "<none>");

    // s5 names https on a plain server: the TLS handshake fails, nothing goes out in plain text.
    EXPECT_FALSE(node.set("/NMOS/senders/s5/master_enable", "1"));
    // The logged URL still says https, so the write was not tried again over http.
    EXPECT_TRUE(log.contains("NMOS PATCH https://127.0.0.1:" + std::to_string(peer.port) +
                             "/x-nmos/connection/v1.1/single/senders/s5/staged: "));
    // s2's Connection API does not answer at all.
    EXPECT_FALSE(node.set("/NMOS/senders/s2/master_enable", "1"));
    EXPECT_TRUE(log.contains("NMOS PATCH http://127.0.0.1:1/x-nmos/connection/v1.1/single/senders/s2/staged: "));
    // A failed write to one device must not block the next. This also proves the claim about s5:
    // had its PATCH reached the peer, next() would return that one here instead of the one for s1.
    EXPECT_TRUE(node.set("/NMOS/senders/s1/master_enable", "1"));
    EXPECT_EQ(peer.next("PATCH")->getValue<std::string>("path"), "/x-nmos/connection/v1.1/single/senders/s1/staged");
}

TEST(NmosImpl, ConnectTwiceDisconnectPromptlyAndClear) {
    NmosPeer peer;
    LogCapture log;
    // A pause as long as the hang deadline: a stop that waited it out could not return before it.
    const auto hangPause = std::chrono::duration_cast<std::chrono::milliseconds>(tvq::test::kHangDeadline);
    // With so long a pause there is one refresh and no more within the test, which the count of
    // requests below depends on.
    NmosImpl node("m1", "facility", "127.0.0.1", peer.port, "", &log.logger(), hangPause);
    EXPECT_TRUE(node.connect());
    // A second connect() while polling reports success but must not start a second thread.
    EXPECT_TRUE(node.connect());
    ASSERT_TRUE(waitState(node, Connected));
    // One poll thread: one refresh of five GETs, then nothing until the PATCH.
    for (int i = 0; i < 5; ++i) EXPECT_NE(peer.process->readLine().find("\"GET\""), std::string::npos);
    ASSERT_TRUE(node.set("/NMOS/senders/s1/master_enable", "1"));
    EXPECT_NE(peer.process->readLine().find("\"PATCH\""), std::string::npos);
    // The poll thread is in its pause; a stop must end that wait, not wait it out.
    const auto started = std::chrono::steady_clock::now();
    // Must wake the poll thread and wait for it to end. The time limit is the pause itself, so
    // sleeping through the rest of it would fail the check.
    node.disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - started, hangPause);
    EXPECT_EQ(node.state(), Disconnected);
    EXPECT_TRUE(log.contains("Node nmos (m1) disconnect stub"));
    EXPECT_EQ(leaf(node, "state"), "disconnected");
    // A disconnect drops the model and the mode, unlike a failed refresh, which keeps the last
    // lists.
    EXPECT_EQ(leaf(node, "mode"), "unknown");
    EXPECT_EQ(leaf(node, "lastError"), "<missing>");
    for (const char* name : {"nodes", "devices", "senders", "receivers"}) EXPECT_TRUE(ids(node, name).empty());
    log.clear();
    // The Connection API of s1 went with the model, so the write is refused without a request
    // being sent.
    EXPECT_FALSE(node.set("/NMOS/senders/s1/master_enable", "1"));
    EXPECT_TRUE(log.contains("NMOS set: no connection API for sender s1"));
    // Connected again, the write-back values start from nothing.
    node.connect();
    ASSERT_TRUE(eventually([&] { return ids(node, "senders").size() == 5; }));
    // s1 was set to true before the disconnect. Showing false now means the accepted value was
    // forgotten and not carried over.
    EXPECT_NE(entry(node, "senders", "s1").find("\"value\":false"), std::string::npos);
}

// Waits out the poll pause several times: a short one here.
TEST(NmosImpl, FailedListsAreKeptAndTheErrorShown) {
    Facility f{"", kShortPollPause};
    ASSERT_TRUE(f.start());
    auto& peer = f.peer;
    auto& node = f.node;
    // Takes effect at the next refresh, so the test waits for the error to appear instead of
    // reading it straight away.
    peer.answer("/x-nmos/query/v1.3/senders", 503, "{}");
    ASSERT_TRUE(eventually([&] { return leaf(node, "lastError") == "GET senders failed (status 503)"; }));
    // One failed list is enough for Failed, even though the other lists were read. Its old content
    // stays, so the five senders can still be seen and written.
    EXPECT_EQ(node.state(), Failed);
    EXPECT_EQ(ids(node, "senders").size(), 5u);
    EXPECT_EQ(ids(node, "receivers").size(), 2u);
    // A set still reaches a device known from the kept model.
    EXPECT_TRUE(node.set("/NMOS/senders/s1/master_enable", "1"));

    // Senders still answer 503, so two lists now fail. The error names nodes, which is read before
    // senders.
    peer.answer("/x-nmos/query/v1.3/nodes", 503, "{}");
    ASSERT_TRUE(eventually([&] { return leaf(node, "lastError") == "GET nodes failed (status 503)"; }));
    EXPECT_EQ(ids(node, "nodes"), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(leaf(node, "mode"), "registry");

    // Between these two answers a refresh may find the nodes good and the senders still failing.
    // That leaves the state at Failed, so Connected is reached only once both are in force.
    peer.answer("/x-nmos/query/v1.3/nodes", 200, "[{\"id\":\"n7\"}]");
    peer.answer("/x-nmos/query/v1.3/senders", 200, "[]");
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_EQ(leaf(node, "lastError"), "<missing>");
    // A list that was read replaces the old one instead of being merged with it: n1 and n2 are
    // gone, and an empty list with status 200 empties the folder, where a 503 kept it.
    EXPECT_EQ(ids(node, "nodes"), (std::vector<std::string>{"n7"}));
    EXPECT_TRUE(ids(node, "senders").empty());
}

TEST(NmosImpl, KilledEndpointFailsAndComesBack) {
    Facility f{"", kShortPollPause};
    ASSERT_TRUE(f.start());
    auto& peer = f.peer;
    auto& node = f.node;
    peer.stop();
    ASSERT_TRUE(waitState(node, Failed));
    // The same message as for an endpoint that never answered. The difference is in the model,
    // which has been loaded once and is kept.
    EXPECT_EQ(leaf(node, "lastError"), "no IS-04 endpoint at 127.0.0.1:" + std::to_string(peer.port));
    EXPECT_EQ(ids(node, "senders").size(), 5u); // the last model stays
    EXPECT_TRUE(node.connect());                // the registry's retry changes nothing while polling
    // Nobody calls connect() after this; the running poll has to find the peer by itself, which
    // needs the same port. The new process has an empty record, so the PATCH below can only be the
    // one sent here.
    peer.restart();
    ASSERT_TRUE(waitState(node, Connected));
    EXPECT_TRUE(node.set("/NMOS/senders/s1/master_enable", "1"));
    EXPECT_EQ(peer.next("PATCH")->getValue<std::string>("body"), "{\"master_enable\":true}");
}
