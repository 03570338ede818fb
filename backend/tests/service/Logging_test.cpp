// The log file: place, line format, level and rotation; the queue in front of it.

#include "automation/SubscriptionManager.h"
#include "service/logging/AsyncLogChannel.h"
#include "service/logging/LogLineFormat.h"
#include "service/logging/Logging.h"
#include "support/FakeNode.h"
#include "support/HangDeadline.h"
#include "support/ReadFile.h"

#include <Poco/AutoPtr.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Logger.h>
#include <Poco/PatternFormatter.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Util/MapConfiguration.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using test::readFile;

// Gives each test a directory and an empty configuration of its own, so that no test reads
// another's log file or settings.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.createDirectories();
        // Paths are appended to the root as plain text, here and in the tests, so it has to end in
        // a slash.
        root_ = dir_.path() + "/";
        cfg_ = new Poco::Util::MapConfiguration;
    }
    // The root logger belongs to the whole process: a channel left on it would carry this test's
    // log file over into the next test.
    void TearDown() override { Poco::Logger::root().setChannel(nullptr); }

    Poco::TemporaryFile dir_{};
    std::string root_;
    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg_;
};

// Covers the three ways to a path: no log.file gives the default name below the root, a relative
// one is put behind the root, and an absolute one is taken as it stands.
TEST_F(LoggingTest, PathDefaultsUnderDataRoot) {
    EXPECT_EQ(logFilePath(*cfg_, root_), root_ + "data/tolvareen.log");
    cfg_->setString("log.file", "logs/x.log");
    EXPECT_EQ(logFilePath(*cfg_, root_), root_ + "logs/x.log");
    cfg_->setString("log.file", "/var/tmp/y.log");
    EXPECT_EQ(logFilePath(*cfg_, root_), "/var/tmp/y.log");
}

TEST_F(LoggingTest, LinesFollowThePatternAndTheLevel) {
    cfg_->setString("log.level", "WARNING");
    setupLogging(*cfg_, root_, false);
    // A Poco logger takes its level and channel from its parent when it is first asked for. That
    // is why it is fetched after setupLogging, and under a name that no other test in this file
    // uses.
    Poco::Logger& app = Poco::Logger::get("LoggingTestApp");
    app.information("not written");
    app.warning("written warning");
    app.error("written error");
    // Lines are written by another thread, so the file may lack them until the flush has returned
    // true.
    ASSERT_TRUE(flushLogging());
    const std::string text = readFile(root_ + "data/tolvareen.log");
    EXPECT_EQ(text.find("not written"), std::string::npos);
    // Only the shape of the time is checked, since its value is not known beforehand; level,
    // source and text have to match exactly.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[Warning\] LoggingTestApp: written warning)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_NE(text.find("[Error] LoggingTestApp: written error"), std::string::npos);
}

