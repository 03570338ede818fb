/*
 * Runs the REST-JSON node against a local HTTP peer. A test sets the peer's answer, lets the node
 * make a request through connect, set or action, and takes the recorded request with next(). That
 * request shows the headers and body the node sent, while the node's tree shows what it made of
 * the answer. The requests have to be taken in step with the writes, or a later next() would
 * return an older one.
 */
#include "nodes/message/RestJsonImpl.h"
#include "support/DeepJson.h"
#include "support/LogCapture.h"
#include "support/HttpPeer.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <gtest/gtest.h>

#include <map>

using namespace tvq;
using tvq::nodes::RestJsonImpl;
using tvq::test::LogCapture;
using tvq::test::HttpPeer;

namespace {

// Leaves are looked up by name, so an absent one can be told from an empty one. Fields stay in a
// vector because their order is part of what the tests check.
struct TreeView {
    std::map<std::string, std::string> leaves;
    std::vector<std::pair<std::string, std::string>> fields;
};

// Builds a new view from the node's current tree, so it has to be called again after each answer.
// Children of a folder become fields, and everything else is a leaf.
TreeView view(RestJsonImpl& node) {
    TreeView out;
    auto root = node.tree()->getObject(0);
    EXPECT_EQ(root->getValue<std::string>("name"), "REST-JSON");
    auto children = root->getArray("children");
    for (std::size_t i = 0; i < children->size(); ++i) {
        auto child = children->getObject(i);
        if (child->getValue<std::string>("type") == "folder") {
            auto fields = child->getArray("children");
            for (std::size_t j = 0; j < fields->size(); ++j)
                out.fields.emplace_back(fields->getObject(j)->getValue<std::string>("name"),
                                        fields->getObject(j)->getValue<std::string>("value"));
        } else {
            out.leaves[child->getValue<std::string>("name")] = child->getValue<std::string>("value");
        }
    }
    return out;
}

} // namespace

TEST(RestJsonImpl, EveryRequestAsksForJson) {
    HttpPeer peer;
    LogCapture log;
    RestJsonImpl node("r1", "api", "127.0.0.1", peer.port, "tok-123", &log.logger());
    // Set before connect, because connect itself sends a request to see whether the device
    // answers.
    peer.answer(200, "{}");
    EXPECT_TRUE(node.connect());
    auto probe = peer.next();
    EXPECT_EQ(HttpPeer::header(probe, "Accept"), "application/json");
    EXPECT_EQ(HttpPeer::header(probe, "Authorization"), "Bearer tok-123");
    EXPECT_TRUE(log.contains("REST-JSON reachable: 127.0.0.1:" + std::to_string(peer.port) + " (status 200)"));
    EXPECT_TRUE(node.set("/REST-JSON/PUT/a", "{\"x\":1}"));
    auto put = peer.next();
    EXPECT_EQ(HttpPeer::header(put, "Accept"), "application/json");
    EXPECT_EQ(HttpPeer::header(put, "Content-Type"), "application/json");
    EXPECT_EQ(put->getValue<std::string>("body"), "{\"x\":1}");
    // The token belongs in the Authorization header and must not show up in any log line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("tok-123"), std::string::npos);
}

TEST(RestJsonImpl, AnswersBecomeFields) {
    HttpPeer peer;
    LogCapture log;
    RestJsonImpl node("r1", "api", "127.0.0.1", peer.port, "", &log.logger());
    using Fields = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        int status;
        std::string body;
        bool setResult;
        Fields fields;
        std::string jsonError; // "<none>" when the leaf must be absent, "*" for any text
    };
    // Object members become fields in key order, so b, a, c come out as a, b, c. Nested values
    // stay JSON text and null becomes an empty text. An array gives one field holding its length.
    // A bare string or number is valid JSON but has no fields. An empty 204 is no error, and a 500
    // makes set return false while its body is still read.
    const std::vector<Case> cases = {
        {200, R"({"b":1,"a":{"x":[1,2]},"c":null})", true, {{"a", R"({"x":[1,2]})"}, {"b", "1"}, {"c", ""}}, "<none>"},
        {200, "[1,2,3]", true, {{"[array]", "3"}}, "<none>"},
        {200, "\"just text\"", true, {}, "response is not a JSON object/array"},
        {200, "17", true, {}, "response is not a JSON object/array"},
        {204, "", true, {}, "<none>"},
        {200, "<html>oops</html>", true, {}, "*"},
        {500, R"({"error":"bad"})", false, {{"error", "bad"}}, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        peer.answer(c.status, c.body);
        EXPECT_EQ(node.set("/REST-JSON/get/state", ""), c.setResult);
        peer.next();
        auto tree = view(node);
        EXPECT_EQ(tree.fields, c.fields);
        EXPECT_EQ(tree.leaves["lastResponse"], c.body);
        EXPECT_EQ(tree.leaves["lastStatus"], std::to_string(c.status));
        // count() leaves the map alone, whereas operator[] would add the missing leaf.
        if (c.jsonError == "<none>")
            EXPECT_EQ(tree.leaves.count("jsonError"), 0u);
        else if (c.jsonError == "*")
            EXPECT_FALSE(tree.leaves["jsonError"].empty());
        else
            EXPECT_EQ(tree.leaves["jsonError"], c.jsonError);
    }
}

