/*
 * Checks HueImpl against a Python fake of a Hue bridge that answers over HTTP and records the
 * requests it gets. connect(), tree() and action() of the node send the requests; the tests then
 * compare the records with what was expected and look at the reply, the state and the log. Records
 * come out in the order of the requests, so a test that compares them has to take every earlier
 * one first. The last test calls the functions for request bodies, bridge answers and tokens
 * directly, without a bridge.
 */
#include "nodes/control/HueBridge.h"
#include "nodes/control/HueImpl.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq;
using tvq::nodes::HueImpl;
using tvq::test::childNamed;
using tvq::test::LogCapture;
using tvq::test::PythonPeer;

namespace {

// Given both to the fake bridge and to the nodes, which is what makes the bridge accept them. It
// has a hyphen and an underscore in it, so both must pass the node's own token check.
const std::string kToken = "tvq-Test_token0123456789";

// Shows the token the node was made with.
class TestHueImpl : public HueImpl {
public:
    using HueImpl::HueImpl;
    using StubNode::password;
};

// The bridge fake (peers/hue_peer.py): request records come back from next(), in order.
struct HueBridge {
    // Must stay declared before `port`: members are initialized in the order of declaration, and
    // the port is read from the first line this process prints.
    PythonPeer process{"hue_peer.py", {kToken}};
    uint16_t port = static_cast<uint16_t>(std::stoi(process.readLine()));

    Poco::JSON::Object::Ptr next() {
        return Poco::JSON::Parser().parse(process.readUntil("{")).extract<Poco::JSON::Object::Ptr>();
    }
    // Waits for the bridge's "ok " so that the new behaviour is in force before the test sends its
    // next request.
    void command(const std::string& line) {
        process.writeLine(line);
        process.readUntil("ok ");
    }
    // The bridge saw nothing since the last record: the next one is this marker request.
    void expectNoRequestSince(TestHueImpl& node) {
        // Any request made earlier would come out of next() first, and its path would not be the
        // one of the marker light.
        node.action("/lights/marker/on", "true");
        EXPECT_EQ(next()->getValue<std::string>("path"), "/api/" + node.password() + "/lights/marker/state");
    }
};

struct ActionReply {
    bool ok;
    int status;
    std::string response;
    std::string error;  // "<none>" when absent
};

ActionReply replyOf(const Poco::JSON::Object::Ptr& reply) {
    return {reply->getValue<bool>("ok"), reply->optValue<int>("status", 0), reply->optValue<std::string>("response", ""),
            reply->has("error") ? reply->getValue<std::string>("error") : "<none>"};
}

} // namespace


TEST(HueImpl, ConnectNeedsTheBridgeToAcceptTheToken) {
    HueBridge bridge;
    {
        LogCapture log;
        TestHueImpl node("h1", "hue", "127.0.0.1", bridge.port, kToken, &log.logger());
        ASSERT_TRUE(node.connect());
        EXPECT_EQ(node.state(), Connected);
        auto request = bridge.next();
        EXPECT_EQ(request->getValue<std::string>("method"), "GET");
        EXPECT_EQ(request->getValue<std::string>("path"), "/api/" + kToken + "/lights");
        EXPECT_TRUE(log.contains("Hue connected: 127.0.0.1 token-ok"));
        // The token is all a client needs to control the lights, so it must not show up in any log
        // line, whatever the level.
        for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
        node.disconnect();
        EXPECT_EQ(node.state(), Disconnected);
    }
    {
        // The configuration answers any user name; the lights only a registered one.
        LogCapture log;
        TestHueImpl node("h1", "hue", "127.0.0.1", bridge.port, "someoneelse", &log.logger());
        EXPECT_FALSE(node.connect());
        EXPECT_EQ(node.state(), Failed);
        // Shows that this token did go out: its form is valid, and it is the bridge that turns it
        // down. It does so with HTTP 200, so the status alone cannot decide whether connect()
        // succeeds.
        bridge.next();
        EXPECT_TRUE(log.contains("Hue connect failed (HTTP 200): [{\"error\""));
        EXPECT_TRUE(log.contains("unauthorized user"));
    }
}