TEST_F(LoggingTest, BadLevelKeepsTheLevel) {
    // The level is process-wide and an earlier test may have left WARNING on it, so it gets a
    // known value here for the last check to compare with.
    Poco::Logger::root().setLevel(Poco::Message::PRIO_INFORMATION);
    cfg_->setString("log.level", "loud");
    // Setup reports the bad level on stderr, so the capture has to start before setupLogging and
    // end straight after it.
    testing::internal::CaptureStderr();
    setupLogging(*cfg_, root_, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logger::setLevel failed: "), std::string::npos) << err;
    EXPECT_EQ(Poco::Logger::root().getLevel(), Poco::Message::PRIO_INFORMATION);
}

TEST_F(LoggingTest, RotatesAtTenMegabytesIntoCompressedArchives) {
    setupLogging(*cfg_, root_, false);
    Poco::Logger& app = Poco::Logger::get("LoggingTestRotate");
    // 10600 lines of 1000 characters are 10,600,000 bytes of text alone, just past the limit of 10
    // * 1024 * 1024 = 10,485,760. Time, level and source add some 50 bytes to a line, which makes
    // about 11.2 million: enough for one rotation and too little for a second.
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 10600; ++i) app.information(chunk);
    ASSERT_TRUE(flushLogging());

    EXPECT_LT(Poco::File(root_ + "data/tolvareen.log").getSize(), 10u * 1024 * 1024);
    bool archived = false;
    // The flush answers for the lines, not for the archive, which may be finished later. The
    // directory is therefore looked through up to 200 times at 50 ms, about ten seconds in all.
    for (int attempt = 0; attempt < 200 && !archived; ++attempt) {
        // An archive is a name that begins with the log file's own and a dot and ends in .gz, so
        // neither the live log nor an uncompressed rotated file counts.
        for (Poco::DirectoryIterator it(root_ + "data"), end; it != end; ++it)
            if (it.name().rfind("tolvareen.log.", 0) == 0 && it.name().size() > 3 &&
                it.name().substr(it.name().size() - 3) == ".gz")
                archived = true;
        if (!archived) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(archived);
}

// Every line the rule path writes while the queue has room ends up in the file, in the order
// each thread wrote it.
TEST_F(LoggingTest, EveryFiringOfManyThreadsIsInTheFile) {
    setupLogging(*cfg_, root_, false);
    Poco::Logger& logger = Poco::Logger::get("LoggingTestRules");
    // The rules need a node to write to; a fake one keeps the network out of the test, so only
    // logging is under load.
    test::FakeNodeKinds fakes;
    auto nodes = std::make_shared<NodeManager>(logger, fakes.kinds());
    ASSERT_TRUE(nodes->addNode("dst", "fake", "dst", "127.0.0.1", 9000, "", ""));
    auto store = std::make_shared<ValueStore>();
    auto globals = std::make_shared<GlobalVars>();
    SubscriptionManager manager(nodes, store, globals, logger);

    constexpr int kThreads = 4;
    constexpr int kPerThread = 25000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread has a rule of its own, as the loop changes its value before every
            // dispatch and a shared one would be a data race.
            DataPoint rule;
            rule.protocol = "node";
            rule.ip = "src";
            rule.path = "/in";
            rule.destination = "node://dst/level";
            for (int i = 0; i < kPerThread; ++i) {
                // The value names thread and position, so "2-17" is the eighteenth firing of
                // thread 2. Order can then be checked for each thread, whichever way the threads
                // interleave.
                rule.value = Poco::Dynamic::Var(std::to_string(t) + "-" + std::to_string(i));
                manager.dispatchRule(rule);
            }
        });
    // All threads have to be done before the flush, or lines queued after it could be missing from
    // the file.
    for (auto& thread : threads) thread.join();
    // A hundred thousand lines: on a loaded machine the writer may take many seconds.
    ASSERT_TRUE(flushLogging(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline)));
    nodes->disconnectAll();

    std::istringstream lines(readFile(root_ + "data/tolvareen.log"));
    // The expression covers the whole line from start to end, so two lines run together or one cut
    // short do not count as a firing.
    const std::regex fired(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[Information\] LoggingTestRules: )"
                           R"(Rule fired: node://dst/level = (\d+)-(\d+)$)");
    // For each thread, the position its next line must carry.
    std::vector<int> next(kThreads, 0);
    int count = 0;
    bool ordered = true;
    std::smatch match;
    std::vector<std::string> others; // what the rule path wrote instead of a firing
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_match(line, match, fired)) {
            // Keeps at most five other lines about rules, and the first of them is shown if the
            // count is wrong.
            if (line.find("LoggingTestRules: Rule") != std::string::npos && others.size() < 5) others.push_back(line);
            continue;
        }
        const int t = std::stoi(match[1]);
        const int i = std::stoi(match[2]);
        // The range test stands first because it keeps next[t] inside the vector.
        if (t >= kThreads || i != next[t]) ordered = false;
        // Goes on from the line just seen. If 3-12 follows 3-10, next[3] is 11, so order is marked
        // broken and the check continues at 13.
        if (t < kThreads) next[t] = i + 1;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kPerThread) << (others.empty() ? std::string() : others.front());
    EXPECT_TRUE(ordered);
}

