/*
 * Lets an HttpRestImpl send requests to servers on loopback and compares what arrived there with
 * what the node reports through its return value, state, log and tree. With HttpPeer a test sets
 * the answer first, then makes the node act, and then takes the recorded request with next.
 * HostilePeer stands for servers that answer slowly or not at all, and closedPort gives an address
 * that refuses the connection. The "last..." leaves hold the record of the latest exchange, so
 * they are read before the next request replaces it.
 */
#include "nodes/message/HttpRestImpl.h"
#include "peers/HostilePeer.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/HttpPeer.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

using namespace tvq;
using tvq::nodes::HttpRestImpl;
using tvq::test::LogCapture;
using tvq::test::leaf;
using tvq::test::HttpPeer;

namespace {

// The system picks a free port, and the socket is closed again on return. A connection to that
// port is then refused, as long as no other process takes it in the meantime.
uint16_t closedPort() {
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    return socket.address().port();
}

} // namespace

TEST(HttpRestImpl, ProbeCountsAnyStatusAsReachableAndSendsTheToken) {
    HttpPeer peer;
    peer.answer(404, "nope");
    // The status says nothing about reachability: a 404 proves just as well as a 200 that a server
    // is there.
    LogCapture log;
    HttpRestImpl node("n1", "web", "127.0.0.1", peer.port, "s3cret-token", &log.logger());
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);
    auto request = peer.next();
    EXPECT_EQ(request->getValue<std::string>("method"), "GET");
    EXPECT_EQ(request->getValue<std::string>("path"), "/");
    EXPECT_EQ(HttpPeer::header(request, "Authorization"), "Bearer s3cret-token");
    EXPECT_EQ(HttpPeer::header(request, "Host"), "127.0.0.1");
    EXPECT_EQ(HttpPeer::header(request, "Content-Length"), "<none>");
    EXPECT_TRUE(log.contains("HTTP-REST reachable: 127.0.0.1:" + std::to_string(peer.port) + " (status 404)"));
    EXPECT_EQ(leaf(node, "lastMethod"), "GET");
    EXPECT_EQ(leaf(node, "lastUrlPath"), "/");
    EXPECT_EQ(leaf(node, "lastStatus"), "404");
    // The token is a secret: neither the log nor the tree shows it.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
    std::ostringstream tree;
    node.tree()->stringify(tree);
    EXPECT_EQ(tree.str().find("s3cret"), std::string::npos);
}

// A server whose answer comes slowly, every part of it well within the wait for one reply,
// is heard out, though the whole answer takes longer than one wait.
TEST(HttpRestImpl, ASlowAnswerWithinTheWaitsIsHeardOut) {
    const std::string answer = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"; // 44 bytes, 6.6 s
    // A pause of 150 ms is far below the 5 s wait for one reply, but the whole answer takes longer
    // than that. A single 5 s limit on the complete exchange would fail here.
    tvq::test::HostilePeer peer(tvq::test::HostilePeer::Mode::Trickle, answer, " ", std::chrono::milliseconds(150));
    LogCapture log;
    HttpRestImpl node("n1", "web", "127.0.0.1", peer.port(), "", &log.logger());
    EXPECT_TRUE(node.connect());
    EXPECT_EQ(leaf(node, "lastStatus"), "204");
}

// A device that takes the request and never answers may have acted on it: the reason says the
// request went out, where a refused connection says nothing of the kind.
TEST(HttpRestImpl, AnUnansweredRequestIsToldAsSent) {
    tvq::test::HostilePeer peer(tvq::test::HostilePeer::Mode::Silent, "", "");
    LogCapture log;
    HttpRestImpl node("n1", "web", "127.0.0.1", peer.port(), "", &log.logger());
    EXPECT_FALSE(node.set("/HTTP-REST/POST/scene", "1"));
    EXPECT_TRUE(log.contains("HTTP-REST POST /scene: sent, no answer within 5 s")) << log.lines().back().text;

    LogCapture refusedLog;
    HttpRestImpl refused("n2", "web", "127.0.0.1", closedPort(), "", &refusedLog.logger());
    EXPECT_FALSE(refused.set("/HTTP-REST/POST/scene", "1"));
    // Both failures begin with the same words, so it is the missing "sent," that tells a refused
    // connection from an unanswered request.
    EXPECT_TRUE(refusedLog.contains("HTTP-REST POST /scene: "));
    EXPECT_FALSE(refusedLog.contains("sent,"));
}

