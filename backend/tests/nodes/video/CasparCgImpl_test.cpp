/*
 * Checks a CasparCG node against a fake AMCP server run as a separate process. A test sets the
 * fake's replies, calls connect(), tree() or action(), and compares the outcome with the log and
 * with the connections and commands the fake saw. A reply is judged by its status line, its length
 * and its timing, so the tests spell out exact bytes and sizes. Settings must reach the fake
 * before the node acts, which set() ensures by waiting for a confirmation. tree() and action()
 * leave the state as connect() set it.
 */
#include "nodes/video/CasparCgImpl.h"
#include "support/ClosedPort.h"
#include "support/CompactJson.h"
#include "support/DeviceLeaf.h"
#include "support/HexText.h"
#include "support/LogCapture.h"
#include "support/PeerLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <memory>
#include <string>

using namespace tvq;
using tvq::nodes::CasparCgImpl;
using tvq::test::childNamed;
using tvq::test::closedTcpPort;
using tvq::test::compactJson;
using tvq::test::hexText;
using tvq::test::LogCapture;
using tvq::test::PeerLines;

namespace {

// The fake AMCP server and a node pointed at it.
struct Server {
    std::unique_ptr<PeerLines> peer;
    uint16_t port = 0;

    explicit Server(uint16_t wanted = 0) { start(wanted); }
    // The fake prints its port first. Asking for 0 leaves the choice open, while a number asks for
    // that port, so port has to be taken from the fake's answer and not from wanted.
    void start(uint16_t wanted) {
        peer = std::make_unique<PeerLines>("casparcg_peer.py", std::vector<std::string>{std::to_string(wanted)});
        port = static_cast<uint16_t>(std::stoi(peer->first()));
    }
    void kill() { peer.reset(); }
    // Sends a setting and waits until the peer took it.
    void set(const std::string& command) { ASSERT_TRUE(peer->sendConfirmed(command)); }
    // The reply travels as hex, since its CR and LF would otherwise break the one-line command to
    // the fake. It holds for later commands with the same word until it is replaced.
    void answer(const std::string& word, const std::string& bytes) { set("answer " + word + " " + hexText(bytes)); }
    std::vector<std::string> commands() { return peer->linesStartingWith("cmd "); }
};

struct Fixture {
    Server server;
    LogCapture log;
    CasparCgImpl node{"c1", "playout", "127.0.0.1", server.port, "", &log.logger()};
};

} // namespace

TEST(CasparCgImpl, ProbeSendsInfoAndConnects) {
    Fixture f;
    EXPECT_TRUE(f.node.connect());
    EXPECT_EQ(f.node.state(), Connected);
    EXPECT_EQ(f.server.commands(), std::vector<std::string>{"cmd " + hexText("INFO\r\n")});
    EXPECT_EQ(f.log.count("CasparCG connected: 127.0.0.1:" + std::to_string(f.server.port), Poco::Message::PRIO_INFORMATION),
              1u);
    EXPECT_EQ(CasparCgImpl::typeInfo().defaultPort, 5250);
    EXPECT_EQ(f.node.type(), "casparcg");
    EXPECT_EQ(f.node.transport(), Tcp);
}

TEST(CasparCgImpl, AnErrorAnswerStillShowsAServer) {
    Fixture f;
    // 401 reports an error, yet the line has the shape of an AMCP status line, and that is what
    // the probe looks for.
    f.server.answer("INFO", "401 INFO ERROR\r\n");
    EXPECT_TRUE(f.node.connect());
    EXPECT_EQ(f.node.state(), Connected);
}

