/*
 * Runs FileReader against real files in a temporary folder and checks what reaches its callbacks,
 * its status function and its log. A test builds a reader, subscribes recorders, changes the file
 * from a shell or by a direct write, and then waits with eventually, since deliveries come from
 * the reader's own watcher thread. Recorder and StatusLog therefore lock around what the callbacks
 * store and the test thread reads. Exact histories are compared after waiting for a value of the
 * new document, so that a repeated delivery would show up.
 */
#include "nodes/file/FileReader.h"

#include "nodes/file/FileTestSupport.h"
#include "nodes/file/DirectoryNotifier.h"
#include "nodes/file/FilesFolder.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tvq::nodes;
using namespace tvq::nodes::testing;
namespace fs = std::filesystem;

namespace {

// Collects every delivery of one or more subscriptions.
class Recorder {
public:
    // The returned function captures this, so the recorder has to stay alive while a subscription
    // can still call it. Functions from several calls fill the same list and are told apart by
    // key.
    FileReader::Callback callback() {
        return [this](const std::string& key, const std::string& value) {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.emplace_back(key, value);
        };
    }
    // Returns a copy in delivery order, so a test can compare the whole history of a key while the
    // watcher thread goes on adding to it.
    std::vector<std::string> valuesOf(const std::string& key) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [k, v] : seen_)
            if (k == key) out.push_back(v);
        return out;
    }
    // Takes no lock itself: valuesOf already locks mutex_, which is not recursive, so holding it
    // here as well could deadlock.
    bool saw(const std::string& key, const std::string& value) const {
        for (const auto& v : valuesOf(key))
            if (v == value) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> seen_;
};

// Keeps the (ok, text) pairs in call order: false with a message for a failure, true with an empty
// text once reading works again.
struct StatusLog {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> calls;
    FileReader::StatusFunction function() {
        return [this](bool ok, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.emplace_back(ok, text);
        };
    }
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
    // Throws std::out_of_range for an index that has not been filled yet, so the tests wait for
    // size() first.
    std::pair<bool, std::string> at(std::size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.at(i);
    }
};

class FileReaderTest : public ::testing::Test {
protected:
    TempRoot temp;
    // Must stay declared before logger: recordingLogger assigns this pointer while logger is being
    // initialised, and members are initialised in declaration order.
    Poco::AutoPtr<RecordingChannel> channel;
    Poco::Logger& logger = recordingLogger("file-reader-test", channel);
    StatusLog status;

    // The resolver captures name by value because the reader keeps it beyond this call. The status
    // function points into the fixture, which outlives a reader held by the test body.
    std::unique_ptr<FileReader> makeReader(const std::string& name, FileOptions options = {}) {
        return std::make_unique<FileReader>(
            "f1", name, logger, options,
            [name](fs::path& path, std::string& error) { return resolveFilePath(name, path, error); },
            status.function());
    }
    // A failed ASSERT returns from this helper only; the test is marked as failed but carries on
    // after the call.
    void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    // Single quotes protect spaces in the path from the shell, but a name containing a single
    // quote would end the quoting early.
    std::string quoted(const std::string& name) { return "'" + (temp.files() / name).string() + "'"; }
};

} // namespace

// The part after "/fields/" must not be empty: "/fields//" passes because a second slash follows,
// while "/fields/" is refused. Matching is case-sensitive and starts at the leading slash.
TEST(FileReaderPaths, PublishedPaths) {
    for (const std::string p : {"/revision", "/modified", "/format", "/content", "/fields/a", "/fields//"})
        EXPECT_TRUE(isPublishedPath(p)) << p;
    for (const std::string p : {"/fields/", "/Revision", "/content/x", "", "/write", "fields/a"})
        EXPECT_FALSE(isPublishedPath(p)) << p;
    // With the automatic format the file extension decides, whatever its letter case; an
    // explicitly chosen format wins over the extension.
    EXPECT_EQ(effectiveFormat(kFormatAuto, "/x/a.JSON"), kFormatJson);
    EXPECT_EQ(effectiveFormat(kFormatCsv, "/x/a.json"), kFormatCsv);
}

// Three unpublished paths and one empty callback are refused. That watching is still false shows
// that a refused call does not start the watcher either.
TEST_F(FileReaderTest, RefusedSubscriptionsRegisterNothing) {
    auto reader = makeReader("a.txt");
    Recorder rec;
    EXPECT_FALSE(reader->subscribe("k", "/fields/", rec.callback()));
    EXPECT_FALSE(reader->subscribe("k", "/Revision", rec.callback()));
    EXPECT_FALSE(reader->subscribe("k", "/content/x", rec.callback()));
    EXPECT_FALSE(reader->subscribe("k", "/content", FileReader::Callback()));
    EXPECT_FALSE(reader->revisionState().watching);
}

