// The bounds of the audio monitor: in total, per client, and by the descriptors left.
#include "core/OpenDescriptors.h"
#include "facility/MonitorLimits.h"
#include "facility/MonitorInbox.h"
#include "facility/MonitorNetwork.h"
#include "facility/MonitorService.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {
namespace {

// Initialised at namespace scope so that install() has run before a test body looks at ready.
// Tests that need the network skip themselves when it is not ready.
const bool kNetwork = test::PrivateNetworkEnvironment::install();

// Calls refusal() directly with made-up counts, so each bound can be tried at its exact edge
// without starting a session. An empty string means the session may start.
TEST(MonitorLimits, RefusesPastEachBound)
{
    MonitorLimits limits;
    limits.maxSessions = 3;
    limits.maxSessionsPerClient = 2;
    limits.descriptorsPerSession = 10;
    limits.descriptorReserve = 100;
    const std::string total = "too many monitor sessions (at most 3)";
    const std::string perClient = "too many monitor sessions for this client (at most 2)";
    const std::string descriptors = "too few free file descriptors for a monitor session";
    // The order of the checks shows in the row {3, 2}: both session bounds are reached there, and
    // the total is the one reported.
    const struct {
        std::size_t running, forClient, open, limit;
        std::string refusal;
    } cases[] = {
        {0, 0, 50, 1024, ""},
        {2, 1, 50, 1024, ""},
        {3, 0, 50, 1024, total},
        {3, 2, 50, 1024, total},
        {2, 2, 50, 1024, perClient},
        {0, 0, 914, 1024, ""},          // 914 + 10 + 100 = 1024: just fits
        {0, 0, 915, 1024, descriptors}, // one more and the reserve would be touched
        {0, 0, 50, 100, descriptors},
        {0, 0, SIZE_MAX - 5, SIZE_MAX, descriptors}, // no wrap-around
        {0, 0, 50, SIZE_MAX, ""},                    // no limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(limits.refusal(c.running, c.forClient, c.open, c.limit), c.refusal)
            << c.running << " " << c.forClient << " " << c.open << " " << c.limit;
}

// Uses this process's real descriptor count against a limit of 1024. It therefore also depends on
// the test program itself holding few enough descriptors open.
TEST(MonitorLimits, DefaultsLeaveRoomUnderTheUsualDescriptorLimit)
{
    const MonitorLimits limits;
    EXPECT_EQ(limits.maxSessions, 32u);
    EXPECT_EQ(limits.maxSessionsPerClient, 4u);
    EXPECT_EQ(limits.refusal(0, 0, openDescriptorCount(), 1024), "");
    EXPECT_GT(openDescriptorCount(), 0u);
    EXPECT_GT(descriptorLimit(), openDescriptorCount());
}

using Inbox = test::MonitorInbox;

// Parameters that pass the start checks; the fields not set here keep their defaults.
MonitorStartParams stream(const std::string& group)
{
    MonitorStartParams p;
    p.multicastIp = group;
    p.port = 5004;
    return p;
}

TEST(MonitorServiceLimits, StartsPastABoundAreRefusedAndReplacingOnesAreNot)
{
    if (!test::PrivateNetworkEnvironment::ready)
        GTEST_SKIP() << "no private network: " << test::PrivateNetworkEnvironment::problem;
    Inbox inbox; // outlives the service, whose sessions may still report while they stop
    MonitorService service(Poco::Logger::get("monitor-test"));
    MonitorLimits limits;
    limits.maxSessions = 3;
    limits.maxSessionsPerClient = 2;
    service.setLimits(limits);

    const auto refusal = [](const char* text) {
        return std::string(R"({"type":"tolvareen.monitor.error","message":")") + text + "\"}";
    };
    // The steps build on each other and must stay in this order. Keys 1 and 2 fill the client's
    // two places, so key 3 is refused. Restarting key 2 leaves the total at 2, anna's session
    // makes it 3, and bert's would be the fourth.
    const struct {
        uint64_t key;
        const char* client;
        bool started;
        const char* refusedWith;
    } steps[] = {
        {1, "address 10.77.0.2", true, nullptr},
        {2, "address 10.77.0.2", true, nullptr},
        {3, "address 10.77.0.2", false, "too many monitor sessions for this client (at most 2)"},
        {2, "address 10.77.0.2", true, nullptr}, // a new start of a running session replaces it
        {4, "user anna", true, nullptr},
        {5, "user bert", false, "too many monitor sessions (at most 3)"},
    };
    for (const auto& step : steps) {
        // All steps share one inbox that only grows, so searching from this position finds a
        // refusal sent by this step and not one left from an earlier step.
        const std::size_t before = inbox.all().size();
        EXPECT_EQ(service.startSession(step.key, stream("239.255.78.1"), inbox.send(), step.client), step.started)
            << "key " << step.key;
        const auto texts = inbox.all();
        if (step.refusedWith) // offers of running sessions may come in between
            EXPECT_NE(std::find(texts.begin() + long(before), texts.end(), refusal(step.refusedWith)), texts.end())
                << "key " << step.key;
    }
    EXPECT_EQ(service.sessionCount(), 3u);
    // Ending key 1 gives its place back, so key 5, refused above, can now start and the total
    // returns to 3.
    service.stopSession(1);
    EXPECT_TRUE(service.startSession(5, stream("239.255.78.1"), inbox.send(), "user bert"));
    EXPECT_EQ(service.sessionCount(), 3u);
}

// Measures what real sessions cost in descriptors and compares that with the constant the limits
// are built on. If a library change makes a session dearer, this is the test that shows it.
TEST(MonitorServiceLimits, ASessionStaysWithinItsDescriptorEstimate)
{
    if (!test::PrivateNetworkEnvironment::ready)
        GTEST_SKIP() << "no private network: " << test::PrivateNetworkEnvironment::problem;
    Inbox inbox;
    MonitorService service(Poco::Logger::get("monitor-test"));
    // The first session also sets up the library's own process-wide descriptors.
    ASSERT_TRUE(service.startSession(1, stream("239.255.78.2"), inbox.send()));
    // Counts the offers of all sessions together, since they share the inbox; each matching text
    // adds 1.
    const auto offers = [&inbox] {
        std::size_t n = 0;
        for (const auto& text : inbox.all())
            n += text.find("\"tolvareen.monitor.offer\"") != std::string::npos;
        return n;
    };
    ASSERT_TRUE(test::eventually([&] { return offers() == 1; }, 30));
    // Taken only once the first offer is out, so the one-time descriptors are part of the baseline
    // and are not charged to the three sessions that follow.
    const std::size_t before = openDescriptorCount();
    constexpr int kSessions = 3;
    // Each session gets a client name of its own, so the per-client bound does not get in the way.
    for (int i = 0; i < kSessions; ++i)
        ASSERT_TRUE(service.startSession(10 + i, stream("239.255.78.2"), inbox.send(), "user " + std::to_string(i)));
    ASSERT_TRUE(test::eventually([&] { return offers() == 1 + kSessions; }, 30));
    const std::size_t after = openDescriptorCount();
    // The comparison keeps the unsigned subtraction from wrapping if the count fell meanwhile. The
    // division rounds down: 32 more descriptors over 3 sessions count as 10 each.
    const std::size_t perSession = (after > before ? after - before : 0) / kSessions;
    RecordProperty("descriptorsPerSession", int(perSession));
    std::cout << "descriptors per monitor session: " << perSession << "\n";
    EXPECT_LE(perSession, MonitorLimits::kDescriptorsPerSession);
    service.stopAll();
    // The baseline still includes the first session, which stopAll() ends too, so the count may
    // settle below it; hence <= and not ==.
    EXPECT_TRUE(test::eventually([&] { return openDescriptorCount() <= before; }, 30)) << "all given back";
}

} // namespace
} // namespace tvq