// A line with the same text as POCO's pattern formatter gives with the service's pattern.
TEST(LogLineFormat, MatchesThePatternFormatter) {
    Poco::AutoPtr<Poco::PatternFormatter> pattern(new Poco::PatternFormatter(kLogPattern));
    // Poco's formatter gives UTC unless told otherwise, and the two texts can only agree if both
    // use local time.
    pattern->setProperty("times", "local");
    // One object formats all cases in turn, so whatever it keeps between calls is tested as well:
    // times within one second, a step into the next, and a jump 200 days back and forward again,
    // which may cross a change of the clocks.
    LogLineFormat format;
    const Poco::Timestamp now;
    const struct {
        // Microseconds added to the time the test started.
        Poco::Timestamp::TimeDiff offset;
        int priority;
        const char* source;
        const char* text;
    } cases[] = {
        {0, Poco::Message::PRIO_INFORMATION, "Application", "Rule fired: node://a/b = 1"},
        {1000, Poco::Message::PRIO_WARNING, "SessionAuth", ""}, // same second, usually
        {2500000, Poco::Message::PRIO_FATAL, "", "two\nlines"},
        {-86400000000LL * 200, Poco::Message::PRIO_CRITICAL, "Application", "half a year back"},
        {3000000, Poco::Message::PRIO_ERROR, "x", "e"},
        {3000001, Poco::Message::PRIO_NOTICE, "x", "n"},
        {4000000, Poco::Message::PRIO_DEBUG, "x", "d"},
        {4999999, Poco::Message::PRIO_TRACE, "x", "t"},
    };
    for (const auto& c : cases) {
        const Poco::Timestamp time = now + c.offset;
        Poco::Message msg(c.source, c.text, static_cast<Poco::Message::Priority>(c.priority));
        msg.setTime(time);
        std::string expected;
        pattern->format(msg, expected);
        std::string line;
        // append() adds to the string it is given, so every case starts with an empty one.
        format.append(line, time, c.priority, c.source, c.text);
        EXPECT_EQ(line, expected);
    }
}

namespace {

// Records what reaches it; while held, every call waits until let go. (Not release(): that
// name is the channel's reference count, which AutoPtr calls.)
class HeldChannel : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counted before the wait, so waitEntered() can tell that the writer is inside this call
        // although nothing is recorded yet.
        ++entered_;
        changed_.notify_all();
        // The wait gives up the mutex, which lets letGo() and waitEntered() in while the writer
        // stands here.
        changed_.wait(lock, [this] { return !held_; });
        messages_.push_back(msg.getText());
    }
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex_);
        // There is no way back to held: later calls pass straight through.
        held_ = false;
        changed_.notify_all();
    }
    bool waitEntered(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The deadline turns a writer that never arrives into a failed test instead of one that
        // hangs.
        return changed_.wait_for(lock, test::kHangDeadline, [&] { return entered_ >= count; });
    }
    std::vector<std::string> messages() {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy made under the lock, as the writer may still be adding messages.
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Starts held. A test that wants a free-running output calls letGo() before it builds the
    // channel on top.
    bool held_ = true;
    int entered_ = 0;
    std::vector<std::string> messages_;
};

// Cuts after the first colon that is followed by a space. The colons in the time have no space
// after them, so "... 12:30:45 [Error] Test: late" gives "late".
std::string textOf(const std::string& line) { return line.substr(line.find(": ") + 2); }

} // namespace