TEST(HueImpl, MissingOrMalformedTokenSendsNothing) {
    HueBridge bridge;
    LogCapture log;
    TestHueImpl empty("h1", "hue", "127.0.0.1", bridge.port, "", &log.logger());
    EXPECT_FALSE(empty.connect());
    EXPECT_EQ(empty.state(), Failed);
    EXPECT_TRUE(log.contains("Hue connect: empty token (need bridge username)"));
    auto device = empty.tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "Hue Bridge");
    ASSERT_EQ(device->getArray("children")->size(), 1u);
    EXPECT_EQ(device->getArray("children")->getObject(0)->getValue<std::string>("type"), "error");
    EXPECT_EQ(device->getArray("children")->getObject(0)->getValue<std::string>("name"),
              "(no API token configured — set in Edit)");
    // An action checks the token itself and does not rely on an earlier connect() having refused
    // it.
    EXPECT_EQ(replyOf(empty.action("/lights/1/on", "true")).error, "no API token configured");

    // A token that would change the request's path or query never reaches the bridge.
    for (const std::string& token : std::vector<std::string>{"../../config", "abc?x=1", "a b", "a/b", std::string(65, 'a'), "tok\r\nX: y"}) {
        // The token becomes part of the path "/api/<token>/lights". A slash, question mark or
        // space would change that path, and a line break could add a header line. The 65 letters
        // are one more than the longest token accepted in the last test.
        TestHueImpl node("h2", "hue", "127.0.0.1", bridge.port, token, &log.logger());
        EXPECT_FALSE(node.connect()) << token;
        EXPECT_EQ(node.state(), Failed);
        const auto reply = replyOf(node.action("/lights/1/on", "true"));
        EXPECT_FALSE(reply.ok);
        // rfind with position 0 tests whether the text starts with the given words.
        EXPECT_EQ(reply.error.rfind("the API token is not valid", 0), 0u) << reply.error;
        EXPECT_EQ(node.tree()->getObject(0)->getArray("children")->getObject(0)->getValue<std::string>("type"), "error");
    }
    // One line for each of the six malformed tokens, written by connect(). The actions and trees
    // of the same nodes add none, and the empty token has a text of its own.
    EXPECT_EQ(log.count("Hue connect: the API token is not valid"), 6u);
    TestHueImpl good("h3", "hue", "127.0.0.1", bridge.port, kToken, &log.logger());
    // All the nodes above used this bridge, so a request from any of them would be found ahead of
    // the marker.
    bridge.expectNoRequestSince(good);
}

