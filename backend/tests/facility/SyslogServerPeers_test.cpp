// The syslog server against util-linux logger, inside a network namespace of the test's own
// (the receiver listens on every interface of its host).

#include "facility/SyslogServer.h"

#include "FacilityNetwork.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/Net/DatagramSocket.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

namespace tvq {
namespace {

// Initialised at namespace scope so that install() is called while the program starts, ahead of
// the tests that ask for the network.
const bool networkInstalled = test::FacilityNetworkEnvironment::install();

// The tests here share this port, so a server has to release it before the next test starts its
// own. The log text checked in the busy-port test spells the number out and must change with it.
constexpr int kPort = 15514;

// The command goes through a shell: options are split into words, while text stands in single
// quotes and so must not contain one. True means that logger exited with 0. Over UDP that says
// nothing about arrival, so callers wait for the listener's count as well.
bool logger(const std::string& options, const std::string& text) {
    const std::string command =
        "logger -n 127.0.0.1 -P " + std::to_string(kPort) + " -d " + options + " '" + text + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A missing key gives "(none)", so the comparison fails with a readable value instead of an
// exception from getValue.
std::string field(const Poco::JSON::Object::Ptr& entry, const std::string& key) {
    return entry->has(key) ? entry->getValue<std::string>(key) : std::string("(none)");
}

TEST(SyslogServerPeers, LoggerMessagesInBothFormats) {
    TVQ_NEEDS_FACILITY_NETWORK();
    test::LogCapture log;
    SyslogServer server(kPort, 100, log.logger());
    server.start();
    ASSERT_TRUE(server.isRunning());
    // The listener counts while the test thread polls the value in eventually(), hence the atomic.
    std::atomic<int> got{0};
    server.addListener([&](const SyslogServer::Entry&) { ++got; });
    // The zeroed array and the size less one keep the name terminated even if gethostname has to
    // cut it.
    char host[256] = {};
    gethostname(host, sizeof host - 1);

    // alert has no name of its own in the entries: both alert and emerg are expected as "emerg".
    struct Case {
        const char* options;
        const char* text;
        const char* severity;
        const char* message; // the old format keeps its tag in the text
    } cases[] = {
        {"--rfc5424 -p local0.alert -t mixer", "fader alarm", "emerg", "fader alarm"},
        {"--rfc5424 -p local1.emerg -t mixer", "power lost", "emerg", "power lost"},
        {"--rfc3164 -p user.warning -t desk", "old format", "warning", "desk: old format"},
        {"--rfc5424 -p daemon.debug -t codec", "frame", "debug", "frame"},
        {"--rfc3164 -p user.info -t desk", "plain", "info", "desk: plain"},
    };
    int expected = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(logger(c.options, c.text)) << c.options;
        ++expected;
        // Entry 0 is the newest one, so the message must have arrived before the list is read;
        // otherwise the checks would see the previous case.
        ASSERT_TRUE(test::eventually([&] { return got.load() >= expected; })) << c.options;
        auto entry = server.entriesJson()->getObject(0);
        EXPECT_EQ(field(entry, "message"), c.message);
        EXPECT_EQ(field(entry, "severity"), c.severity) << c.options;
        // The source is the address the datagram came from, whatever name the sender claims.
        EXPECT_EQ(field(entry, "source"), "127.0.0.1") << c.options;
        // The name it claims is kept beside it, in either format (logger sends the old format's
        // name without its domain).
        const std::string claimed(host);
        // The short name ends at the first dot, so "desk.lan" becomes "desk". Without a dot find()
        // gives npos and substr keeps the whole name.
        const bool old = std::string(c.options).find("rfc3164") != std::string::npos;
        EXPECT_EQ(field(entry, "host"), old ? claimed.substr(0, claimed.find('.')) : claimed) << c.options;
    }
    // Five messages were stored newest first, so index 4 is the first one sent.
    auto first = server.entriesJson()->getObject(4);
    EXPECT_EQ(field(first, "app"), "mixer");
    EXPECT_EQ(field(first, "host"), host);
}

TEST(SyslogServerPeers, ClaimedHostNameStaysBesideTheRealAddress) {
    TVQ_NEEDS_FACILITY_NETWORK();
    test::LogCapture log;
    SyslogServer server(kPort, 100, log.logger());
    server.start();
    ASSERT_TRUE(server.isRunning());
    Poco::Net::DatagramSocket sender(Poco::Net::SocketAddress("127.0.0.7", 0), false);
    // Priority 9 is facility 1 times 8 plus severity 1, which is alert and is therefore listed as
    // "emerg".
    const std::string line = "<9>1 2026-01-01T12:00:00Z trusted-host app 1 - - spoofed";
    // UDP may lose a datagram, so the line is repeated for up to 50 rounds of 20 ms, about a
    // second. Repeats do no harm because they are identical.
    for (int i = 0; i < 50 && server.entriesJson()->size() == 0; ++i) {
        sender.sendTo(line.data(), static_cast<int>(line.size()), Poco::Net::SocketAddress("127.0.0.1", kPort));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(server.entriesJson()->size(), 0u);
    auto entry = server.entriesJson()->getObject(0);
    EXPECT_EQ(field(entry, "source"), "127.0.0.7");
    EXPECT_EQ(field(entry, "host"), "trusted-host");
    EXPECT_EQ(field(entry, "severity"), "emerg");
}

TEST(SyslogServerPeers, KeepsOnlyMaxEntries) {
    TVQ_NEEDS_FACILITY_NETWORK();
    test::LogCapture log;
    SyslogServer server(kPort, 3, log.logger());
    server.start();
    std::atomic<int> got{0};
    server.addListener([&](const SyslogServer::Entry&) { ++got; });
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(logger("--rfc5424 -p user.notice -t ring", "m" + std::to_string(i)));
        // Waiting after each message fixes the order of arrival. The count goes on to 5 although
        // the list holds 3, since listeners hear of entries that are trimmed later.
        ASSERT_TRUE(test::eventually([&] { return got.load() >= i; }));
    }
    auto list = server.entriesJson();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(field(list->getObject(0), "message"), "m5");
    EXPECT_EQ(field(list->getObject(2), "message"), "m3");
}

TEST(SyslogServerPeers, BusyPortIsReportedWithoutAThrow) {
    TVQ_NEEDS_FACILITY_NETWORK();
    test::LogCapture log;
    Poco::Net::DatagramSocket blocker(Poco::Net::SocketAddress("0.0.0.0", kPort), false);
    SyslogServer server(kPort, 10, log.logger());
    EXPECT_NO_THROW(server.start());
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(log.contains("SyslogServer start failed: "));
    blocker.close();
    // A failed start must leave the object usable: the same server is started again once the port
    // is free.
    server.start();
    EXPECT_TRUE(server.isRunning());
    // One occurrence shows that the failed attempt did not announce a listening port.
    EXPECT_EQ(log.count("lauscht auf UDP/15514"), 1u);
}

}  // namespace
}  // namespace tvq
