#include "facility/SyslogServer.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using tvq::SyslogServer;

namespace {
Poco::Logger& testLogger() { return Poco::Logger::get("syslog-test"); }

Poco::Message messageWith(Poco::Message::Priority prio, const std::string& host) {
    Poco::Message msg("src", "text", prio);
    if (!host.empty()) msg.set("host", host);
    return msg;
}
} // namespace

TEST(SyslogServer, KeepsNewestEntriesNewestFirst) {
    SyslogServer server(0, 3, testLogger());
    for (int i = 1; i <= 5; ++i) server.logInternal("", "rule", "m" + std::to_string(i));
    auto list = server.entriesJson();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("message"), "m5");
    EXPECT_EQ(list->getObject(2)->getValue<std::string>("message"), "m3");
    auto first = list->getObject(0);
    EXPECT_EQ(first->getValue<std::string>("source"), "tolvareen");
    EXPECT_EQ(first->getValue<std::string>("facility"), "local0");
    EXPECT_EQ(first->getValue<std::string>("severity"), "info");
}

TEST(SyslogServer, ZeroCapacityStillNotifiesAndFailingListenerDoesNotStopOthers) {
    SyslogServer server(0, 0, testLogger());
    int received = 0;
    EXPECT_EQ(server.addListener([](const SyslogServer::Entry&) { throw std::runtime_error("boom"); }), 1u);
    EXPECT_EQ(server.addListener([&](const SyslogServer::Entry&) { ++received; }), 2u);
    server.logInternal("warning", "scheduler", "x");
    server.logInternal("warning", "scheduler", "y");
    EXPECT_EQ(received, 2);
    EXPECT_EQ(server.entriesJson()->size(), 0u);
}

TEST(SyslogServer, MapsPrioritiesAndSource) {
    struct Case {
        Poco::Message::Priority prio;
        const char* severity;
    } cases[] = {{Poco::Message::PRIO_FATAL, "emerg"}, {Poco::Message::PRIO_CRITICAL, "crit"},
                 {Poco::Message::PRIO_ERROR, "error"}, {Poco::Message::PRIO_WARNING, "warning"},
                 {Poco::Message::PRIO_NOTICE, "notice"}, {Poco::Message::PRIO_INFORMATION, "info"},
                 {Poco::Message::PRIO_DEBUG, "debug"}, {Poco::Message::PRIO_TRACE, "trace"}};
    SyslogServer server(0, 100, testLogger());
    for (const auto& c : cases) {
        server.ingest(messageWith(c.prio, "dev1"));
        auto entry = server.entriesJson()->getObject(0);
        EXPECT_EQ(entry->getValue<std::string>("severity"), c.severity);
        EXPECT_EQ(entry->getValue<std::string>("source"), "dev1");
    }
    server.ingest(messageWith(Poco::Message::PRIO_INFORMATION, ""));
    auto entry = server.entriesJson()->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("source"), "src");
    EXPECT_EQ(entry->getValue<std::string>("app"), "");
}

TEST(SyslogServer, ReceivesRealDatagramsAndReportsBusyPort) {
    // Find a free UDP port, then occupy it to see the start fail cleanly.
    Poco::Net::DatagramSocket blocker(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    const int port = blocker.address().port();
    SyslogServer server(port, 100, testLogger());
    server.start();
    EXPECT_FALSE(server.isRunning());
    blocker.close();
    server.start();
    ASSERT_TRUE(server.isRunning());

    std::atomic<int> got{0};
    server.addListener([&](const SyslogServer::Entry&) { ++got; });
    Poco::Net::DatagramSocket sender;
    const std::string line = "<14>1 2026-01-01T12:00:00Z mixer1 console 42 - - fader moved";
    for (int i = 0; i < 50 && got == 0; ++i) {
        sender.sendTo(line.data(), static_cast<int>(line.size()), Poco::Net::SocketAddress("127.0.0.1", port));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(got.load(), 0);
    auto entry = server.entriesJson()->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("message"), "fader moved");
    EXPECT_EQ(entry->getValue<std::string>("severity"), "info");
    server.stop();
    EXPECT_FALSE(server.isRunning());
}
