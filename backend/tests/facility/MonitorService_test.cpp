/*
 * Runs MonitorService with real sessions in the private network and watches them from outside: the
 * messages sent to the browser, the session count, the multicast groups joined and the threads
 * alive. Sessions are addressed by a browser key, and a second start under the same key replaces
 * the first. Starting finishes in the background, so its effects are polled with eventually().
 * What a stop must have done by the time it returns is checked at once.
 */
#include "facility/MonitorService.h"
#include "facility/MonitorSession.h"
#include "facility/MonitorInbox.h"
#include "facility/MonitorNetwork.h"
#include "support/Eventually.h"

#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <mutex>
#include <string>
#include <vector>

namespace tvq {
namespace {

// Has to be initialised before the fixture's SetUp() reads ready, which namespace scope ensures.
const bool kNetwork = test::PrivateNetworkEnvironment::install();

using Inbox = test::MonitorInbox;

// The port is a parameter because the refusal cases vary it; everything else keeps its default.
MonitorStartParams stream(const std::string& group, uint16_t port = 5004)
{
    MonitorStartParams p;
    p.multicastIp = group;
    p.port = port;
    return p;
}

std::size_t threadCount()
{
    std::size_t n = 0;
    // Linux lists one directory per thread here. Names starting with a dot are the . and ..
    // entries and are not counted. If the directory cannot be opened, the result is 0.
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

// Skipping in SetUp() keeps the test body from running at all, so none of these tests starts a
// session on a network that was not set up.
class MonitorServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network: " << test::PrivateNetworkEnvironment::problem;
    }
    Poco::Logger& logger = Poco::Logger::get("monitor-test");
};

TEST_F(MonitorServiceTest, StartErrorsCreateNothingAndKeepTheRunningSession)
{
    Inbox first; // outlives the service, whose session may still report while it stops
    MonitorService service(logger);
    // The failing starts below use the same key 7. The parameters therefore have to be checked
    // before the running session is replaced, or a bad request would end a good one.
    ASSERT_TRUE(service.startSession(7, stream("239.255.77.1"), first.send()));

    // Replies are compared as whole texts, so the order of the JSON fields matters here as well as
    // the wording.
    const char* const missing = R"({"type":"tolvareen.monitor.error","message":"missing multicast/port"})";
    const char* const rate = R"({"type":"tolvareen.monitor.error","message":"only 48 kHz sources supported"})";
    const char* const notGroup =
        R"({"type":"tolvareen.monitor.error","message":"multicast group and port 1024 or above required"})";
    MonitorStartParams at44k = stream("239.255.77.2");
    at44k.sampleRate = 44100;
    // Both ends of the port rule are covered: 0 counts as missing, while 514 and 1023 are present
    // but below 1024. A host name and an IPv6 group are refused like a unicast address.
    const struct {
        const char* name;
        MonitorStartParams params;
        const char* reply;
    } cases[] = {
        {"no group", stream("", 5004), missing},
        {"port 0", stream("239.255.77.2", 0), missing},
        {"44.1 kHz", at44k, rate},
        {"unicast address", stream("10.77.0.1"), notGroup},
        {"not an address", stream("monitor.local"), notGroup},
        {"IPv6 group", stream("ff02::1"), notGroup},
        {"system port", stream("239.255.77.2", 514), notGroup},
        {"port 1023", stream("239.255.77.2", 1023), notGroup},
    };
    for (const auto& c : cases) {
        Inbox inbox;
        EXPECT_FALSE(service.startSession(7, c.params, inbox.send())) << c.name;
        // The inbox is new for each case, so a size of 1 means that the refusal was the only
        // message. ASSERT protects the [0] below.
        ASSERT_EQ(inbox.all().size(), 1u) << c.name;
        EXPECT_EQ(inbox.all()[0], c.reply) << c.name;
    }
    EXPECT_EQ(service.sessionCount(), 1u);
    // The session from before the loop must still be in its group, not merely be counted.
    EXPECT_TRUE(test::eventually([] { return test::groupJoined("239.255.77.1"); }));
}

TEST_F(MonitorServiceTest, OfferDescribesOneSendOnlyOpusTrack)
{
    Inbox inbox; // outlives the service, whose sessions may still report while they stop
    MonitorService service(logger);
    ASSERT_TRUE(service.startSession(1, stream("239.255.77.3"), inbox.send()));
    ASSERT_TRUE(test::eventually([&] { return !inbox.ofType("tolvareen.monitor.offer").empty(); }));
    const auto offer = inbox.ofType("tolvareen.monitor.offer")[0];
    EXPECT_EQ(offer->getValue<std::string>("sdpType"), "offer");
    const std::string sdp = offer->getValue<std::string>("sdp");
    const char* const expected[] = {
        "m=audio ",
        "a=mid:audio",
        "a=sendonly",
        "a=rtpmap:111 OPUS/48000/2",
        "minptime=10",
        "maxaveragebitrate=96000",
        "stereo=1",
        "sprop-stereo=1",
        "useinbandfec=1",
        "a=ssrc:1043823025 cname:monitor-audio", // 0x3E3779B1 for key 1
    };
    for (const char* line : expected)
        EXPECT_NE(sdp.find(line), std::string::npos) << line << "\n" << sdp;
    // The first and the last match being the same position means there is just one. That there is
    // at least one follows from the "m=audio " entry checked above.
    EXPECT_EQ(sdp.find("m=audio"), sdp.rfind("m=audio")) << "one audio section only";
    // The SSRC depends on the key alone, so the decimal number expected in the SDP is this same
    // value.
    EXPECT_EQ(MonitorSession::ssrcFor(1), 0x3E3779B1u);

    // Candidates follow the offer, each for the one m-line.
    ASSERT_TRUE(test::eventually([&] { return !inbox.ofType("tolvareen.monitor.ice").empty(); }));
    const auto ice = inbox.ofType("tolvareen.monitor.ice")[0];
    // rfind() with position 0 only looks at the start of the text, so this asks whether the
    // candidate begins with that prefix.
    EXPECT_EQ(ice->getValue<std::string>("candidate").rfind("candidate:", 0), 0u);
    EXPECT_EQ(ice->getValue<std::string>("mid"), "audio");
    const auto all = inbox.all();
    EXPECT_NE(all.front().find("tolvareen.monitor.offer"), std::string::npos) << "the offer comes first";
}

TEST_F(MonitorServiceTest, ASecondStartReplacesTheFirstSession)
{
    Inbox inbox; // outlives the service, whose sessions may still report while they stop
    MonitorService service(logger);
    ASSERT_TRUE(service.startSession(3, stream("239.255.77.4"), inbox.send()));
    // Without this wait, the check further down that the group was left could pass simply because
    // it had not been joined yet.
    ASSERT_TRUE(test::eventually([] { return test::groupJoined("239.255.77.4"); }));
    ASSERT_TRUE(service.startSession(3, stream("239.255.77.5"), inbox.send()));
    // Deliberately not polled: the old session has to be out of its group by the time the second
    // startSession() returns. Joining the new group may take a moment, so that is polled.
    EXPECT_FALSE(test::groupJoined("239.255.77.4")) << "the first session was stopped before the second started";
    EXPECT_TRUE(test::eventually([] { return test::groupJoined("239.255.77.5"); }));
    EXPECT_EQ(service.sessionCount(), 1u);
}

TEST_F(MonitorServiceTest, StopAllEndsEverySessionAndLeavesTheGroups)
{
    Inbox inbox; // outlives the service, whose sessions may still report while they stop
    MonitorService service(logger);
    const char* const groups[] = {"239.255.77.6", "239.255.77.7", "239.255.77.8"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(service.startSession(uint64_t(10 + i), stream(groups[i]), inbox.send()));
    // All three groups must be joined first; otherwise finding them left after stopAll() would
    // prove nothing.
    for (const char* g : groups)
        ASSERT_TRUE(test::eventually([&] { return test::groupJoined(g); })) << g;
    service.stopAll();
    EXPECT_EQ(service.sessionCount(), 0u);
    // Checked without waiting, so stopAll() has to return only after the sessions have left their
    // groups.
    for (const char* g : groups)
        EXPECT_FALSE(test::groupJoined(g)) << g;
}

// Key 99 was never started. Late messages from a browser whose session is already gone look the
// same to the service and must neither fail nor create a session.
TEST_F(MonitorServiceTest, MessagesForAnUnknownBrowserDoNothing)
{
    MonitorService service(logger);
    service.setAnswer(99, "v=0\r\n");
    service.addCandidate(99, "candidate:1 1 UDP 1 10.77.0.1 9 typ host", "audio");
    service.stopSession(99);
    EXPECT_EQ(service.sessionCount(), 0u);
}

TEST_F(MonitorServiceTest, StoppedSessionsLeaveNoThreadsBehind)
{
    Inbox inbox; // outlives the service, whose sessions may still report while they stop
    MonitorService service(logger);
    auto cycle = [&](uint64_t key) {
        ASSERT_TRUE(service.startSession(key, stream("239.255.77.9"), inbox.send()));
        ASSERT_TRUE(test::eventually([&] { return inbox.ofType("tolvareen.monitor.ice").size() > 0; }));
        service.stopSession(key);
    };
    cycle(20); // the library's own threads start once per process
    // The baseline is taken after one full cycle, so threads the library keeps for the whole
    // process are already in it. Four more cycles follow, and a single thread left by one of them
    // would push the count above it.
    const std::size_t settled = threadCount();
    for (uint64_t key = 21; key < 25; ++key)
        cycle(key);
    // Polled because a thread may still be on its way out when stopSession() returns.
    EXPECT_TRUE(test::eventually([&] { return threadCount() <= settled; }))
        << threadCount() << " threads, " << settled << " before";
    EXPECT_FALSE(test::groupJoined("239.255.77.9"));
}

} // namespace
} // namespace tvq

