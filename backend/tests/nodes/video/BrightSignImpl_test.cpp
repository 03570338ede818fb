/*
 * Checks a BrightSign node against a fake player run as a Python process. A test starts the fake,
 * builds a node on its address and REST port, calls connect(), set(), action() or tree(), then
 * compares state, leaves and log lines with the requests the fake recorded. Records are read in
 * the order they arrived, so a test takes them in step with its calls. Replies can be replaced
 * while the fake runs, which drives many of the failure cases. Raw TCP writes go to a socket the
 * test opens itself.
 */
#include "nodes/video/BrightSignImpl.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>

using namespace tvq;
using tvq::nodes::BrightSignImpl;
using tvq::test::childNamed;
using tvq::test::leaf;
using tvq::test::LogCapture;
using tvq::test::PythonPeer;

namespace {

// The fake player (peers/brightsign_peer.py) on a loopback address of its own, since the
// legacy and signage servers have fixed ports.
struct PlayerPeer {
    // Owns the Python process. It is null between stop() and restart(), when answer() and next()
    // must not be called, as both use it unchecked.
    std::unique_ptr<PythonPeer> process;
    std::string address;
    uint16_t restPort = 0;

    // The work is in start() because a gtest ASSERT leaves its function with a plain return, which
    // a constructor does not allow; restart() needs the same steps again.
    explicit PlayerPeer(std::vector<std::string> args = {}) { start(std::move(args)); }

    void start(std::vector<std::string> args) {
        process = std::make_unique<PythonPeer>("brightsign_peer.py", args);
        std::istringstream first(process->readLine());
        first >> address >> restPort;
        ASSERT_TRUE(address.rfind("127.", 0) == 0) << "fake player did not start";
    }
    // Stops the fake, then starts it again on the same address and REST port.
    void stop() { process.reset(); }
    void restart() { start({"--address", address, "--rest-port", std::to_string(restPort)}); }

    // Replaces the reply of one server for one path; tests pass "*" to cover whatever path the
    // node asks for. Waiting for "ack" makes sure the new reply is in place before the node sends
    // its next request.
    void answer(const std::string& server, const std::string& path, int status, const std::string& body) {
        Poco::JSON::Object command;
        command.set("server", server);
        command.set("path", path);
        command.set("status", status);
        command.set("body", body);
        std::ostringstream text;
        command.stringify(text);
        process->writeLine(text.str());
        ASSERT_EQ(process->readUntil("ack"), "ack");
    }
    // The next recorded request, of any server or of the one named.
    Poco::JSON::Object::Ptr next(const std::string& server = "") {
        // The pattern for a named server holds a colon and one space, so the fake must print
        // "server" as the first key in just that spacing. Lines that do not match, such as records
        // of another server, are passed over.
        const std::string line = process->readUntil(server.empty() ? "{" : "{\"server\": \"" + server + "\"");
        if (line.empty()) return nullptr;
        return Poco::JSON::Parser().parse(line).extract<Poco::JSON::Object::Ptr>();
    }
    static std::string header(const Poco::JSON::Object::Ptr& request, const std::string& name) {
        auto headers = request->getObject("headers");
        return headers->has(name) ? headers->getValue<std::string>(name) : "<none>";
    }
};

std::string field(const Poco::JSON::Object::Ptr& request, const char* name) {
    return request ? request->getValue<std::string>(name) : "<no request>";
}

// Builds the tree anew on each call, which asks the player again. A reply changed with answer()
// therefore shows in the next call, and the legacy and signage requests this causes end up among
// the fake's records.
Poco::JSON::Object::Ptr folder(BrightSignImpl& node, const std::string& name) {
    return childNamed(node.tree()->getObject(0), name);
}

// Poco writes the keys of an object in sorted order by default, hence name, readonly, type, value
// in the expected strings. The order of the array is the node's own and is part of the check.
std::string folderText(BrightSignImpl& node, const std::string& name) {
    std::ostringstream text;
    folder(node, name)->getArray("children")->stringify(text);
    return text.str();
}

} // namespace