// Something that answers on the port but not as an AMCP server does is not one.
TEST(CasparCgImpl, AnAnswerThatIsNoStatusLineFailsWithAReason) {
    Fixture f;
    // Three near misses: eight digits with no space after the third, a banner with no code in
    // front, and a good status text without its closing CR LF. Control bytes appear in the warning
    // in escaped form, as \x0D\x0A.
    const std::pair<std::string, std::string> cases[] = {
        {"12345678\r\n", "CasparCG connect failed: the answer is not an AMCP status line (12345678\\x0D\\x0A)"},
        {"SSH-2.0-OpenSSH_9.2\r\n", "CasparCG connect failed: the answer is not an AMCP status line (SSH-2.0"},
        {"201 VERSION OK", "CasparCG connect failed: the answer is not an AMCP status line (201 VERSION OK"},
    };
    for (const auto& [answer, warning] : cases) {
        f.server.answer("INFO", answer);
        f.log.clear();
        EXPECT_FALSE(f.node.connect()) << answer;
        EXPECT_EQ(f.node.state(), Failed);
        EXPECT_EQ(f.log.count(warning, Poco::Message::PRIO_WARNING), 1u) << answer;
    }
    f.server.answer("INFO", "200 INFO OK\r\n\r\n");
    EXPECT_TRUE(f.node.connect());
}