TEST_F(FileReaderTest, DeliversValuesAndChanges) {
    temp.write("np.xml", "<np><title>One</title><artist>A</artist></np>");
    auto reader = makeReader("np.xml");
    Recorder rec, second;
    ASSERT_TRUE(reader->subscribe("/File/fields/np/title", "/fields/np/title", rec.callback()));
    ASSERT_TRUE(reader->subscribe("rev", "/revision", rec.callback()));
    ASSERT_TRUE(reader->subscribe("artist", "/fields/np/artist", rec.callback()));
    ASSERT_TRUE(reader->subscribe("fmt", "/format", rec.callback()));
    ASSERT_TRUE(reader->subscribe("title2", "/fields/np/title", second.callback()));
    // Waiting for the revision as well as the title makes sure that the first document has been
    // delivered before the file is changed.
    ASSERT_TRUE(eventually([&] { return rec.saw("/File/fields/np/title", "One") && rec.saw("rev", "1"); }));
    EXPECT_TRUE(eventually([&] { return second.saw("title2", "One"); }));
    EXPECT_EQ(rec.valuesOf("fmt"), std::vector<std::string>{"xml"});
    EXPECT_TRUE(reader->revisionState().watching);
    EXPECT_EQ(reader->revisionState().revision, 1u);

    // A change written by another program; the artist vanishes.
    shell("printf '<np><title>Two</title></np>' > " + quoted("np.xml"));
    ASSERT_TRUE(eventually([&] { return rec.saw("/File/fields/np/title", "Two"); }));
    EXPECT_TRUE(eventually([&] { return rec.saw("artist", ""); }));
    // A field that disappears is delivered once as an empty text, so the full history is "A" and
    // then "", with nothing in between.
    EXPECT_EQ(rec.valuesOf("artist"), (std::vector<std::string>{"A", ""}));
    EXPECT_TRUE(rec.saw("rev", "2"));
    EXPECT_EQ(rec.valuesOf("fmt"), std::vector<std::string>{"xml"});  // unchanged values are not repeated

    // It comes back through a rename onto the watched name.
    temp.write("np.tmp", "<np><title>Two</title><artist>B</artist></np>");
    // Both names are in the same folder, so mv is a rename: np.xml is replaced as a whole without
    // being written to. A watcher that reacted only to writes on that name would miss it.
    shell("mv " + quoted("np.tmp") + " " + quoted("np.xml"));
    ASSERT_TRUE(eventually([&] { return rec.saw("artist", "B"); }));

    // Subscribing again under one key replaces the callback and repeats the current value.
    Recorder replaced;
    ASSERT_TRUE(reader->subscribe("artist", "/fields/np/artist", replaced.callback()));
    EXPECT_TRUE(eventually([&] { return replaced.saw("artist", "B"); }));
    // Stopping is final for subscribers: watching turns false and a later subscribe is refused
    // instead of starting the watcher again.
    reader->stop();
    EXPECT_FALSE(reader->revisionState().watching);
    EXPECT_FALSE(reader->subscribe("late", "/content", rec.callback()));
    // Successful reads, changes and the stop make no status calls; the function is for failures
    // and for the recovery after one.
    EXPECT_EQ(status.size(), 0u);
}

TEST_F(FileReaderTest, ThrowingCallbackDoesNotStopOthers) {
    temp.write("a.txt", "x");
    auto reader = makeReader("a.txt");
    Recorder rec;
    // Both subscriptions share one path, so the same document has to reach "b" although the
    // callback of "a" throws on its delivery.
    ASSERT_TRUE(reader->subscribe("a", "/content",
                                  [](const std::string&, const std::string&) { throw std::runtime_error("boom"); }));
    ASSERT_TRUE(reader->subscribe("b", "/content", rec.callback()));
    EXPECT_TRUE(eventually([&] { return rec.saw("b", "x"); }));
}

