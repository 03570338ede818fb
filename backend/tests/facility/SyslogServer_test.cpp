/*
 * Checks the syslog server's bounded list, its paging, its JSON output, its listeners and its UDP
 * receiver. Most tests never start the server: logInternal and ingest put entries in directly, so
 * port 0 is enough and the results do not depend on timing. Entries are kept newest first and the
 * oldest are trimmed beyond the capacity given to the constructor. Paging goes through a cursor
 * held by the caller, which has to stay valid while entries arrive and are trimmed. The last test
 * uses real sockets and therefore has to wait and resend.
 */
#include "facility/SyslogServer.h"

#include "core/PocoJsonText.h"
#include "support/ListTexts.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <Poco/JSON/Stringifier.h>

#include <atomic>
#include <sstream>
#include <chrono>
#include <thread>

using tvq::SyslogServer;

namespace {
Poco::Logger& testLogger() { return Poco::Logger::get("syslog-test"); }

// The host parameter is set only when there is one, so an empty argument tests a message that
// lacks it, not one with an empty value.
Poco::Message messageWith(Poco::Message::Priority prio, const std::string& host) {
    Poco::Message msg("src", "text", prio);
    if (!host.empty()) msg.set("host", host);
    return msg;
}
} // namespace

TEST(SyslogServer, KeepsNewestEntriesNewestFirst) {
    SyslogServer server(0, 3, testLogger());
    // The empty first argument is the severity; the entry then gets "info", as checked below.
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

namespace {
// Walks the whole list the way a client would. entriesBefore takes the cursor by reference and
// moves it past the page it returns; the loop relies on that and ends at the first empty page.
std::vector<std::string> pagedMessages(const SyslogServer& server, std::size_t pageSize) {
    std::vector<std::string> out;
    uint64_t cursor = SyslogServer::kNewest;
    for (auto page = server.entriesBefore(cursor, pageSize); !page.empty(); page = server.entriesBefore(cursor, pageSize))
        for (const auto& entry : page) out.push_back(entry.message);
    return out;
}
} // namespace

// writeEntry produces the text directly while entryToJson builds an object for Poco to print. The
// two must agree byte for byte, so a change to key order, escaping or the handling of an empty
// host has to be made in both.
TEST(SyslogServer, WrittenEntryHasTheBytesOfItsObject) {
    for (const std::string& value : tvq::test::listTexts()) {
        // An empty host, an awkward one and a plain one, because the host is the field that may be
        // absent.
        for (const std::string& host : {std::string(), value, std::string("claimed")}) {
            SyslogServer::Entry entry;
            entry.ts = -1234567890123;
            entry.source = value;
            entry.app = value;
            entry.facility = "LOCAL0";
            entry.severity = value;
            entry.message = value + value;
            entry.host = host;
            tvq::PocoJsonText written;
            SyslogServer::writeEntry(entry, written);
            std::ostringstream printed;
            Poco::JSON::Stringifier::stringify(SyslogServer::entryToJson(entry), printed);
            // The value is cut to 40 bytes only in the failure message; the comparison covers the
            // full text.
            EXPECT_EQ(written.str(), printed.str()) << value.substr(0, 40);
        }
    }
}

TEST(SyslogServer, PagesListEveryEntryNewestFirstOnce) {
    SyslogServer server(0, 5, testLogger());
    EXPECT_TRUE(pagedMessages(server, 2).empty());
    for (int i = 1; i <= 8; ++i) server.logInternal("", "rule", "m" + std::to_string(i));
    const std::vector<std::string> all = {"m8", "m7", "m6", "m5", "m4"};
    // The sizes cover single steps, a short last page (2 + 2 + 1), a page that is exactly the
    // list, and one larger than the list.
    for (std::size_t pageSize : {1u, 2u, 5u, 64u}) EXPECT_EQ(pagedMessages(server, pageSize), all) << pageSize;
}

TEST(SyslogServer, PagesSkipWhatArrivesAndEndWhereTheOldestWasTrimmed) {
    SyslogServer server(0, 4, testLogger());
    for (int i = 1; i <= 4; ++i) server.logInternal("", "rule", "m" + std::to_string(i));
    uint64_t cursor = SyslogServer::kNewest;
    auto page = server.entriesBefore(cursor, 1);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].message, "m4");
    // m5 arrives and trims m1: the listing goes on below m4 and ends at m2.
    server.logInternal("", "rule", "m5");
    // The cursor stands at m4, so the newer m5 is not listed even though there is room for ten
    // entries.
    page = server.entriesBefore(cursor, 10);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].message, "m3");
    EXPECT_EQ(page[1].message, "m2");
    EXPECT_TRUE(server.entriesBefore(cursor, 10).empty());

    // A listing overtaken by more new entries than the list holds ends at once.
    cursor = SyslogServer::kNewest;
    ASSERT_EQ(server.entriesBefore(cursor, 1).size(), 1u);
    // The cursor stands at m5. Seven more entries in a list of four leave m9 to m12, so nothing
    // older than m5 remains and the page is empty.
    for (int i = 6; i <= 12; ++i) server.logInternal("", "rule", "m" + std::to_string(i));
    EXPECT_TRUE(server.entriesBefore(cursor, 10).empty());

    SyslogServer none(0, 0, testLogger());
    none.logInternal("", "rule", "dropped");
    EXPECT_TRUE(pagedMessages(none, 3).empty());
}

