// The live log feed: what it keeps of rule and node failures and other warnings, and how it
// reaches the browsers in batches.

#include "core/LogLine.h"
#include "core/LogSubject.h"
#include "service/logging/LogFeed.h"
#include "service/logging/LogFeedChannel.h"
#include "support/HangDeadline.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Logger.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {
namespace {

using Prio = Poco::Message::Priority;

// The pointer leads into the list passed in, so the caller has to keep that list in a variable;
// null means no entry has the subject.
const LogFeed::Entry* find(const std::vector<LogFeed::Entry>& all, const std::string& subject) {
    for (const auto& e : all)
        if (e.subject == subject) return &e;
    return nullptr;
}

// record() takes no subject: the LogSubject alive around the call supplies it. The braces end its
// life before the next step, and the second block names r1 again so that its good firing meets the
// failure stored under r1.
TEST(LogFeed, KeepsTheLatestOutcomeOfEachRuleAndClearsAFailureOnTheNextGoodFiring) {
    LogFeed feed;
    {
        LogSubject rule(LogSubject::Kind::Rule, "r1");
        feed.record(Prio::PRIO_INFORMATION, "Rule fired: node://a/x = 1"); // nothing to clear yet
        EXPECT_TRUE(feed.entries().empty());
        feed.record(Prio::PRIO_ERROR, "Rule lua: [string \"code\"]:1: unexpected symbol");
    }
    auto all = feed.entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, LogSubject::Kind::Rule);
    EXPECT_TRUE(all[0].failed);
    EXPECT_NE(all[0].text.find("unexpected symbol"), std::string::npos);
    {
        LogSubject rule(LogSubject::Kind::Rule, "r1");
        feed.record(Prio::PRIO_INFORMATION, "Rule lua → udp://127.0.0.1:9/x = 5");
    }
    all = feed.entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0].failed);
    const auto clearedAt = all[0].timeMs;
    {
        // Later good firings change nothing: the browsers already know.
        LogSubject rule(LogSubject::Kind::Rule, "r1");
        feed.record(Prio::PRIO_INFORMATION, "Rule lua → udp://127.0.0.1:9/x = 6");
    }
    EXPECT_EQ(feed.entries()[0].timeMs, clearedAt);
    // Both lines may carry the same timeMs when they follow each other quickly, so the text is
    // checked too: the 5 from the clearing line must still stand, not the later 6.
    EXPECT_NE(feed.entries()[0].text.find("= 5"), std::string::npos);
}

TEST(LogFeed, SortsLinesByWhatTheySayAndWhoLoggedThem) {
    struct Case {
        LogSubject::Kind kind;
        Prio priority;
        std::string text;
        bool kept;
        bool failed;
    };
    // Priority alone does not decide: the first case is mere information, yet its FAIL text makes
    // it a kept failure, while the node's connected at the same priority leaves no entry.
    const std::vector<Case> cases = {
        {LogSubject::Kind::Rule, Prio::PRIO_INFORMATION, "Rule string → x = y (FAIL: no matching node)", true, true},
        {LogSubject::Kind::Rule, Prio::PRIO_WARNING, "Rule fired (set rejected): node://a/x", true, true},
        {LogSubject::Kind::Node, Prio::PRIO_WARNING, "connect: Connection refused", true, true},
        {LogSubject::Kind::Node, Prio::PRIO_INFORMATION, "connected", false, false},
        {LogSubject::Kind::None, Prio::PRIO_ERROR, "Modbus connect failed: Connection refused", true, true},
        {LogSubject::Kind::None, Prio::PRIO_INFORMATION, "started", false, false},
    };
    for (const auto& c : cases) {
        // A feed of its own for each case: the node cases share the subject id, so with one feed
        // an entry from the first would still be there when the second expects none.
        LogFeed feed;
        {
            LogSubject subject(c.kind, c.kind == LogSubject::Kind::None ? "" : "id");
            feed.record(c.priority, c.text);
        }
        const auto all = feed.entries();
        ASSERT_EQ(all.size(), c.kept ? 1u : 0u) << c.text;
        if (c.kept) {
            EXPECT_EQ(all[0].failed, c.failed) << c.text;
            EXPECT_EQ(all[0].text, c.text);
            EXPECT_EQ(all[0].kind, c.kind);
        }
    }
}