// A missing field is published as an empty text, the same value that "e" already had. Its removal
// is therefore no change, and the history keeps a single entry even though the new document has
// arrived, as "v" proves.
TEST_F(FileReaderTest, EmptyFieldThatVanishesIsNotRepeated) {
    temp.write("a.json", R"({"e":"","v":"1"})");
    auto reader = makeReader("a.json");
    Recorder rec;
    ASSERT_TRUE(reader->subscribe("e", "/fields/e", rec.callback()));
    ASSERT_TRUE(reader->subscribe("v", "/fields/v", rec.callback()));
    ASSERT_TRUE(eventually([&] { return rec.saw("v", "1"); }));
    shell("printf '{\"v\":\"2\"}' > " + quoted("a.json"));
    ASSERT_TRUE(eventually([&] { return rec.saw("v", "2"); }));
    EXPECT_EQ(rec.valuesOf("e"), std::vector<std::string>{""});
}

TEST_F(FileReaderTest, InvalidContentKeepsThePreviousDocument) {
    temp.write("a.json", R"({"v":"1"})");
    auto reader = makeReader("a.json");
    Recorder rec;
    ASSERT_TRUE(reader->subscribe("v", "/fields/v", rec.callback()));
    ASSERT_TRUE(eventually([&] { return rec.saw("v", "1"); }));
    // The shell cuts the document off after the colon, as if another program were still in the
    // middle of writing it.
    shell("printf '{\"v\":' > " + quoted("a.json"));
    // Six failed reads in a row (about 2.5 s of retries) make the reader report the failure.
    ASSERT_TRUE(eventually([&] { return status.size() == 1; }));
    EXPECT_FALSE(status.at(0).first);
    // rfind with start position 0 is a prefix test; the parser's own wording follows the prefix
    // and is left open.
    EXPECT_EQ(status.at(0).second.rfind("invalid JSON: ", 0), 0u);
    // A failed read neither raises the revision nor replaces the values, so subscribers keep
    // seeing the last valid document.
    EXPECT_EQ(reader->revisionState().revision, 1u);
    EXPECT_EQ(reader->valueFor("/fields/v"), std::optional<std::string>("1"));
    // One log line for the whole run of failed reads, not one for each retry.
    EXPECT_EQ(channel->count("File 'a.json': invalid JSON: "), 1);

    shell("printf '{\"v\":\"3\"}' > " + quoted("a.json"));
    ASSERT_TRUE(eventually([&] { return rec.saw("v", "3"); }));
    // Recovery is reported apart from the new value, so it needs its own wait.
    ASSERT_TRUE(eventually([&] { return status.size() == 2; }));
    EXPECT_EQ(status.at(1), std::make_pair(true, std::string()));
    EXPECT_EQ(channel->count("File 'a.json': reading works again"), 1);
}

TEST_F(FileReaderTest, TooLargeFileIsReportedAfterRetries) {
    // One byte over the limit: 1024 KiB is 1048576 bytes.
    temp.write("big.txt", std::string(1048577, 'x'));
    auto reader = makeReader("big.txt");
    Recorder rec;
    ASSERT_TRUE(reader->subscribe("c", "/content", rec.callback()));
    ASSERT_TRUE(eventually([&] { return status.size() == 1; }));
    EXPECT_EQ(status.at(0), std::make_pair(false, std::string("the file is too large to read (1048577 bytes; the "
                                                                "reader's limit is 1024 KiB)")));
    // No valid document has been read yet, so the subscriber gets nothing at all, not even an
    // empty text.
    EXPECT_TRUE(rec.valuesOf("c").empty());
    temp.write("big.txt", "small");
    ASSERT_TRUE(eventually([&] { return rec.saw("c", "small"); }));
    EXPECT_TRUE(eventually([&] { return status.size() == 2; }));
}

TEST_F(FileReaderTest, DeletedFileBecomesAnEmptyDocument) {
    temp.write("a.txt", "line");
    auto reader = makeReader("a.txt");
    Recorder rec;
    ASSERT_TRUE(reader->subscribe("c", "/content", rec.callback()));
    ASSERT_TRUE(reader->subscribe("m", "/modified", rec.callback()));
    ASSERT_TRUE(eventually([&] { return rec.saw("c", "line"); }));
    // The deletion counts as a new document: content and modification time both become empty and
    // the revision goes from 1 to 2.
    shell("rm " + quoted("a.txt"));
    ASSERT_TRUE(eventually([&] { return rec.saw("c", ""); }));
    EXPECT_TRUE(eventually([&] { return rec.saw("m", ""); }));
    EXPECT_EQ(reader->revisionState().revision, 2u);
    EXPECT_EQ(status.size(), 0u);  // a missing file is no failure
}