TEST(HueImpl, ActionsSendExactBodiesAndAreOkOnlyWhenTheBridgeConfirms) {
    HueBridge bridge;
    LogCapture log;
    TestHueImpl node("h1", "hue", "127.0.0.1", bridge.port, kToken, &log.logger());
    struct Case {
        const char* path;
        std::string value;
        const char* light;
        const char* body;
        bool ok;
        const char* error;
    };
    // The last part of the path decides the body. For "on", the values 1, on and true switch on
    // and "On" switches off, while "bri" adds "on":true so that the light is lit at that level.
    // Other names become a key with the value put in as it is, and "state" or a bare light id
    // sends the value unchanged as the whole body. That is why "not json" reaches the bridge here.
    const Case cases[] = {
        {"/lights/1/on", "1", "1", R"({"on":true})", true, "<none>"},
        {"/lights/1/on", "On", "1", R"({"on":false})", true, "<none>"},
        {"lights/1/on", "on", "1", R"({"on":true})", true, "<none>"},
        {"///lights/1/on", "true", "1", R"({"on":true})", true, "<none>"},
        {"/lights/1/bri", "200", "1", R"({"on":true,"bri":200})", true, "<none>"},
        {"/lights/1/ct", "366", "1", R"({"ct":366})", true, "<none>"},
        {"/lights/1/xy", "[0.3,0.3]", "1", R"({"xy":[0.3,0.3]})", true, "<none>"},
        {"/lights/1/alert", "\"select\"", "1", R"({"alert":"select"})", true, "<none>"},
        {"/lights/1/state", R"({"on":true,"bri":200})", "1", R"({"on":true,"bri":200})", true, "<none>"},
        {"/lights/10", R"({"on":false})", "10", R"({"on":false})", true, "<none>"},
        {"/lights/10/", R"({"bri":3})", "10", R"({"bri":3})", true, "<none>"},
        // Refused by the bridge, although it answers HTTP 200.
        {"/lights/1/state", "not json", "1", "not json", false, "bridge error: body contains invalid json"},
        {"/lights/1/state", "", "1", "", false, "bridge error: body contains invalid json"},
        {"/lights/99/on", "true", "99", R"({"on":true})", false,
         "bridge error: resource, /lights/99/state, not available"},
        {"/lights/1/on/extra", "5", "1", R"({"on/extra":5})", false,
         "bridge error: parameter, on/extra, not available"},
        {"/lights/1/state", R"({"bri":1,"color":2})", "1", R"({"bri":1,"color":2})", false,
         "bridge error: parameter, color, not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.value);
        const auto reply = replyOf(node.action(c.path, c.value));
        auto request = bridge.next();
        EXPECT_EQ(request->getValue<std::string>("method"), "PUT");
        EXPECT_EQ(request->getValue<std::string>("path"), "/api/" + kToken + "/lights/" + c.light + "/state");
        EXPECT_EQ(request->getValue<std::string>("body"), c.body);
        const auto headers = request->getObject("headers");
        if (c.value.empty()) {
            // With no body there is nothing to describe, so both headers are left out.
            EXPECT_FALSE(headers->has("Content-Length")) << "an empty body is not sent at all";
            EXPECT_FALSE(headers->has("Content-Type"));
        } else {
            EXPECT_EQ(headers->getValue<std::string>("Content-Type"), "application/json");
        }
        EXPECT_EQ(reply.ok, c.ok);
        // The status is 200 in the refused cases too, so `ok` has to come from the body of the
        // answer.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.response.front(), '[');
    }
    // Two cases lead to the same write: "bri" with 200, which is expanded to this body, and
    // "state" with the body spelled out.
    EXPECT_EQ(log.count("Hue → 127.0.0.1 /lights/1/state {\"on\":true,\"bri\":200}"), 2u);
    // The eleven cases with ok set; the five refused ones write no such line.
    EXPECT_EQ(log.count("Hue → "), 11u) << "one line per confirmed write";
    // The last case sent a brightness of 1 together with an unknown key. The bridge stored the
    // brightness and refused the key, so a reply that is not ok does not mean that nothing
    // changed.
    EXPECT_EQ(childNamed(childNamed(childNamed(node.tree()->getObject(0), "lights"), "1: Studio A"), "bri")
                  ->getValue<int>("value"), 1) << "the bridge took the confirmed part of the last write";
    // Takes the two records of the tree() call above, one for the configuration and one for the
    // lights.
    bridge.next();
    bridge.next();
}

TEST(HueImpl, RefusedValuesAndPathsMakeNoRequest) {
    HueBridge bridge;
    LogCapture log;
    TestHueImpl node("h1", "hue", "127.0.0.1", bridge.port, kToken, &log.logger());
    struct Case {
        const char* path;
        std::string value;
        const char* error;  // the start of the reply's "error"
    };
    // These values would be put into a body as they are, so each must be exactly one JSON value:
    // "1,2" for "bri" would otherwise give {"on":true,"bri":1,2}. Control characters are refused
    // with their code and position, counted from 0. The light id becomes part of the request path,
    // hence letters and numerals only.
    const Case cases[] = {
        {"/lights/3/bri", "abc", "refused: the value is not valid JSON ("},
        {"/lights/3/bri", "1,2", "refused: the value is not a single JSON value"},
        {"/lights/3/bri", "", "refused: the value is not a single JSON value"},
        {"/lights/3/bri", "1],[2", "refused: the value is not valid JSON ("},
        {"/lights/3/hue", "1\t2", "refused: control character 0x09 at position 1"},
        {"/lights/3/hue", std::string("5\x7f"), "refused: control character 0x7F at position 1"},
        {"/lights/a.b/on", "true", "refused: the light id is not alphanumeric"},
        {"/lights/..%2F/on", "true", "refused: the light id is not alphanumeric"},
        {"/lights//on", "true", "expected /lights/<id>/<on|bri|state>"},
        {"/groups/1/action", "true", "expected /lights/<id>/<on|bri|state>"},
        {"/lights", "true", "expected /lights/<id>/<on|bri|state>"},
        {"", "true", "expected /lights/<id>/<on|bri|state>"},
    };
    for (const Case& c : cases) {
        const auto reply = replyOf(node.action(c.path, c.value));
        EXPECT_FALSE(reply.ok) << c.path;
        EXPECT_EQ(reply.error.rfind(c.error, 0), 0u) << c.path << " = " << c.value << ": " << reply.error;
    }
    // Only the first eight cases, a bad value or a bad light id, are logged. The four paths of the
    // wrong shape just get the error in the reply.
    EXPECT_EQ(log.count("Hue action refused: ", Poco::Message::PRIO_WARNING), 8u);
    // The tab appears in the log as the text \x09, followed by the 2 of the value, so a control
    // character cannot upset the log line.
    EXPECT_TRUE(log.contains("Hue action refused: control character 0x09 at position 1 (lights/3/hue = 1\\x092)"));
    bridge.expectNoRequestSince(node);
}

TEST(HueImpl, TreeShowsTheBridgeAndItsLights) {
    HueBridge bridge;
    LogCapture log;
    TestHueImpl node("h1", "hue", "127.0.0.1", bridge.port, kToken, &log.logger());
    // No connect() comes first: the tree makes its own two requests, the configuration and then
    // the lights.
    auto device = node.tree()->getObject(0);
    EXPECT_EQ(bridge.next()->getValue<std::string>("path"), "/api/" + kToken + "/config");
    EXPECT_EQ(bridge.next()->getValue<std::string>("path"), "/api/" + kToken + "/lights");
    EXPECT_EQ(node.state(), Disconnected) << "the tree leaves the state alone";
    auto children = device->getArray("children");
    // Five configuration leaves, then the lights folder at index 5 and the function entry at index
    // 6.
    ASSERT_EQ(children->size(), 7u);
    const std::vector<std::pair<std::string, std::string>> config{{"name", "Studio Bridge"},
                                                                  {"modelid", "BSB002"},
                                                                  {"apiversion", "1.16.0"},
                                                                  {"swversion", "1935144040"},
                                                                  {"bridgeid", "001788FFFE000000"}};
    for (std::size_t i = 0; i < config.size(); ++i) {
        auto leaf = children->getObject(static_cast<unsigned>(i));
        EXPECT_EQ(leaf->getValue<std::string>("name"), config[i].first);
        EXPECT_EQ(leaf->getValue<std::string>("value"), config[i].second);
        EXPECT_EQ(leaf->getValue<std::string>("type"), "string");
        EXPECT_TRUE(leaf->getValue<bool>("readonly"));
    }
    auto lights = children->getObject(5)->getArray("children");
    ASSERT_EQ(lights->size(), 4u);
    // The ids are ordered as text and not as numbers, so 10 and 11 come before 2.
    const std::vector<std::string> names{"1: Studio A", "10: Desk", "11: Spare", "2: On Air"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(lights->getObject(static_cast<unsigned>(i))->getValue<std::string>("name"), names[i]);
    auto studio = lights->getObject(0);
    EXPECT_EQ(studio->getValue<std::string>("path"), "/lights/1");
    EXPECT_TRUE(childNamed(studio, "on")->getValue<bool>("value"));
    EXPECT_EQ(childNamed(studio, "on")->getValue<std::string>("path"), "/lights/1/on");
    EXPECT_EQ(childNamed(studio, "bri")->getValue<int>("value"), 254);
    EXPECT_EQ(childNamed(studio, "bri")->getValue<std::string>("type"), "integer");
    auto spare = lights->getObject(2);
    // Missing state falls back to off and brightness 0, so that both leaves exist for every light
    // and keep their types.
    EXPECT_FALSE(childNamed(spare, "on")->getValue<bool>("value")) << "a light without state";
    EXPECT_EQ(childNamed(spare, "bri")->getValue<int>("value"), 0);
    auto function = children->getObject(6);
    EXPECT_EQ(function->getValue<std::string>("type"), "function");
    const std::string description = function->getValue<std::string>("description");
    EXPECT_EQ(description, R"(tvq.node.send(node, '/lights/<id>/state', '{"on":true,"bri":200}'))");
    EXPECT_EQ(description.size(), 66u);
}

TEST(HueImpl, BridgeFailuresAreReportedNotTrusted) {
    HueBridge bridge;
    LogCapture log;
    TestHueImpl node("h1", "hue", "127.0.0.1", bridge.port, kToken, &log.logger());

    // A forced answer holds for all requests until the next command, so connect(), action() and
    // both requests of tree() meet the same failure.
    bridge.command("force 404 nope");
    EXPECT_FALSE(node.connect());
    EXPECT_TRUE(log.contains("Hue connect failed (HTTP 404): nope"));
    auto reply = node.action("/lights/1/on", "true");
    EXPECT_FALSE(reply->getValue<bool>("ok"));
    EXPECT_EQ(reply->getValue<int>("status"), 404);
    EXPECT_EQ(reply->getValue<std::string>("response"), "nope");
    // The bridge did answer, so status and response tell what happened and no "error" is added.
    // Transport failures below have status -1 and an error text instead.
    EXPECT_FALSE(reply->has("error"));
    auto children = node.tree()->getObject(0)->getArray("children");
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("name"), "Config error (HTTP 404): nope");
    EXPECT_EQ(children->getObject(1)->getArray("children")->size(), 0u) << "lights folder stays empty";

    // Status 200 with a body that is no object: no configuration leaves, and not connected.
    std::string zeros = "0";
    while (zeros.size() < 300) zeros += ",0";
    // The list grows by two characters a step from 1 to 301, 303 with the brackets. That is more
    // than the 256 characters a reply passes on, so the check below sees the cut.
    bridge.command("force 200 [" + zeros + "]");
    EXPECT_FALSE(node.connect());
    children = node.tree()->getObject(0)->getArray("children");
    // The lights folder comes first because neither a configuration leaf nor an error leaf was
    // added before it.
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("name"), "lights");
    reply = node.action("/lights/1/on", "true");
    EXPECT_FALSE(reply->getValue<bool>("ok"));
    EXPECT_EQ(reply->getValue<std::string>("response").size(), 256u);
    // Valid JSON and HTTP 200 are not enough: without a success entry from the bridge the write
    // counts as failed.
    EXPECT_EQ(reply->getValue<std::string>("error"), "the bridge did not confirm the change");

    // A flood is cut off, not read into memory.
    bridge.command("huge");
    EXPECT_FALSE(node.connect());
    // The limit is 4 * 1024 * 1024 bytes. Going over it is treated like a failed transfer, with
    // status -1 although the bridge was reachable.
    EXPECT_TRUE(log.contains("Hue connect failed (HTTP -1): reply larger than 4194304 bytes"));
    reply = node.action("/lights/1/on", "true");
    EXPECT_EQ(reply->getValue<int>("status"), -1);
    EXPECT_EQ(reply->getValue<std::string>("error"), "reply larger than 4194304 bytes");

    bridge.command("normal");
    // The same node connects again, so the failures before left nothing behind that blocks it.
    EXPECT_TRUE(node.connect());
}