TEST(CasparCgImpl, SilentListenerFailsWithAReason) {
    Fixture f;
    f.server.set("answer INFO -");
    EXPECT_FALSE(f.node.connect());
    EXPECT_EQ(f.node.state(), Failed);
    EXPECT_EQ(f.log.count("CasparCG connect failed: no answer to INFO within 2 s", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(f.log.count("CasparCG"), 1u);

    // The tree then holds an empty channel folder and no version; an action gets no answer.
    f.server.set("answer VERSION -");
    f.server.set("answer PLAY -");
    auto device = f.node.tree()->getObject(0);
    EXPECT_EQ(childNamed(device, "channels")->getArray("children")->size(), 0u);
    EXPECT_EQ(childNamed(device, "version"), nullptr);
    auto result = f.node.action("/PLAY", "1");
    EXPECT_FALSE(result->getValue<bool>("ok"));
    EXPECT_EQ(result->getValue<std::string>("response"), "");
}

TEST(CasparCgImpl, UnreachableServer) {
    LogCapture log;
    CasparCgImpl node("c1", "playout", "127.0.0.1", closedTcpPort(), "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_EQ(log.count("CasparCG connect failed: Connection refused", Poco::Message::PRIO_WARNING), 1u);

    auto device = node.tree()->getObject(0);
    // Without a connection the device holds this one error entry and nothing else, unlike with the
    // silent server above, where the channels folder is still there but empty.
    EXPECT_EQ(compactJson(device->getArray("children")), R"([{"name":"Connection error: Connection refused","type":"error"}])");
    auto result = node.action("/PLAY", "1");
    EXPECT_EQ(compactJson(result), R"({"error":"Connection refused","ok":false})");
    EXPECT_EQ(node.state(), Failed); // neither tree nor action touch the state
}

TEST(CasparCgImpl, TreeListsChannelsVersionAndCommands) {
    Fixture f;
    // The number before the first space names the channel and the rest is its value. The entry 3
    // has nothing behind it and still gives ch3, with an empty value.
    f.server.answer("INFO", "200 INFO OK\r\n1 720p5000 PLAYING\r\n2 1080i5000 PLAYING\r\n3\r\n\r\n");
    const std::string tree = compactJson(f.node.tree());
    std::string functions;
    // The delimiter x is needed because the text itself contains a bracket followed by a quote,
    // which would end a plain raw string.
    for (const std::string name : {"PLAY", "STOP", "CLEAR", "LOAD", "PAUSE"})
        functions += R"(,{"description":"AMCP )" + name + " \xE2\x80\x94 full command via tvq.node.send(node, '/" + name +
                     R"x(', '<argstring>')","name":")x" + name + R"(","path":"/)" + name + R"(","type":"function"})";
    EXPECT_EQ(tree, R"([{"children":[{"children":[)"
                    R"({"name":"ch1","readonly":true,"type":"string","value":"720p5000 PLAYING"},)"
                    R"({"name":"ch2","readonly":true,"type":"string","value":"1080i5000 PLAYING"},)"
                    R"({"name":"ch3","readonly":true,"type":"string","value":""}],)"
                    R"("name":"channels","type":"folder"},)"
                    R"({"name":"version","readonly":true,"type":"string","value":"2.3.3 LTS"})" +
                        functions + R"(],"name":"CasparCG","type":"device"}])");
    // Both commands went over one connection.
    EXPECT_EQ(f.server.peer->linesStartingWith("conn").size(), 1u);
    EXPECT_EQ(f.server.commands(), (std::vector<std::string>{"cmd " + hexText("INFO\r\n"), "cmd " + hexText("VERSION\r\n")}));
    // tree() opens a connection of its own, and a node that was never connected stays
    // Disconnected.
    EXPECT_EQ(f.node.state(), Disconnected);
}

TEST(CasparCgImpl, AnErrorLineShowsAsTheVersion) {
    Fixture f;
    f.server.answer("VERSION", "400 ERROR\r\n");
    auto device = f.node.tree()->getObject(0);
    EXPECT_EQ(childNamed(device, "version")->getValue<std::string>("value"), "400 ERROR");
}

TEST(CasparCgImpl, ActionsSendOneCommandLine) {
    Fixture f;
    struct Case {
        std::string path, value, wire;
    };
    // Leading slashes are dropped, however many, and a path with nothing else makes the value the
    // whole command. An empty value adds no trailing space: /STOP gives STOP. In the last case b
    // and e are written as \x62\x65, since \x9C directly followed by those letters would be read
    // as one longer hex escape.
    const Case cases[] = {
        {"/PLAY", "1-10 AMB", "PLAY 1-10 AMB\r\n"},
        {"PLAY", "1-10 AMB", "PLAY 1-10 AMB\r\n"},
        {"///PLAY", "1-10 AMB", "PLAY 1-10 AMB\r\n"},
        {"/STOP", "", "STOP\r\n"},
        {"/", "CLEAR 1", "CLEAR 1\r\n"},
        {"", "CLEAR 1", "CLEAR 1\r\n"},
        {"/PLAY", "1-10 \xC3\x9C\x62\x65rblendung", "PLAY 1-10 \xC3\x9C\x62\x65rblendung\r\n"},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        auto result = f.node.action(c.path, c.value);
        // Takes off the two bytes CR LF. The fake repeats the word up to the first space: PLAY
        // 1-10 AMB is answered with 202 PLAY OK. Without a space find() gives npos, and the whole
        // command is the word.
        const std::string command = c.wire.substr(0, c.wire.size() - 2);
        const std::string word = command.substr(0, command.find(' '));
        EXPECT_EQ(compactJson(result), R"({"command":")" + command + R"(","ok":true,"response":"202 )" + word + R"( OK\r\n"})")
            << c.path << "|" << c.value;
        ++sent;
        ASSERT_EQ(f.server.commands().size(), sent);
        EXPECT_EQ(f.server.commands().back(), "cmd " + hexText(c.wire)) << c.path << "|" << c.value;
    }
    EXPECT_EQ(f.server.peer->linesStartingWith("conn").size(), sent); // one connection per action
}

TEST(CasparCgImpl, ControlBytesAreRefusedBeforeAnythingIsSent) {
    Fixture f;
    struct Case {
        std::string path, value, error;
    };
    // Positions count from 0 in the joined command, after leading slashes are gone. In PLAY 1
    // followed by a tab, the word takes 0 to 3, the space 4, the digit 5 and the tab 6.
    const Case cases[] = {
        {"/PLAY", "1\t2", "refused: control character 0x09 at position 6"},
        {"/PLAY", "1\x7f", "refused: control character 0x7F at position 6"},
        {"/PLAY\n", "1", "refused: control character 0x0A at position 4"},
        // A command given whole as the value cannot carry a second command either.
        {"", "CLEAR 1\r\nKILL", "refused: control character 0x0D at position 7"},
        {"/", "CLEAR 1\n", "refused: control character 0x0A at position 7"},
    };
    for (const auto& c : cases) {
        auto result = f.node.action(c.path, c.value);
        EXPECT_EQ(compactJson(result), R"({"error":")" + c.error + R"(","ok":false})") << c.path << "|" << c.value;
    }
    EXPECT_EQ(f.log.count("CasparCG action refused: control character 0x09 at position 6 (PLAY 1\\x092)",
                          Poco::Message::PRIO_WARNING),
              1u);
    EXPECT_EQ(f.log.count("CasparCG action refused: control character 0x0D at position 7 (CLEAR 1\\x0D\\x0AKILL)"), 1u);
    EXPECT_TRUE(f.server.peer->linesStartingWith("conn").empty());
}

TEST(CasparCgImpl, ReplyJudgementAndLength) {
    Fixture f;
    f.server.answer("LOAD", "404 LOAD ERROR\r\n");
    auto failed = f.node.action("/LOAD", "1 clip");
    EXPECT_FALSE(failed->getValue<bool>("ok"));
    EXPECT_EQ(failed->getValue<std::string>("response"), "404 LOAD ERROR\r\n");

    // The status line has 12 bytes, the data 584 and the line ends 4, which is 88 more than the
    // response keeps.
    const std::string listing = "200 CLS OK\r\n" + std::string(584, 'a') + "\r\n\r\n"; // 600 bytes
    ASSERT_EQ(listing.size(), 600u);
    f.server.answer("CLS", listing);
    auto long_ = f.node.action("/CLS", "");
    EXPECT_TRUE(long_->getValue<bool>("ok"));
    EXPECT_EQ(long_->getValue<std::string>("response"), listing.substr(0, 512));

    // An ERROR past the first 512 bytes still fails the command.
    f.server.answer("CLS", "200 CLS OK\r\n" + std::string(580, 'a') + " ERROR\r\n\r\n");
    EXPECT_FALSE(f.node.action("/CLS", "")->getValue<bool>("ok"));

    // The cut keeps whole characters.
    f.server.answer("TLS", "200 TLS OK\r\n" + std::string(499, 'a') + "\xC3\xA4\xC3\xA4\r\n\r\n");
    EXPECT_EQ(f.node.action("/TLS", "")->getValue<std::string>("response"),
              "200 TLS OK\r\n" + std::string(499, 'a'));
}

// Replies are read up to a cap; a cut reply cannot be judged and says so.
TEST(CasparCgImpl, AnOverlongReplyIsCutAndFails) {
    Fixture f;
    f.server.set("delay 0");
    // A status line holding " ERROR" never ends the read early, so only the cap can end it: a plain
    // status line would end it at the first receive after 201 ms, which a loaded machine may reach
    // before the megabyte is through.
    const std::string huge = "201 CINF ERROR\r\n" + std::string(CasparCgImpl::kMaxReplyBytes, 'a') + "\r\n\r\n";
    f.server.answer("CINF", huge);
    auto result = f.node.action("/CINF", "AMB");
    EXPECT_FALSE(result->getValue<bool>("ok"));
    EXPECT_EQ(result->getValue<std::string>("error"), "reply larger than 1048576 bytes");
    EXPECT_EQ(result->getValue<std::string>("response"), huge.substr(0, 512));

    f.server.answer("INFO", huge);
    // The same reply fails the probe. With 16 bytes before the letters and 4 after them it is 20
    // bytes over the cap.
    EXPECT_FALSE(f.node.connect());
    EXPECT_TRUE(f.log.contains("CasparCG connect failed: reply larger than 1048576 bytes"));
    auto device = f.node.tree()->getObject(0);
    EXPECT_EQ(childNamed(device, "channels")->getArray("children")->size(), 0u);
    ASSERT_NE(childNamed(device, "INFO: reply larger than 1048576 bytes"), nullptr);
}

// A listing grows with the library: a large server's is read whole, past the cap of other replies.
TEST(CasparCgImpl, TheListingOfALargeLibraryAnswers) {
    Fixture f;
    f.server.set("delay 0");
    std::string listing = "200 CLS OK\r\n";
    // Grows until the listing is past twice the general cap, so a limit raised only slightly would
    // not pass. The counter just makes the clip names differ.
    for (int i = 0; listing.size() <= 2 * CasparCgImpl::kMaxReplyBytes; ++i)
        listing += "\"SHOWS/SEASON 4/CLIP " + std::to_string(i) + "\" MOVIE 6445960 20170413125811 268 1/25\r\n";
    listing += "\r\n";
    f.server.answer("CLS", listing);
    auto result = f.node.action("/CLS", "");
    EXPECT_TRUE(result->getValue<bool>("ok"));
    EXPECT_FALSE(result->has("error"));
    EXPECT_EQ(result->getValue<std::string>("response"), listing.substr(0, CasparCgImpl::kMaxResponse));
}

TEST(CasparCgImpl, TheTreeShowsAtMostItsChannelCap) {
    Fixture f;
    std::string listing = "200 INFO OK\r\n";
    for (std::size_t i = 1; i <= CasparCgImpl::kMaxChannels + 5; ++i) listing += std::to_string(i) + " 720p5000\r\n";
    f.server.answer("INFO", listing + "\r\n");
    auto device = f.node.tree()->getObject(0);
    EXPECT_EQ(childNamed(device, "channels")->getArray("children")->size(), CasparCgImpl::kMaxChannels);
    // The expected text holds 256 as a fixed number, so it has to change along with kMaxChannels.
    EXPECT_NE(childNamed(device, "channels: only the first 256 are shown"), nullptr);
}

// Data lines could still follow so soon after the status line, so a quick one-line reply is never
// taken as whole at once. Whether the read then waits for the time-out depends on when the line
// arrives, which a loaded machine decides; the rule itself is checked with explicit times in the
// protocol's tests.
TEST(CasparCgImpl, AQuickOneLineReplyIsNotTakenAsWholeAtOnce) {
    Fixture f;
    f.server.set("delay 0");
    // The clock starts before the command is sent, so the measured time may be longer than the
    // node's wait but not shorter.
    const auto start = std::chrono::steady_clock::now();
    auto result = f.node.action("/PLAY", "1");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(201));
    EXPECT_TRUE(result->getValue<bool>("ok"));
    EXPECT_EQ(result->getValue<std::string>("response"), "202 PLAY OK\r\n");
}