TEST_F(FileReaderTest, PollsWhenChangeNotificationFails) {
    // The switch is static and affects notifiers of other tests too, so it is set before the
    // reader subscribes and put back to 0 further down.
    DirectoryNotifier::failOpensForTesting(28);
    temp.write("a.txt", "one");
    auto reader = makeReader("a.txt");
    Recorder rec;
    ASSERT_TRUE(reader->subscribe("c", "/content", rec.callback()));
    ASSERT_TRUE(eventually([&] { return rec.saw("c", "one"); }));
    // The rewrite differs in size (3 bytes to 11) and, because of the sleep, in modification time.
    // The wait that follows has to outlast the 2 s between two checks.
    shell("sleep 0.05; printf 'two, longer' > " + quoted("a.txt"));
    ASSERT_TRUE(eventually([&] { return rec.saw("c", "two, longer"); }));
    DirectoryNotifier::failOpensForTesting(0);
    // The fallback is logged once, although the file is checked again and again.
    EXPECT_EQ(channel->count("File 'a.txt': no change notification (cannot open the directory for change "
                             "notification (error 28)) -- checking the file every 2 s instead"),
              1);
}

TEST_F(FileReaderTest, SubscriptionIsRemovedWhenTheWatcherCannotStart) {
    temp.write("a.txt", "x");
    auto reader = makeReader("a.txt");
    Recorder lost, rec;
    FileReader::failThreadStartsForTesting(true);
    // The path and the callback are valid here, so the refusal comes from the failed thread start
    // alone.
    EXPECT_FALSE(reader->subscribe("lost", "/content", lost.callback()));
    FileReader::failThreadStartsForTesting(false);
    EXPECT_EQ(channel->count("File 'a.txt': cannot start the reader thread: "), 1);
    // The same reader can start its thread on a later attempt. "kept" gets the content while
    // "lost", on the same path, stays silent, which shows that the failed subscription was taken
    // out again.
    ASSERT_TRUE(reader->subscribe("kept", "/content", rec.callback()));
    ASSERT_TRUE(eventually([&] { return rec.saw("kept", "x"); }));
    EXPECT_TRUE(lost.valuesOf("lost").empty());
}

TEST_F(FileReaderTest, ReleasingTheReaderFromItsOwnCallbackIsSafe) {
    temp.write("a.txt", "x");
    std::mutex holderMutex;
    std::shared_ptr<FileReader> holder = makeReader("a.txt");
    std::weak_ptr<FileReader> weak = holder;
    std::atomic<bool> armed{false}, released{false};
    ASSERT_TRUE(holder->subscribe("c", "/content", [&](const std::string&, const std::string& value) {
        // The first delivery carries "x", and a read during the shell's rewrite may see an empty
        // file; neither may release the reader.
        if (!armed.load() || value != "y") return;
        std::shared_ptr<FileReader> last;
        {
            // The handle is moved out under the mutex and released after the lock ends, so the
            // reader's destructor does not run while holderMutex is held. A thread cannot join
            // itself, so that destructor must manage without waiting for the watcher thread.
            std::lock_guard<std::mutex> lock(holderMutex);
            last.swap(holder);
        }
        last.reset();  // the last handle goes away on the watcher thread itself
        released = true;
    }));
    armed = true;  // only once subscribe has returned may the callback drop the reader
    shell("printf y > " + quoted("a.txt"));
    // released is set after the reset, so once it is true the weak pointer must already have
    // expired.
    ASSERT_TRUE(eventually([&] { return released.load(); }));
    EXPECT_TRUE(weak.expired());
}

TEST_F(FileReaderTest, UnresolvableNameIsReportedAsFailure) {
    // Built by hand instead of with makeReader, because the resolver has to fail with a fixed
    // text.
    auto reader = std::make_unique<FileReader>(
        "f1", "bad", logger, FileOptions{},
        [](fs::path&, std::string& error) {
            error = "'..' is not allowed in the file name";
            return false;
        },
        status.function());
    Recorder rec;
    // The name is not resolved as a condition of subscribing: the call succeeds, and the
    // resolver's text arrives later through the status function unchanged, and in the log behind
    // the file name.
    ASSERT_TRUE(reader->subscribe("c", "/content", rec.callback()));
    ASSERT_TRUE(eventually([&] { return status.size() == 1; }));
    EXPECT_EQ(status.at(0), std::make_pair(false, std::string("'..' is not allowed in the file name")));
    EXPECT_EQ(channel->count("File 'bad': '..' is not allowed in the file name"), 1);
}