TEST(HueImpl, DeadBridgeIsAFailureWithTheTransportText) {
    uint16_t port = 0;
    {
        // Port 0 lets the system choose a free port. The socket closes at the end of the block, so
        // nothing listens there afterwards and the connection is refused.
        Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
        port = probe.address().port();
    }
    LogCapture log;
    TestHueImpl node("h1", "hue", "127.0.0.1", port, kToken, &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("Hue connect failed (HTTP -1): "));
    auto reply = node.action("/lights/1/on", "true");
    EXPECT_FALSE(reply->getValue<bool>("ok"));
    EXPECT_EQ(reply->getValue<int>("status"), -1);
    // The wording comes from the network layer and can differ between systems, so only its
    // presence is checked.
    EXPECT_FALSE(reply->getValue<std::string>("error").empty());
    auto children = node.tree()->getObject(0)->getArray("children");
    EXPECT_EQ(children->getObject(0)->getValue<std::string>("name").rfind("Config error (HTTP -1): ", 0), 0u);
}

TEST(HueBridge, StateBodies) {
    std::string body, error;
    // The second argument asks for "on":true in front of the key. With false, as for "hue" below,
    // the body holds just the one key.
    ASSERT_TRUE(nodes::buildStateBody("bri", true, "200", body, error));
    EXPECT_EQ(body, R"({"on":true,"bri":200})");
    ASSERT_TRUE(nodes::buildStateBody("hue", false, "10000", body, error));
    EXPECT_EQ(body, R"({"hue":10000})");
    ASSERT_TRUE(nodes::buildStateBody("effect", false, R"("colorloop")", body, error));
    EXPECT_EQ(body, R"({"effect":"colorloop"})");
    ASSERT_TRUE(nodes::buildStateBody("x", false, "null", body, error));
    EXPECT_EQ(body, R"({"x":null})");
    // A line break is refused even though JSON would take it as white space around a value.
    EXPECT_FALSE(nodes::buildStateBody("bri", true, "\n", body, error));
    EXPECT_EQ(error, "control character 0x0A at position 0");

    for (const char* answer : {R"([{"success":{"/lights/1/state/on":true}}])"}) EXPECT_TRUE(nodes::bridgeConfirmed(answer, error));
    for (const char* answer : {"[]", "{}", "", "ok", R"([{"success":{}},{"error":{"description":"x"}}])"})
        EXPECT_FALSE(nodes::bridgeConfirmed(answer, error)) << answer;
    // The error is the one of the last answer in the list, which has a success entry and an error
    // entry. A single error is enough to deny the confirmation, and its description is passed on.
    EXPECT_EQ(error, "bridge error: x");
    // 64 characters is the upper limit; the malformed tokens above include one of 65.
    EXPECT_TRUE(nodes::isValidHueToken(std::string(64, 'Z')));
    EXPECT_FALSE(nodes::isValidHueToken(""));
}