// connect() asks for health first and system second, and the two records are taken in that order.
// The leaves then describe the system request, since the later exchange replaces the record of the
// earlier one.
TEST(BrightSignImpl, ConnectProbesHealthAndSystemAndFillsFields) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    auto health = peer.next();
    EXPECT_EQ(field(health, "path"), "/api/v1/health");
    EXPECT_EQ(PlayerPeer::header(health, "Accept"), "application/json");
    EXPECT_EQ(PlayerPeer::header(health, "Host"), peer.address);
    EXPECT_EQ(field(peer.next(), "path"), "/api/v1/system");
    EXPECT_TRUE(log.contains("BrightSign reachable: " + peer.address + ":" + std::to_string(peer.restPort) +
                             " (REST API, status 200)"));
    EXPECT_EQ(leaf(node, "url"), "http://" + peer.address + ":" + std::to_string(peer.restPort) + "/api/v1");
    EXPECT_EQ(leaf(node, "lastStatus"), "200");
    EXPECT_EQ(leaf(node, "lastMethod"), "GET");
    EXPECT_EQ(leaf(node, "lastUrlPath"), "/api/v1/system");
    // Each member of the system reply becomes a read-only string, sorted by name. The nested
    // network object is not opened into a folder but shown as its JSON text, {"dhcp":true}.
    EXPECT_EQ(folderText(node, "fields"),
              "[{\"name\":\"extra\",\"readonly\":true,\"type\":\"string\",\"value\":\"\"},"
              "{\"name\":\"model\",\"readonly\":true,\"type\":\"string\",\"value\":\"XT1145\"},"
              "{\"name\":\"network\",\"readonly\":true,\"type\":\"string\",\"value\":\"{\\\"dhcp\\\":true}\"},"
              "{\"name\":\"serial\",\"readonly\":true,\"type\":\"string\",\"value\":\"D7E8\"},"
              "{\"name\":\"uptime\",\"readonly\":true,\"type\":\"string\",\"value\":\"42\"}]");
}

TEST(BrightSignImpl, DigestSha256ChallengeIsAnsweredOnce) {
    // The fake asks for a login on the system path, so three requests are expected: health, system
    // without credentials, and system again with the Digest answer.
    PlayerPeer peer({"--password", "pl@yer", "--algorithm", "SHA-256", "--digest", "/api/v1/system"});
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "pl@yer", &log.logger());
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(field(peer.next(), "auth"), "none"); // health needs no login
    EXPECT_EQ(field(peer.next(), "auth"), "none"); // system: challenged
    auto answered = peer.next();
    EXPECT_EQ(field(answered, "auth"), "ok");      // checked by Python's hashlib
    EXPECT_NE(PlayerPeer::header(answered, "Authorization").find("algorithm=SHA-256"), std::string::npos);
    EXPECT_EQ(leaf(node, "lastStatus"), "200");
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("pl@yer"), std::string::npos) << line.text;

    // A wrong password meets a second 401, which is the answer: no third request.
    BrightSignImpl wrong("b2", "player", peer.address, peer.restPort, "nope", &log.logger());
    EXPECT_FALSE(wrong.set("/BrightSign/GET/system", ""));
    // Asking for "rest" by name steps over records that reading the tree may have caused on the
    // other two servers.
    EXPECT_EQ(field(peer.next("rest"), "auth"), "none");
    EXPECT_EQ(field(peer.next("rest"), "auth"), "bad: response differs");
    EXPECT_EQ(leaf(wrong, "lastStatus"), "401");
    EXPECT_TRUE(log.contains("BrightSign GET /api/v1/system → 401"));
}

TEST(BrightSignImpl, DigestAlgorithmsOfTheLegacyServer) {
    for (const char* algorithm : {"MD5", "SHA-256-sess", "SHA-512-256"}) {
        SCOPED_TRACE(algorithm);
        PlayerPeer peer({"--password", "pw", "--algorithm", algorithm, "--servers", "legacy"});
        LogCapture log;
        // The port argument is the REST port. With 1 there the write still arrives, because
        // uservars go to the legacy server on its own fixed port.
        BrightSignImpl node("b1", "player", peer.address, 1, "pw", &log.logger());
        EXPECT_TRUE(node.set("/BrightSign/uservars/headline", "a b&c"));
        EXPECT_EQ(field(peer.next(), "auth"), "none");
        auto answered = peer.next();
        EXPECT_EQ(field(answered, "auth"), "ok");
        EXPECT_EQ(field(answered, "body"), "headline=a+b%26c"); // the form body is sent again
    }
}

TEST(BrightSignImpl, NoPasswordMeansNoSecondRequest) {
    PlayerPeer peer({"--password", "pw", "--digest", "/api/v1/system"});
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    // REST system answers 401 and the legacy server asks for Digest too: not reachable.
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    // The records show the order of the probe: health passes, system is refused, and then the
    // legacy server is tried. A second attempt at a login would appear between them.
    EXPECT_EQ(field(peer.next(), "path"), "/api/v1/health");
    EXPECT_EQ(field(peer.next(), "path"), "/api/v1/system");
    EXPECT_EQ(field(peer.next(), "path"), "/GetUserVars");
    EXPECT_EQ(leaf(node, "lastStatus"), "401");
}