TEST(CasparCgImpl, KilledServerFailsAndARetryFindsItAgain) {
    Fixture f;
    ASSERT_TRUE(f.node.connect());
    // The node keeps the port it was built with, so the new fake has to come up on the same one.
    // The ASSERT after the restart ends the test if it did not.
    const uint16_t port = f.server.port;
    f.server.kill();
    EXPECT_FALSE(f.node.connect());
    EXPECT_EQ(f.node.state(), Failed);
    EXPECT_TRUE(f.log.contains("CasparCG connect failed: Connection refused"));

    f.server.start(port);
    ASSERT_EQ(f.server.port, port);
    EXPECT_TRUE(f.node.connect());
    EXPECT_EQ(f.node.state(), Connected);
    auto device = f.node.tree()->getObject(0);
    EXPECT_EQ(childNamed(device, "channels")->getArray("children")->size(), 2u);
}

TEST(CasparCgImpl, TakesNoWritesOrSubscriptions) {
    Fixture f;
    // The three calls return false without reaching for the server, as the empty list of
    // connections shows. Commands go through action() instead.
    EXPECT_FALSE(f.node.set("/PLAY", "1"));
    EXPECT_FALSE(f.node.subscribe("/PLAY", [](const std::string&, const std::string&) {}));
    EXPECT_FALSE(f.node.unsubscribe("/PLAY"));
    EXPECT_TRUE(f.server.peer->linesStartingWith("conn").empty());
    f.node.disconnect();
    EXPECT_TRUE(f.log.contains("Node casparcg (c1) disconnect stub"));
    EXPECT_EQ(f.node.state(), Disconnected);
}