TEST(LogFeed, ForgetsTheLeastRecentSubjectAndOldLinesBeyondItsBounds) {
    LogFeed::Limits limits;
    limits.subjects = 2;
    limits.recentLines = 3;
    limits.textBytes = 10;
    LogFeed feed(limits);
    // With room for two subjects, c pushes out a, the one not heard of for longest. "failure of b"
    // is 12 bytes and loses its last two to textBytes = 10.
    for (const char* id : {"a", "b", "c"}) {
        LogSubject subject(LogSubject::Kind::Node, id);
        feed.record(Prio::PRIO_ERROR, std::string("failure of ") + id);
    }
    for (int i = 0; i < 5; ++i) feed.record(Prio::PRIO_WARNING, "line " + std::to_string(i));
    const auto all = feed.entries();
    EXPECT_EQ(find(all, "a"), nullptr);
    ASSERT_NE(find(all, "b"), nullptr);
    ASSERT_NE(find(all, "c"), nullptr);
    EXPECT_EQ(find(all, "c")->text, "failure of"); // cut at textBytes
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].text, "line 2");
    EXPECT_EQ(all[4].text, "line 4");
}

TEST(LogFeed, PublishesWhatChangedAsOneBatchMessage) {
    LogFeed::Limits limits;
    limits.interval = std::chrono::milliseconds(50);
    LogFeed feed(limits);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> sent;
    feed.startPublishing([&](std::string text) {
        std::lock_guard<std::mutex> lock(m);
        sent.push_back(std::move(text));
        cv.notify_all();
    });
    for (int i = 0; i < 100; ++i) {
        LogSubject subject(LogSubject::Kind::Rule, "rule-7");
        feed.record(Prio::PRIO_ERROR, "Rule js: boom " + std::to_string(i));
    }
    std::unique_lock<std::mutex> lock(m);
    // The hundred lines may fall into more than one 50 ms batch, so the wait is for a last batch
    // with boom 99 rather than for the first to arrive.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] {
        return !sent.empty() && sent.back().find("boom 99") != std::string::npos;
    }));
    auto message = Poco::JSON::Parser().parse(sent.back()).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(message->getValue<std::string>("type"), "tolvareen.log.entries");
    auto entries = message->getObject("payload")->getArray("entries");
    ASSERT_EQ(entries->size(), 1u); // the rule's latest line, not a hundred
    auto entry = entries->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("rule"), "rule-7");
    EXPECT_EQ(entry->getValue<std::string>("level"), "error");
    EXPECT_TRUE(entry->getValue<bool>("failed"));
    EXPECT_GT(entry->getValue<Poco::Int64>("time"), 0);
    // The callback takes m too: keeping it locked over stop() could leave a batch being delivered
    // and the stop waiting for each other.
    lock.unlock();
    feed.stop();

    auto snapshot = Poco::JSON::Parser().parse(feed.snapshotMessage()->text).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(snapshot->getValue<std::string>("type"), "tolvareen.log.snapshot");
    EXPECT_EQ(snapshot->getObject("payload")->getArray("entries")->size(), 1u);
}

TEST(LogFeed, TheSnapshotHoldsTheNewestEntriesWithinItsBoundOldestFirstAndIsBuiltOncePerChange) {
    LogFeed::Limits limits;
    limits.snapshotBytes = 64 * 1024;
    LogFeed feed(limits);
    const std::string reason(1000, 'e');
    // Each text is 9 + 1000 = 1009 bytes, some 16 MB together against a bound of 65536. Kept
    // whole, at most 64 of them fit, fewer with the JSON around them, which is why more than 50
    // entries show a bound well used.
    for (int i = 0; i < 16500; ++i) {
        LogSubject subject(LogSubject::Kind::Rule, "rule-" + std::to_string(i));
        feed.record(Prio::PRIO_ERROR, "Rule js: " + reason);
    }
    feed.record(Prio::PRIO_WARNING, "a line of no rule");

    // Kept for the comparisons below, which ask whether the same object is handed out again rather
    // than whether two texts are equal.
    const WsText snapshot = feed.snapshotMessage();
    EXPECT_LE(snapshot->text.size(), limits.snapshotBytes);
    const auto entries =
        Poco::JSON::Parser().parse(snapshot->text).extract<Poco::JSON::Object::Ptr>()->getObject("payload")->getArray("entries");
    ASSERT_GT(entries->size(), 50u) << "the bound is filled";
    EXPECT_EQ(entries->getObject(entries->size() - 1)->getValue<std::string>("text"), "a line of no rule")
        << "the newest comes last";
    EXPECT_EQ(entries->getObject(entries->size() - 2)->getValue<std::string>("rule"), "rule-16499");
    Poco::Int64 previous = 0;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const auto time = entries->getObject(unsigned(i))->getValue<Poco::Int64>("time");
        // Not strictly greater, since many of these lines can be recorded within the same
        // millisecond.
        EXPECT_GE(time, previous) << "oldest first";
        previous = time;
    }
    EXPECT_EQ(feed.snapshotMessage(), snapshot) << "no change: the same text for the next browser";
    {
        LogSubject subject(LogSubject::Kind::Rule, "rule-1");
        feed.record(Prio::PRIO_ERROR, "Rule js: again");
    }
    // Nothing is published in this test, so no batch would bring the new line to a browser: the
    // snapshot has to be built anew at the change.
    EXPECT_NE(feed.snapshotMessage(), snapshot);
}