TEST(BrightSignImpl, LegacyServerAloneMakesThePlayerReachable) {
    PlayerPeer peer({"--servers", "legacy,signage"});
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, 1, "", &log.logger());
    EXPECT_TRUE(node.connect());
    EXPECT_TRUE(log.contains("BrightSign reachable: " + peer.address + ":1 (legacy DWS, port 8008)"));
    EXPECT_TRUE(log.contains("BrightSign GET /api/v1/health: Connection refused"));
}

TEST(BrightSignImpl, TreeShowsUserVarsSignageAndActions) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    EXPECT_EQ(folderText(node, "uservars"),
              "[{\"name\":\"empty\",\"type\":\"string\",\"value\":\"\"},"
              "{\"name\":\"headline\",\"type\":\"string\",\"value\":\"Hello &amp; welcome\"},"
              "{\"name\":\"price\",\"type\":\"string\",\"value\":\"4 < 5\"}]");
    // Signage targets are not sorted as the user variables are: ticker stands before main video.
    // Their values are shown empty.
    EXPECT_EQ(folderText(node, "signage"),
              "[{\"name\":\"ticker\",\"type\":\"string\",\"value\":\"\"},"
              "{\"name\":\"main video\",\"type\":\"string\",\"value\":\"\"}]");
    auto actions = folder(node, "actions")->getArray("children");
    ASSERT_EQ(actions->size(), 6u);
    EXPECT_EQ(actions->getObject(0)->getValue<std::string>("name"), "control/reboot");
    EXPECT_EQ(actions->getObject(5)->getValue<std::string>("description"),
              "Norvelcom Signage player API (port 9090, no auth) — sets a widget/video target's URL, empty value "
              "hides it. See signage folder for live target names.");
    // Building the tree leaves the record of REST exchanges alone.
    EXPECT_EQ(leaf(node, "lastStatus"), "0");

    peer.answer("signage", "/api", 200, "[1,2]");
    EXPECT_EQ(folderText(node, "signage"), "[]");
    // The body alone would give a variable x with the value 1; the status 500 keeps it out of the
    // folder.
    peer.answer("legacy", "/GetUserVars", 500, "<BrightSignVar name=\"x\">1</BrightSignVar>");
    EXPECT_EQ(folderText(node, "uservars"), "[]");
}

TEST(BrightSignImpl, TreeOfAnUnreachablePlayerKeepsItsShape) {
    LogCapture log;
    BrightSignImpl node("b1", "player", "127.0.0.1", 1, "", &log.logger());
    auto device = node.tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "BrightSign");
    auto children = device->getArray("children");
    ASSERT_EQ(children->size(), 9u);
    EXPECT_EQ(folderText(node, "uservars"), "[]");
    EXPECT_EQ(folderText(node, "signage"), "[]");
    EXPECT_EQ(folder(node, "actions")->getArray("children")->size(), 6u);
}

TEST(BrightSignImpl, WriteFormsAndTheirRequests) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    struct Case {
        const char* path;
        const char* value;
        const char* server;
        const char* method;
        const char* urlPath;
        const char* body;
        const char* contentType;
    };
    // A control path without a trailing slash becomes a PUT whose value is dropped; with the slash
    // it becomes a GET. Registry writes wrap the value as {"value":...} and end the URL with a
    // slash. A space turns into %20 in a path or signage query but into + in a form. The method
    // word may be upper, lower or mixed case, as DELETE, post and Put show, and DELETE sends no
    // body even when a value is given.
    const Case cases[] = {
        {"/BrightSign-Player/control/reboot", "x", "rest", "PUT", "/api/v1/control/reboot/", "", "application/json"},
        {"/BrightSign/control/reboot", "", "rest", "PUT", "/api/v1/control/reboot/", "", "application/json"},
        {"/BrightSign/control/reboot/", "", "rest", "GET", "/api/v1/control/reboot/", "", "<none>"},
        {"/BrightSign/registry/networking/hostname", "lobby \"1\"", "rest", "PUT",
         "/api/v1/registry/networking/hostname/", "{\"value\":\"lobby \\\"1\\\"\"}", "application/json"},
        {"/BrightSign/registry/net work/host?x=1#y", "v", "rest", "PUT", "/api/v1/registry/net%20work/host%3Fx%3D1%23y/",
         "{\"value\":\"v\"}", "application/json"},
        {"/BrightSign/uservars/headline", "a b&c", "legacy", "POST", "/SetValues", "headline=a+b%26c",
         "application/x-www-form-urlencoded"},
        {"/BrightSign/uservars/n\xC3\xA4me", "\xC3\xA4", "legacy", "POST", "/SetValues", "n%C3%A4me=%C3%A4",
         "application/x-www-form-urlencoded"},
        {"/BrightSign/signage/main video", "http://x/a b.mp4", "signage", "GET",
         "/api?main%20video=http%3A%2F%2Fx%2Fa%20b.mp4", "", "<none>"},
        {"/BrightSign/signage/ticker", "", "signage", "GET", "/api?ticker=", "", "<none>"},
        {"/BrightSign/post/control/x", "{\"a\":1}", "rest", "POST", "/api/v1/control/x", "{\"a\":1}",
         "application/json"},
        {"/BrightSign/DELETE", "body", "rest", "DELETE", "/api/v1/", "", "<none>"},
        {"/BrightSign/api/v1/info", "", "rest", "GET", "/api/v1/info", "", "<none>"},
        {"/BrightSign/Put/files/a b", "z", "rest", "PUT", "/api/v1/files/a%20b", "z", "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(node.set(c.path, c.value));
        // Takes the next record of any server, so a write that sent a second request would put the
        // following case out of step.
        auto request = peer.next();
        EXPECT_EQ(field(request, "server"), c.server);
        EXPECT_EQ(field(request, "method"), c.method);
        EXPECT_EQ(field(request, "path"), c.urlPath);
        EXPECT_EQ(field(request, "body"), c.body);
        EXPECT_EQ(PlayerPeer::header(request, "Content-Type"), c.contentType);
    }
    EXPECT_TRUE(log.contains("BrightSign POST /api/v1/control/x → 200"));
    EXPECT_EQ(node.action("/BrightSign/uservars/x", "1")->getValue<bool>("ok"), true);
    peer.next();
}