// A writer held up by its output: the caller is not held up, lines beyond the queue's room are
// dropped and counted, and one warning says how many once there is room again.
TEST(AsyncLogChannel, DropsLinesWhileTheWriterIsHeldUpAndSaysHowMany) {
    Poco::AutoPtr<HeldChannel> out(new HeldChannel);
    AsyncLogChannel::Limits limits;
    limits.lines = 8;
    Poco::AutoPtr<AsyncLogChannel> channel(new AsyncLogChannel(out, limits));
    const auto line = [&](const std::string& text) {
        channel->log(Poco::Message("Test", text, Poco::Message::PRIO_INFORMATION));
    };
    line("first");
    // Without this wait "first" might still be in the queue and take one of its eight places, and
    // the number of dropped lines would vary.
    ASSERT_TRUE(out->waitEntered(1)); // the writer is now held with "first"
    // Thirteen lines meet a queue with room for eight: "queued 0" to "queued 7" stay, the last
    // five are dropped.
    for (int i = 0; i < 8 + 5; ++i) line("queued " + std::to_string(i));
    EXPECT_EQ(channel->droppedLines(), 5u);

    out->letGo();
    // Flushed before "after" is logged, so the eight queued lines and "after" reach the output as
    // separate messages.
    ASSERT_TRUE(channel->flush());
    line("after");
    ASSERT_TRUE(channel->flush());

    const auto messages = out->messages();
    ASSERT_EQ(messages.size(), 3u); // one message per batch
    EXPECT_EQ(textOf(messages[0]), "first");
    std::istringstream batch(messages[1]);
    std::vector<std::string> lines;
    for (std::string l; std::getline(batch, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(textOf(lines[i]), "queued " + std::to_string(i));
    // The third message carries two lines: the warning comes first, then the line that was logged
    // once there was room.
    std::istringstream last(messages[2]);
    std::string warning, after;
    std::getline(last, warning);
    std::getline(last, after);
    EXPECT_NE(warning.find(" [Warning] Logging: Log queue full: 5 lines dropped"), std::string::npos) << warning;
    EXPECT_EQ(textOf(after), "after");
    channel->close();
}

// A writer gathering lines for a round: a flush or close ends the round at once, a round that
// fills up is written without either, and every line arrives in order.
TEST(AsyncLogChannel, FlushCloseAndAFullRoundEndTheGathering) {
    Poco::AutoPtr<HeldChannel> out(new HeldChannel);
    out->letGo();
    AsyncLogChannel::Limits limits;
    limits.gatherTime = std::chrono::hours(1); // only the events under test end a round
    Poco::AutoPtr<AsyncLogChannel> channel(new AsyncLogChannel(out, limits));
    const auto line = [&](const std::string& text) {
        channel->log(Poco::Message("Test", text, Poco::Message::PRIO_INFORMATION));
    };
    line("flushed");
    ASSERT_TRUE(channel->flush());
    // Counts calls to the output, not lines: "flushed" was the first call, and the full round
    // below has to cause the second.
    ASSERT_TRUE(out->waitEntered(1));

    int next = 0;
    while (next < 2048) line(std::to_string(next++)); // a full round
    ASSERT_TRUE(out->waitEntered(2)) << "a full round is written without a flush";

    while (next < 2100) line(std::to_string(next++));
    channel->close();

    std::vector<std::string> lines;
    // How the lines were split into messages does not matter here; they are joined into one list
    // to compare order and number.
    for (const auto& message : out->messages()) {
        std::istringstream in(message);
        for (std::string l; std::getline(in, l);) lines.push_back(textOf(l));
    }
    ASSERT_EQ(lines.size(), 2101u);
    EXPECT_EQ(lines[0], "flushed");
    // Shifted by one because "flushed" stands first. ASSERT stops at the first wrong line rather
    // than reporting every one behind it.
    for (int i = 0; i < 2100; ++i) ASSERT_EQ(lines[i + 1], std::to_string(i));
}

// Closing writes out what is queued; later lines are written by their callers.
TEST(AsyncLogChannel, CloseWritesOutTheQueue) {
    Poco::AutoPtr<HeldChannel> out(new HeldChannel);
    out->letGo();
    Poco::AutoPtr<AsyncLogChannel> channel(new AsyncLogChannel(out));
    for (int i = 0; i < 1000; ++i) channel->log(Poco::Message("Test", std::to_string(i), Poco::Message::PRIO_ERROR));
    channel->close();
    // No flush follows: after close() the line has to be at the output when log() returns, because
    // no queue is left to carry it.
    channel->log(Poco::Message("Test", "late", Poco::Message::PRIO_ERROR));
    std::vector<std::string> lines;
    for (const auto& message : out->messages()) {
        std::istringstream in(message);
        for (std::string l; std::getline(in, l);) lines.push_back(textOf(l));
    }
    // The thousand queued lines and the late one.
    ASSERT_EQ(lines.size(), 1001u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(lines[i], std::to_string(i));
    EXPECT_EQ(lines.back(), "late");
}

}  // namespace
}  // namespace tvq