// While batches are published, browsers that connect before the next batch share one snapshot
// however often the feed changes meanwhile: what changed is in that batch, which reaches them too.
TEST(LogFeed, BrowsersConnectingBetweenTwoBatchesShareOneSnapshot) {
    LogFeed::Limits limits;
    limits.interval = std::chrono::hours(1); // the second batch waits until the test stops the feed
    LogFeed feed(limits);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> sent;
    feed.startPublishing([&](std::string text) {
        std::lock_guard<std::mutex> lock(m);
        sent.push_back(std::move(text));
        cv.notify_all();
    });
    const auto fail = [&](const std::string& rule, const std::string& text) {
        LogSubject subject(LogSubject::Kind::Rule, rule);
        feed.record(Prio::PRIO_ERROR, "Rule js: " + text);
    };
    fail("rule-1", "first");
    {
        // The first batch has to be out before the snapshot is taken: the next one is an hour
        // away, so the changes below fall between two batches. The block lets go of m afterwards,
        // which the callback needs.
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, test::kHangDeadline, [&] { return !sent.empty(); }));
    }
    const WsText shared = feed.snapshotMessage();
    EXPECT_NE(shared->text.find("first"), std::string::npos);
    for (int i = 0; i < 50; ++i) {
        fail("rule-" + std::to_string(i), "later " + std::to_string(i));
        EXPECT_EQ(feed.snapshotMessage(), shared) << "one text for every browser until the next batch";
    }
    feed.stop(); // no batch will carry the later lines now: the next browser gets them in its snapshot
    const WsText fresh = feed.snapshotMessage();
    EXPECT_NE(fresh, shared);
    EXPECT_NE(fresh->text.find("later 49"), std::string::npos);
}

TEST(LogFeed, ALongLineIsCutOnACharacterBoundaryBeforeItIsKept) {
    LogFeed::Limits limits;
    limits.textBytes = 10;
    LogFeed feed(limits);
    feed.record(Prio::PRIO_ERROR, "123456789\xE2\x82\xAC and more"); // the euro sign would be split
    const auto all = feed.entries();
    ASSERT_EQ(all.size(), 1u);
    // The nine digits and the three bytes of the euro sign make 12. A cut at 10 would keep one
    // byte of the sign, so the cut moves back to 9.
    EXPECT_EQ(all[0].text, "123456789");
}

// End of the chain in the test below: it notes the texts in the order they arrive, without a lock,
// as that test logs from one thread.
class CollectingChannel : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override { texts.push_back(msg.getText()); }
    std::vector<std::string> texts;
};

TEST(LogFeedChannel, ShowsEachLineToTheFeedAndHandsItOnUnchanged) {
    LogFeed feed;
    Poco::AutoPtr<CollectingChannel> next(new CollectingChannel);
    Poco::AutoPtr<LogFeedChannel> channel(new LogFeedChannel(next, feed));
    Poco::Logger& logger = Poco::Logger::get("LogFeedChannelTest");
    logger.setChannel(channel);
    logger.setLevel(Poco::Message::PRIO_INFORMATION);
    {
        LogSubject subject(LogSubject::Kind::Rule, "r9");
        logger.error("Rule lua: attempt to call a nil value");
        logLine(logger, Poco::Message::PRIO_INFORMATION, "Rule lua → x = 1");
    }
    logger.information("unrelated");
    // Poco keeps loggers for the whole process, so this one outlives the test. Without the reset
    // it would still hold the channel, which works on a feed that ends with this function.
    logger.setChannel(nullptr);
    EXPECT_EQ(next->texts, (std::vector<std::string>{"Rule lua: attempt to call a nil value", "Rule lua → x = 1", "unrelated"}));
    // Three lines went through, yet one entry is left: both rule lines belong to r9, and unrelated
    // is plain information without a subject.
    const auto all = feed.entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].subject, "r9");
    EXPECT_FALSE(all[0].failed); // the good firing after the failure cleared it
}

} // namespace
} // namespace tvq