TEST(BrightSignImpl, RefusalsAndTheirLogLines) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    struct Case {
        const char* path;
        const char* logLine; // "" when nothing is logged
    };
    // Incomplete paths fail without a log line, for instance a registry path with no key. The
    // logged refusals are a foreign prefix, a raw port that is not a number from 1 to 65535 (here
    // 0, 70000 and x), and text that would alter the request, such as .. or a line break.
    const Case cases[] = {
        {"/Other/control/reboot", "BrightSign set: bad path '/Other/control/reboot'"},
        {"/BrightSign/registry/networking", ""},
        {"/BrightSign/registry/networking/", ""},
        {"/BrightSign/registry//key", ""},
        {"/BrightSign/registry/a/..", "BrightSign set: registry path refused"},
        {"/BrightSign/uservars/", ""},
        {"/BrightSign/signage/", ""},
        {"/BrightSign/raw/5000", ""},
        {"/BrightSign/raw/5000/write", ""},
        {"/BrightSign/raw/0/send", "BrightSign raw send: bad port '0'"},
        {"/BrightSign/raw/70000/send", "BrightSign raw send: bad port '70000'"},
        {"/BrightSign/raw/x/send", "BrightSign raw send: bad port 'x'"},
        {"/BrightSign/GET/a\r\nX-Injected: 1", "BrightSign GET refused"},
        {"/BrightSign/signage/ticker\nx", "BrightSign signage: target 'ticker\nx' refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        EXPECT_FALSE(node.set(c.path, "v"));
        if (*c.logLine)
            EXPECT_TRUE(log.contains(c.logLine));
        else
            EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
    auto answer = node.action("/BrightSign/uservars/", "v");
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), "BrightSign request failed (see service log)");

    // The fake saw none of these: the next request it records is this one.
    EXPECT_TRUE(node.set("/BrightSign/GET/marker", ""));
    EXPECT_EQ(field(peer.next(), "path"), "/api/v1/marker");
}