namespace tvq {
namespace {

// The browser's side in miniature: the offer turned into an answer whose only candidate
// points at a port where nothing listens, so ICE fails.
std::string deadEndAnswer(std::string sdp)
{
    // Changes the first match only and leaves the text alone when there is none.
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = sdp.find(from);
        if (at != std::string::npos)
            sdp.replace(at, from.size(), to);
    };
    // An answer mirrors the offer: the side that sends is met by one that only receives, and
    // actpass leaves the choice of role to the answerer, which takes active.
    replace("a=sendonly", "a=recvonly");
    replace("a=setup:actpass", "a=setup:active");
    const auto ufrag = sdp.find("a=ice-ufrag:");
    const auto pwd = sdp.find("a=ice-pwd:");
    sdp.replace(ufrag, sdp.find("\r\n", ufrag) - ufrag, "a=ice-ufrag:deadend");
    sdp.replace(sdp.find("a=ice-pwd:"), sdp.find("\r\n", pwd) - pwd, "a=ice-pwd:deadenddeadenddeadend12");
    return sdp;
}

// Nothing here calls stopSession(): the service has to notice the failed connection and remove the
// session by itself, including its group membership.
TEST_F(MonitorServiceTest, AFailedPeerConnectionEndsItsSession)
{
    Inbox inbox; // outlives the service, whose sessions may still report while they stop
    MonitorService service(logger);
    ASSERT_TRUE(service.startSession(30, stream("239.255.77.10"), inbox.send()));
    ASSERT_TRUE(test::eventually([&] { return !inbox.ofType("tolvareen.monitor.offer").empty(); }));
    const std::string offer = inbox.ofType("tolvareen.monitor.offer")[0]->getValue<std::string>("sdp");
    // The answer goes first because a remote candidate belongs to a remote description that must
    // already be set.
    service.setAnswer(30, deadEndAnswer(offer));
    service.addCandidate(30, "candidate:1 1 UDP 2130706431 10.77.0.1 9 typ host", "audio");

    // This wait has its own limit because ICE reports failure only after its connectivity checks
    // have run out.
    ASSERT_TRUE(test::eventually([&] { return !inbox.ofType("tolvareen.monitor.state").empty(); }, 60));
    EXPECT_EQ(inbox.ofType("tolvareen.monitor.state")[0]->getValue<std::string>("state"), "failed");
    EXPECT_TRUE(test::eventually([&] { return service.sessionCount() == 0; }));
    EXPECT_TRUE(test::eventually([] { return !test::groupJoined("239.255.77.10"); }));
}

} // namespace
} // namespace tvq