TEST(SyslogServer, ZeroCapacityStillNotifiesAndFailingListenerDoesNotStopOthers) {
    SyslogServer server(0, 0, testLogger());
    int received = 0;
    // The throwing listener is registered first, so its exception arises before the counting one
    // has had its turn. Listener ids start at 1.
    EXPECT_EQ(server.addListener([](const SyslogServer::Entry&) { throw std::runtime_error("boom"); }), 1u);
    EXPECT_EQ(server.addListener([&](const SyslogServer::Entry&) { ++received; }), 2u);
    server.logInternal("warning", "scheduler", "x");
    server.logInternal("warning", "scheduler", "y");
    EXPECT_EQ(received, 2);
    // With capacity 0 nothing is stored, yet both messages reached the listener.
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
        // ingest takes a ready Poco message, which makes each priority testable without a
        // datagram.
        server.ingest(messageWith(c.prio, "dev1"));
        auto entry = server.entriesJson()->getObject(0);
        EXPECT_EQ(entry->getValue<std::string>("severity"), c.severity);
        EXPECT_EQ(entry->getValue<std::string>("source"), "dev1");
    }
    // Without a host parameter the source falls back to the message's own source, "src" from
    // messageWith.
    server.ingest(messageWith(Poco::Message::PRIO_INFORMATION, ""));
    auto entry = server.entriesJson()->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("source"), "src");
    EXPECT_EQ(entry->getValue<std::string>("app"), "");
}

TEST(SyslogServer, ReceivesRealDatagramsAndReportsBusyPort) {
    // Find a free UDP port, then occupy it to see the start fail cleanly.
    Poco::Net::DatagramSocket blocker(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    // Port 0 let the system choose a free port, which is read back here. Holding it on loopback
    // alone is enough to make the server's start fail.
    const int port = blocker.address().port();
    SyslogServer server(port, 100, testLogger());
    server.start();
    EXPECT_FALSE(server.isRunning());
    blocker.close();
    // The same object is started again, so a failed start must not leave it in a state that blocks
    // the next one.
    server.start();
    ASSERT_TRUE(server.isRunning());

    std::atomic<int> got{0};
    server.addListener([&](const SyslogServer::Entry&) { ++got; });
    Poco::Net::DatagramSocket sender;
    // Priority 14 is facility 1 times 8 plus severity 6, which gives "info".
    const std::string line = "<14>1 2026-01-01T12:00:00Z mixer1 console 42 - - fader moved";
    // A datagram can be lost, so it is sent again every 20 ms until the listener has counted one,
    // at most 50 times. Extra copies are identical and do not disturb the check of entry 0.
    for (int i = 0; i < 50 && got == 0; ++i) {
        sender.sendTo(line.data(), static_cast<int>(line.size()), Poco::Net::SocketAddress("127.0.0.1", port));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(got.load(), 0);
    auto entry = server.entriesJson()->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("message"), "fader moved");
    EXPECT_EQ(entry->getValue<std::string>("severity"), "info");
    // Stopped while got still exists: it was declared after the server and is destroyed before it,
    // and the listener refers to it.
    server.stop();
    EXPECT_FALSE(server.isRunning());
}