TEST(BrightSignImpl, SignageWriteNeedsTheTargetApplied) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    // A signage write counts as done when the status is a success and the applied list in the
    // reply names the target. The steps break this in turn: a name the player does not know, an
    // empty list, a body that is not JSON, then status 503 with a list that does name the target.
    EXPECT_FALSE(node.set("/BrightSign/signage/unknown", "x"));
    EXPECT_TRUE(log.contains("BrightSign signage: target 'unknown' not applied (unknown name, or a different layout "
                             "is running)"));
    peer.answer("signage", "/api?ticker=x", 200, "{\"applied\":[]}");
    EXPECT_FALSE(node.set("/BrightSign/signage/ticker", "x"));
    peer.answer("signage", "/api?ticker=x", 200, "not json");
    EXPECT_FALSE(node.set("/BrightSign/signage/ticker", "x"));
    // Drops the lines of the earlier failures, because the 503 case must add none of its own.
    log.clear();
    peer.answer("signage", "/api?ticker=x", 503, "{\"applied\":[\"ticker\"]}");
    EXPECT_FALSE(node.set("/BrightSign/signage/ticker", "x"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(BrightSignImpl, StatusDecidesSuccessAndFieldsMirrorTheLastReply) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    // The redirect 302 counts as success like 200 and 204; 404 and 500 do not. The failures come
    // first, so the later successes also show that an error does not stick.
    const std::pair<int, bool> statuses[] = {{404, false}, {500, false}, {204, true}, {302, true}, {200, true}};
    for (const auto& [status, ok] : statuses) {
        peer.answer("rest", "*", status, "{\"s\":" + std::to_string(status) + "}");
        EXPECT_EQ(node.set("/BrightSign/GET/x", ""), ok) << status;
        EXPECT_EQ(leaf(node, "lastStatus"), std::to_string(status));
    }
    peer.answer("rest", "*", 200, "[1,2]");
    node.set("/BrightSign/GET/x", "");
    EXPECT_EQ(folderText(node, "fields"), "[]");
    peer.answer("rest", "*", 200, "{\"a\":[1,2],\"b\":true}");
    node.set("/BrightSign/GET/x", "");
    EXPECT_EQ(folderText(node, "fields"),
              "[{\"name\":\"a\",\"readonly\":true,\"type\":\"string\",\"value\":\"[1,2]\"},"
              "{\"name\":\"b\",\"readonly\":true,\"type\":\"string\",\"value\":\"true\"}]");
    // An empty body must clear a and b, left by the reply before, instead of keeping them on show.
    peer.answer("rest", "*", 200, "");
    node.set("/BrightSign/GET/x", "");
    EXPECT_EQ(folderText(node, "fields"), "[]");

    // A long reply is kept only up to its cap and shown cut.
    peer.answer("rest", "*", 200, std::string(BrightSignImpl::kReplyLimit + 5000, 'z'));
    EXPECT_TRUE(node.set("/BrightSign/GET/x", ""));
    EXPECT_EQ(leaf(node, "lastResponse"), std::string(1024, 'z') + "\xE2\x80\xA6");
}

TEST(BrightSignImpl, RawSendWritesTheValueVerbatim) {
    Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
    const uint16_t port = listener.address().port();
    LogCapture log;
    BrightSignImpl node("b1", "player", "127.0.0.1", 1, "", &log.logger());
    std::string received;
    // Reads until receiveBytes returns 0, so the thread ends when the node closes its connection.
    // A node that kept it open would leave join() waiting.
    std::thread reader([&] {
        Poco::Net::StreamSocket peer = listener.acceptConnection();
        char buffer[256];
        int n;
        while ((n = peer.receiveBytes(buffer, sizeof(buffer))) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    // The length 8 is given because the value holds a zero byte: four letters, CR, LF, zero and x.
    // Taken as a plain C string it would end after six bytes.
    EXPECT_TRUE(node.set("/BrightSign/raw/" + std::to_string(port) + "/send", std::string("play\r\n\0x", 8)));
    reader.join();
    EXPECT_EQ(received, std::string("play\r\n\0x", 8));

    // An empty value still opens a connection, otherwise acceptConnection() would not return. The
    // blank before the port number is accepted as well.
    std::thread empty([&] { listener.acceptConnection(); });
    EXPECT_TRUE(node.set("/BrightSign/raw/ " + std::to_string(port) + "/send", ""));
    empty.join();
    listener.close();
    EXPECT_FALSE(node.set("/BrightSign/raw/" + std::to_string(port) + "/send", "x"));
    EXPECT_TRUE(log.contains("BrightSign raw TCP send to 127.0.0.1:" + std::to_string(port) + " failed: "));
}

TEST(BrightSignImpl, KilledPlayerFailsAndComesBack) {
    PlayerPeer peer;
    LogCapture log;
    BrightSignImpl node("b1", "player", peer.address, peer.restPort, "", &log.logger());
    EXPECT_TRUE(node.connect());
    peer.stop();
    // With the player gone, connect() tries the REST and the legacy server before it gives up, and
    // each attempt leaves its own log line.
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("BrightSign GET /api/v1/health: "));
    EXPECT_TRUE(log.contains("BrightSign uservars GET /GetUserVars: "));
    EXPECT_FALSE(node.set("/BrightSign/control/reboot", ""));
    peer.restart();
    EXPECT_TRUE(node.connect()); // the registry's retry
    EXPECT_EQ(node.state(), Connected);
    EXPECT_EQ(folderText(node, "uservars").find("headline") != std::string::npos, true);
    EXPECT_TRUE(node.set("/BrightSign/control/reboot", ""));
}