TEST(RestJsonImpl, AnswersNestedPastTheBoundAreAJsonError) {
    HttpPeer peer;
    LogCapture log;
    RestJsonImpl node("r1", "api", "127.0.0.1", peer.port, "", &log.logger());
    for (const auto& c : tvq::test::floodCases()) {
        SCOPED_TRACE(std::string(nestingName(c.shape)) + " " + std::to_string(c.depth));
        // Within the reply limit; the reader stops at the bound anyway.
        peer.answer(200, tvq::test::nestedJson(c.shape, c.depth).substr(0, 1024 * 1024));
        // True although the answer cannot be read: the result follows the HTTP status, and the
        // nesting only costs the fields.
        EXPECT_TRUE(node.set("/REST-JSON/get/state", ""));
        peer.next();
        auto tree = view(node);
        EXPECT_TRUE(tree.fields.empty());
        EXPECT_EQ(tree.leaves["jsonError"], "JSON Exception: JSON nested deeper than 512 levels");
    }
    // A plain answer afterwards shows that the node recovers and fills its fields again.
    peer.answer(200, R"({"a":1})");
    EXPECT_TRUE(node.set("/REST-JSON/get/state", ""));
    peer.next();
    EXPECT_EQ(view(node).fields, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}}));
}

TEST(RestJsonImpl, LargeAnswersAreCutOnlyForDisplay) {
    HttpPeer peer;
    LogCapture log;
    RestJsonImpl node("r1", "api", "127.0.0.1", peer.port, "", &log.logger());
    std::string body = "{";
    // Numbers from 1000 to 1299 all have four digits, so the keys sort as text in the same order
    // as by number.
    for (int i = 0; i < 300; ++i) body += (i ? "," : "") + std::string("\"k") + std::to_string(1000 + i) + "\":" + "1";
    body += ",\"big\":\"" + std::string(2000, 'z') + "\"}";
    peer.answer(200, body);
    EXPECT_TRUE(node.set("/REST-JSON/x", ""));
    peer.next();
    auto tree = view(node);
    // There are 301 members and 256 are shown. "big" sorts before every "k" key, which leaves 255
    // places, k1000 to k1254.
    ASSERT_EQ(tree.fields.size(), 256u);
    EXPECT_EQ(tree.fields.front().first, "big");
    // Cut after 1024 characters, with an ellipsis (three bytes in UTF-8) to mark the cut. The raw
    // body below has the same limit.
    EXPECT_EQ(tree.fields.front().second, std::string(1024, 'z') + "\xE2\x80\xA6");
    EXPECT_EQ(tree.fields.back().first, "k1254");
    EXPECT_EQ(tree.leaves["lastResponse"], body.substr(0, 1024) + "\xE2\x80\xA6");
    // The same value passes on the plain path and is refused with "/@value". The position in the
    // log counts from zero: b, a, d, then the control character at 3. The caller gets only a
    // general error, and the reason is in the log.
    EXPECT_EQ(node.action("/REST-JSON/x", "bad\x01")->getValue<bool>("ok"), true);
    peer.next();
    auto refused = node.action("/REST-JSON/x/@value", "bad\x01");
    EXPECT_EQ(refused->getValue<std::string>("error"), "REST-JSON request failed (see service log)");
    EXPECT_TRUE(log.contains("REST-JSON POST refused: control character 0x01 at position 3"));
}

// A host holding line breaks would put header lines of its own into the request: the exchange
// refuses it before connecting, so the first request the device ever sees is the clean one.
TEST(RestJsonImpl, AHostWithLineBreaksNeverReachesTheDevice) {
    HttpPeer peer;
    LogCapture log;
    peer.answer(200, "{}");
    {
        // The host ends in an open header, "X-B: ", which would swallow whatever followed the host
        // on its line and leave the request well formed.
        RestJsonImpl injected("r1", "api", "127.0.0.1\r\nX-Injected: yes\r\nX-B: ", peer.port, "", &log.logger());
        EXPECT_FALSE(injected.connect());
        EXPECT_NE(injected.state(), NodeState::Connected);
        // A write makes a request of its own, so it is tried as well, even though connect has
        // failed.
        EXPECT_FALSE(injected.set("/REST-JSON/PUT/a", "{}"));
    }
    EXPECT_TRUE(log.contains("refused: control character in the host"));
    RestJsonImpl clean("r2", "api", "127.0.0.1", peer.port, "", &log.logger());
    EXPECT_TRUE(clean.connect());
    auto first = peer.next();
    EXPECT_EQ(HttpPeer::header(first, "X-Injected"), "<none>");
    EXPECT_EQ(HttpPeer::header(first, "Host"), "127.0.0.1");
}