TEST(HttpRestImpl, RefusedConnectionFailsTheProbe) {
    LogCapture log;
    HttpRestImpl node("n1", "web", "127.0.0.1", closedPort(), "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("HTTP-REST GET /: "));
    // 0 stands for "no status received"; it is also the value before the first request.
    EXPECT_EQ(leaf(node, "lastStatus"), "0");
    EXPECT_FALSE(node.set("/HTTP-REST/x", "1"));
    // The result carries only a general text, and the cause is left to the log.
    EXPECT_EQ(node.action("/HTTP-REST/x", "1")->getValue<std::string>("error"),
              "HTTP request failed (see service log)");
}

TEST(HttpRestImpl, HeadersAndBodiesByMethod) {
    HttpPeer peer;
    LogCapture log;
    HttpRestImpl node("n1", "web", "127.0.0.1", peer.port, "", &log.logger());
    // The first two members are what the test writes; the rest is what the server must have
    // received.
    struct Case {
        const char* setPath;
        const char* value;
        const char* method;
        const char* path;
        const char* body;
        const char* contentType;
        const char* contentLength;
    };
    // Without a method word the request is a POST, and the word counts in lower case too, as "get"
    // shows. A value placed at @value is percent-encoded, so "a b/c" becomes a%20b%2Fc, and the
    // body stays empty. When @value is the whole path, ? and = keep their meaning and only the
    // space is encoded. POST and PUT name a content type and length even for an empty body; GET
    // and DELETE send neither.
    const Case cases[] = {
        {"/HTTP-REST/api/cue", "42", "POST", "/api/cue", "42", "application/json", "2"},
        {"/HTTP-REST/items/@value", "a b", "POST", "/items/a%20b", "", "application/json", "0"},
        {"/HTTP-REST/PUT/s?q=@value&x=1", "k=v", "PUT", "/s?q=k%3Dv&x=1", "", "application/json", "0"},
        {"/HTTP-REST/get/api/state", "x", "GET", "/api/state", "", "<none>", "<none>"},
        {"/HTTP-REST/DELETE/items/@value", "a b/c", "DELETE", "/items/a%20b%2Fc", "", "<none>", "<none>"},
        {"/HTTP-REST/@value", "run?x=1 2", "POST", "/run?x=1%202", "", "application/json", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setPath);
        EXPECT_TRUE(node.set(c.setPath, c.value));
        auto request = peer.next();
        EXPECT_EQ(request->getValue<std::string>("method"), c.method);
        EXPECT_EQ(request->getValue<std::string>("path"), c.path);
        EXPECT_EQ(request->getValue<std::string>("body"), c.body);
        EXPECT_EQ(HttpPeer::header(request, "Content-Type"), c.contentType);
        EXPECT_EQ(HttpPeer::header(request, "Content-Length"), c.contentLength);
        EXPECT_EQ(HttpPeer::header(request, "Authorization"), "<none>");
        EXPECT_EQ(HttpPeer::header(request, "Host"), "127.0.0.1");
        EXPECT_EQ(leaf(node, "lastUrlPath"), c.path);
        EXPECT_EQ(leaf(node, "lastMethod"), c.method);
    }
}

TEST(HttpRestImpl, StatusAndRecord) {
    HttpPeer peer;
    LogCapture log;
    HttpRestImpl node("n1", "web", "127.0.0.1", peer.port, "", &log.logger());
    EXPECT_EQ(leaf(node, "lastStatus"), "0");
    EXPECT_EQ(leaf(node, "lastServer"), "");
    EXPECT_EQ(leaf(node, "url"), "http://127.0.0.1:" + std::to_string(peer.port));

    // Redirects such as 302 count as success, whereas 404 and 500 do not. The error member is
    // there exactly when ok is false.
    const std::pair<int, bool> statuses[] = {{404, false}, {500, false}, {204, true}, {302, true}, {200, true}};
    for (const auto& [status, ok] : statuses) {
        peer.answer(status, "");
        auto result = node.action("/HTTP-REST/x", "v");
        // Takes the request out, so that no old one is waiting when a later step asks for the
        // next.
        peer.next();
        EXPECT_EQ(result->getValue<bool>("ok"), ok) << status;
        EXPECT_EQ(result->has("error"), !ok) << status;
        EXPECT_EQ(leaf(node, "lastStatus"), std::to_string(status));
    }
    EXPECT_TRUE(log.contains("HTTP-REST POST /x → 404"));

    peer.answer(200, std::string(300, 'a'), "");
    EXPECT_TRUE(node.set("/HTTP-REST/x", ""));
    peer.next();
    // 300 characters are cut to 256 and marked with an ellipsis. The answer of exactly 256 further
    // down stays whole and unmarked.
    EXPECT_EQ(leaf(node, "lastResponse"), std::string(256, 'a') + "\xE2\x80\xA6");
    EXPECT_EQ(leaf(node, "lastServer"), "");
    peer.answer(200, std::string(256, 'b'), "box/1.0");
    EXPECT_TRUE(node.set("/HTTP-REST/x", ""));
    peer.next();
    EXPECT_EQ(leaf(node, "lastResponse"), std::string(256, 'b'));
    EXPECT_EQ(leaf(node, "lastServer"), "box/1.0");

    // The cut may split a character; the tree still shows valid UTF-8.
    peer.answer(200, std::string(255, 'c') + "\xC3\xA9");
    EXPECT_TRUE(node.set("/HTTP-REST/x", ""));
    peer.next();
    // The cut at 256 bytes falls after 0xC3, the first half of the two-byte character. That lone
    // byte becomes U+FFFD, and the ellipsis follows it.
    EXPECT_EQ(leaf(node, "lastResponse"), std::string(255, 'c') + "\xEF\xBF\xBD\xE2\x80\xA6");
    // Puts a known answer back into the record, against which the refused write below can be
    // compared.
    peer.answer(200, std::string(256, 'b'), "box/1.0");
    EXPECT_TRUE(node.set("/HTTP-REST/x", ""));
    peer.next();

    // A control byte in the written path sends nothing and keeps the record.
    EXPECT_FALSE(node.set("/HTTP-REST/a\tb", "v"));
    // Positions count from 0 in the path without its /HTTP-REST prefix: "/" is 0, "a" is 1 and the
    // tab is 2. The log writes the byte as \x09 instead of printing it raw.
    EXPECT_TRUE(log.contains("HTTP-REST POST refused: control character 0x09 at position 2 in path '/a\\x09b'"));
    EXPECT_EQ(leaf(node, "lastResponse"), std::string(256, 'b'));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
    // Disconnecting changes the state but keeps the record of the last exchange.
    EXPECT_EQ(leaf(node, "lastServer"), "box/1.0");
}
