/*
 * Runs the file node end to end against a temporary folder: connecting, writing, rotating, showing
 * its tree and following outside changes. Writes arrive through set or action and take effect on
 * disk; results are checked in the file, in the tree's leaves and in the recorded log. Reading
 * takes two routes: tree() looks at the file when asked, while subscriptions use a reader that
 * delivers values later, so those tests wait with eventually.
 */
#include "nodes/file/FileImpl.h"

#include "nodes/file/FileTestSupport.h"

#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace tvq::nodes;
using namespace tvq::nodes::testing;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, log recorder and default configuration, plus helpers to build
// nodes and read their trees.
class FileImplTest : public ::testing::Test {
protected:
    TempRoot temp;
    // Must stay above logger: members are initialised in declaration order, and recordingLogger
    // receives this pointer.
    Poco::AutoPtr<RecordingChannel> channel;
    Poco::Logger& logger = recordingLogger("file-node-test", channel);

    // Directory and rotation limit are process-wide, so they are reset before and after each test;
    // otherwise the 10-byte limit of the rotation test would reach others.
    void SetUp() override { setFileNodeConfig("", 10485760); }
    void TearDown() override { setFileNodeConfig("", 10485760); }

    std::unique_ptr<FileImpl> node(const std::string& fileName) {
        return std::make_unique<FileImpl>("n1", "File", fileName, 0, "", &logger);
    }
    // Runs a command in another process, so the change comes from outside the node. A failed
    // assertion here ends only this helper, not the calling test.
    void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    // Single quotes guard spaces in the path for the shell; the name itself must not contain one.
    std::string quoted(const std::string& name) { return "'" + (temp.files() / name).string() + "'"; }

    // The device's leaves by name (folders give their JSON text).
    static std::map<std::string, std::string> leaves(FileImpl& n) {
        std::map<std::string, std::string> out;
        // The first tree entry is the device. The tree is requested anew on each call, so the
        // result shows the state at that moment.
        const auto device = n.tree()->getObject(0);
        const auto children = device->getArray("children");
        for (std::size_t i = 0; i < children->size(); ++i) {
            const auto leaf = children->getObject(static_cast<unsigned>(i));
            const std::string name = leaf->getValue<std::string>("name");
            if (leaf->has("value")) out[name] = leaf->getValue<std::string>("value");
            else {
                std::ostringstream json;
                Poco::JSON::Stringifier::stringify(leaf, json);
                out[name] = json.str();
            }
        }
        return out;
    }
    // Needed next to leaves(), whose map sorts by name and loses the tree's own order.
    static std::vector<std::string> leafOrder(FileImpl& n) {
        std::vector<std::string> out;
        const auto children = n.tree()->getObject(0)->getArray("children");
        for (std::size_t i = 0; i < children->size(); ++i)
            out.push_back(children->getObject(static_cast<unsigned>(i))->getValue<std::string>("name"));
        return out;
    }
};

// Collects delivered values under a lock, so callbacks can arrive on another thread while the test
// is polling.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen;
    tvq::INode::ValueCallback callback() {
        return [this](const std::string& p, const std::string& v) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.emplace_back(p, v);
        };
    }
    // Searches the whole history, so a value still counts after newer ones have followed it.
    bool saw(const std::string& p, const std::string& v) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& s : seen)
            if (s.first == p && s.second == v) return true;
        return false;
    }
};

} // namespace

TEST_F(FileImplTest, ConnectCreatesTheFile) {
    auto n = node("news/now.txt");
    EXPECT_TRUE(n->connect());
    EXPECT_EQ(n->state(), tvq::Connected);
    // Connecting creates the missing parent folder as well as the file.
    EXPECT_TRUE(fs::is_regular_file(temp.files() / "news" / "now.txt"));
    EXPECT_EQ(channel->count("File node: " + (temp.files() / "news" / "now.txt").string() +
                             " (write = replace, append = line, log = timestamped line; read as text)"),
              1);
    EXPECT_EQ(leaves(*n)["path"], (temp.files() / "news" / "now.txt").string());
}

TEST_F(FileImplTest, ConnectRefusals) {
    const std::string notInside = "the file must be inside the files directory (" + temp.files().string() +
                                  "); a folder link that points elsewhere does not count";
    // A named pipe has to be refused at opening, since a plain blocking open for writing would
    // wait for a reader.
    shell("mkfifo " + quoted("pipe.txt"));
    const std::pair<std::string, std::string> cases[] = {
        {"../x", "'..' is not allowed in the file name"},
        {"/tmp/elsewhere.txt", notInside},
        {"pipe.txt", "cannot open the file for writing (" + (temp.files() / "pipe.txt").string() + ")"},
    };
    for (const auto& [name, text] : cases) {
        auto n = node(name);
        EXPECT_FALSE(n->connect()) << name;
        EXPECT_EQ(n->state(), tvq::Failed);
        auto l = leaves(*n);
        EXPECT_EQ(l["lastError"], text);
        EXPECT_EQ(channel->count("File '" + name + "': " + text), 1);
        // The first two names are refused before a path is known, so the tree has no path and
        // reading fails for the same reason. The pipe does resolve to a path and fails only when
        // opened.
        if (name != "pipe.txt") {
            EXPECT_EQ(l["path"], "(not resolved)");
            EXPECT_EQ(l["readStatus"], text);
        }
    }
}

TEST_F(FileImplTest, WriteAppendAndLog) {
    auto n = node("out.txt");
    ASSERT_TRUE(n->connect());
    // Leaves can be addressed with or without the device name. A write stores the exact bytes, and
    // an empty value empties the file.
    EXPECT_TRUE(n->set("/write", "hello"));
    EXPECT_EQ(temp.read("out.txt"), "hello");
    EXPECT_TRUE(n->set("/File/write", ""));
    EXPECT_EQ(temp.read("out.txt"), "");
    EXPECT_TRUE(n->set("/append", ""));
    EXPECT_TRUE(n->set("/File/append", "a\nb"));
    // Append adds CRLF to whatever it gets: the empty value gives a blank line, and the line feed
    // inside "a\nb" stays as it is.
    EXPECT_EQ(temp.read("out.txt"), "\r\na\nb\r\n");
    // Empties the file so that the pattern below sees nothing but the two log lines.
    EXPECT_TRUE(n->set("/write", ""));
    EXPECT_TRUE(n->set("/log", "x\ny\rz\x01\x7f\tend\xC3\xA9"));
    EXPECT_TRUE(n->set("/log", ""));
    const std::string logged = temp.read("out.txt");
    // One log entry must stay one line, so line breaks and control bytes are written as visible
    // escapes. Tab and UTF-8 characters pass unchanged, and an empty value still gets its
    // timestamp.
    EXPECT_TRUE(std::regex_match(logged, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d x\\\\ny\\\\rz\\\\x01\\\\x7F\t"
                                                    "end\xC3\xA9\r\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \r\n")))
        << logged;
    auto l = leaves(*n);
    // Three writes, two appends and two log lines; empty values count too.
    EXPECT_EQ(l["writes"], "7");
    EXPECT_EQ(l["lastWrite"].size(), 19u);
    EXPECT_EQ(l["lastError"], "");
    // The temporary file used for replacing must not be left behind.
    EXPECT_FALSE(fs::exists(temp.files() / "out.txt.tvq-tmp"));
}

TEST_F(FileImplTest, RefusedWritesLeaveTheStateAlone) {
    auto n = node("out.txt");
    ASSERT_TRUE(n->connect());
    // Leaf names are case-sensitive. A bad path or an oversized value is the caller's mistake, so
    // it shows in lastError but the node stays connected.
    EXPECT_FALSE(n->set("/Write", "x"));
    EXPECT_EQ(leaves(*n)["lastError"], "unknown leaf '/Write' \xE2\x80\x94 expected write, append or log");
    EXPECT_FALSE(n->set("/File", "x"));
    EXPECT_FALSE(n->set("/Filewrite", "x"));
    EXPECT_EQ(n->state(), tvq::Connected);

    // Exactly 1 MiB is still accepted; one byte more is refused before anything reaches the file.
    EXPECT_TRUE(n->set("/write", std::string(1048576, 'a')));
    EXPECT_EQ(fs::file_size(temp.files() / "out.txt"), 1048576u);
    EXPECT_FALSE(n->set("/append", std::string(1048577, 'a')));
    EXPECT_EQ(leaves(*n)["lastError"], "value too large (1048577 bytes, the limit is 1 MiB)");
    EXPECT_EQ(n->state(), tvq::Connected);
    EXPECT_EQ(fs::file_size(temp.files() / "out.txt"), 1048576u);

    const auto result = n->action("/nope", "x");
    std::ostringstream json;
    result->stringify(json);
    // An action reports a refusal in its JSON result instead of throwing.
    EXPECT_EQ(json.str(), R"j({"error":"File action failed (path '/nope')","ok":false})j");
    EXPECT_TRUE(n->action("/write", "via action")->getValue<bool>("ok"));
    EXPECT_EQ(temp.read("out.txt"), "via action");
}

TEST_F(FileImplTest, Rotation) {
    setFileNodeConfig("", 10);
    auto n = node("log.txt");
    ASSERT_TRUE(n->connect());
    // Writes 22 bytes with the line end, over the 10-byte limit, yet there is no old content worth
    // moving.
    EXPECT_TRUE(n->set("/append", std::string(20, 'a')));  // an empty file never rotates
    EXPECT_FALSE(fs::exists(temp.files() / "log.txt.1"));
    // An earlier rotated file is in the way on purpose; rotation has to replace it, as one old
    // generation is kept.
    std::ofstream(temp.files() / "log.txt.1") << "older";
    // The 22 bytes already there exceed the limit, so they move to log.txt.1 first and the new
    // line starts a fresh file.
    EXPECT_TRUE(n->set("/append", "b"));
    EXPECT_EQ(temp.read("log.txt.1"), std::string(20, 'a') + "\r\n");
    EXPECT_EQ(temp.read("log.txt"), "b\r\n");
    // The limit is shown in whole megabytes, so 10 bytes appear as 0.
    EXPECT_EQ(channel->count("File 'log.txt': rotated, the old content is in " +
                             (temp.files() / "log.txt").string() + ".1 (limit 0 MB)"),
              1);

    // A limit of 0 turns rotation off. The node created earlier follows the new setting, and
    // log.txt.1 keeps its content through five more lines.
    setFileNodeConfig("", 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(n->set("/log", "line"));
    EXPECT_EQ(temp.read("log.txt.1"), std::string(20, 'a') + "\r\n");
}

TEST_F(FileImplTest, ReplaceFallsBackWhenTheTemporaryFileCannotBeWritten) {
    auto n = node("out.txt");
    ASSERT_TRUE(n->connect());
    // A directory with the temporary file's name blocks its creation, so the write has to go
    // straight to the target.
    fs::create_directories(temp.files() / "out.txt.tvq-tmp");
    EXPECT_TRUE(n->set("/write", "direct"));
    EXPECT_EQ(temp.read("out.txt"), "direct");
}

TEST_F(FileImplTest, ReplaceIsAtomicForOtherLinks) {
    auto n = node("out.txt");
    ASSERT_TRUE(n->connect());
    ASSERT_TRUE(n->set("/write", "old"));
    // Both names share one inode here. Overwriting in place would change both, so the second name
    // reveals how the replacement was done.
    shell("ln " + quoted("out.txt") + " " + quoted("hard.txt"));
    ASSERT_TRUE(n->set("/write", "new"));
    EXPECT_EQ(temp.read("out.txt"), "new");
    EXPECT_EQ(temp.read("hard.txt"), "old");  // a new file took the name; the old inode is untouched
}

TEST_F(FileImplTest, WritesThroughLinksAreRefused) {
    fs::create_directories(temp.root() / "outside");
    // The link lies inside the files folder but its target does not exist yet. Following it while
    // creating the file would make new.txt outside the folder.
    shell("ln -s '" + (temp.root() / "outside" / "new.txt").string() + "' " + quoted("dangling.txt"));
    auto n = node("dangling.txt");
    EXPECT_FALSE(n->connect());
    EXPECT_FALSE(n->set("/append", "x"));
    EXPECT_FALSE(fs::exists(temp.root() / "outside" / "new.txt"));
    EXPECT_EQ(leaves(*n)["lastError"],
              "cannot open the file for writing (" + (temp.files() / "dangling.txt").string() + ")");
}

TEST_F(FileImplTest, FailingWritesAreLoggedOncePerMinute) {
    auto n = node("d.txt");
    ASSERT_TRUE(n->connect());
    fs::remove(temp.files() / "d.txt");
    // A directory under the file's name makes each write fail for real, unlike a refused path, so
    // the node state becomes Failed.
    fs::create_directories(temp.files() / "d.txt");
    const std::string text = "the path is a directory, not a file (" + (temp.files() / "d.txt").string() + ")";
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(n->set("/write", "x"));
    EXPECT_EQ(n->state(), tvq::Failed);
    EXPECT_EQ(leaves(*n)["lastError"], text);
    // Ten equal failures leave one log line; lastError is still current in the tree.
    EXPECT_EQ(channel->count("File 'd.txt': " + text), 1);
    fs::remove(temp.files() / "d.txt");
    // One good write clears the error, restores the state and logs the recovery once.
    EXPECT_TRUE(n->set("/write", "ok"));
    EXPECT_EQ(n->state(), tvq::Connected);
    EXPECT_EQ(leaves(*n)["lastError"], "");
    EXPECT_EQ(channel->count("File 'd.txt': writing works again"), 1);
}

TEST_F(FileImplTest, TreeOfAnXmlFile) {
    temp.write("np.xml", "<np id='1'><title>Blue</title><artist>Band</artist></np>");
    auto n = node("np.xml");
    ASSERT_TRUE(n->connect());
    const std::vector<std::string> order = {"state",     "path",     "size",       "modified", "format",
                                            "revision",  "readStatus", "writes",   "lastWrite", "lastError",
                                            "content",   "fields",   "write",      "append",   "log"};
    // Clients see the leaves in this order, and the index 12 used below for write depends on it.
    EXPECT_EQ(leafOrder(*n), order);
    auto l = leaves(*n);
    EXPECT_EQ(l["state"], "connected");
    // The XML text above is 56 bytes long.
    EXPECT_EQ(l["size"], "56");
    EXPECT_EQ(l["format"], "xml");
    // The revision stays 0 because nothing has subscribed, although the tree has already read and
    // parsed the file.
    EXPECT_EQ(l["revision"], "0");
    EXPECT_EQ(l["readStatus"], "ok (utf-8)");
    // Date and time take 19 characters; a dot and three digits for milliseconds would make the 23
    // expected here.
    EXPECT_EQ(l["modified"].size(), 23u);
    // Attributes become leaves with an @ prefix, and nested elements become folders. Keys are
    // sorted inside each object, which makes the text comparable.
    EXPECT_EQ(l["fields"],
              R"({"children":[{"children":[{"name":"@id","readonly":true,"type":"string","value":"1"},)"
              R"({"name":"title","readonly":true,"type":"string","value":"Blue"},)"
              R"({"name":"artist","readonly":true,"type":"string","value":"Band"}],"name":"np","type":"folder"}],)"
              R"("name":"fields","type":"folder"})");
    const auto writeLeaf = n->tree()->getObject(0)->getArray("children")->getObject(12);
    // Writable leaves omit the readonly key instead of setting it to false.
    EXPECT_FALSE(writeLeaf->has("readonly"));
    EXPECT_EQ(writeLeaf->getValue<std::string>("type"), "text");
}

TEST_F(FileImplTest, TreeReadStatuses) {
    auto n = node("a.txt");
    // The node is not connected at all here: the tree reads the file by itself and reports
    // problems as status text.
    auto l = leaves(*n);
    EXPECT_EQ(l["readStatus"], "the file does not exist");
    EXPECT_EQ(l["size"], "");
    EXPECT_EQ(l["modified"], "");
    EXPECT_EQ(l["content"], "");
    EXPECT_EQ(l["state"], "disconnected");
    temp.write("a.txt", "");
    EXPECT_EQ(leaves(*n)["readStatus"], "empty");
    // One byte over 1 MiB, the largest size that is read.
    temp.write("a.txt", std::string(1048577, 'x'));
    EXPECT_EQ(leaves(*n)["readStatus"],
              "the file is too large to read (1048577 bytes; the reader's limit is 1024 KiB)");
    temp.write("a.txt", "\xEF\xBB\xBFx");
    EXPECT_EQ(leaves(*n)["readStatus"], "ok (utf-8-bom)");
    // The option overrides the .txt extension. The file still holds a mark and an x, which is no
    // JSON object or array.
    n->setOptions(R"({"format":"json"})");
    EXPECT_EQ(leaves(*n)["readStatus"], "invalid JSON: the document must be an object or an array");
}

TEST_F(FileImplTest, TreeShowsOnlyValidUtf8AndShortValues) {
    // The two-byte character covers bytes 300 and 301, so a cut at 300 has to step back to 299.
    std::string longValue(299, 'a');
    longValue += "\xC3\xA9zzz";
    temp.write("a.json", "{\"v\":\"" + longValue + "\"}");
    auto n = node("a.json");
    // The refused path is echoed in lastError, so its invalid byte must be replaced before it
    // reaches the JSON tree.
    n->set("/bad\xFF", "x");
    auto l = leaves(*n);
    EXPECT_EQ(l["lastError"], "unknown leaf '/bad\xEF\xBF\xBD' \xE2\x80\x94 expected write, append or log");
    const std::string fields = l["fields"];
    // Accepts the ellipsis escaped or as raw UTF-8, since either is valid JSON.
    EXPECT_TRUE(fields.find(std::string(299, 'a') + "\\u2026") != std::string::npos ||
                fields.find(std::string(299, 'a') + "\xE2\x80\xA6") != std::string::npos)
        << fields.substr(0, 80);
    // The content begins with the 6 bytes before the value, so the cut falls between plain
    // letters: 300 bytes plus the 3-byte ellipsis.
    EXPECT_EQ(l["content"].size(), 300u + 3u);
}

TEST_F(FileImplTest, TreeFieldBudget) {
    // Builds an object with n members named k0 to k(n-1), so the last name shown tells where the
    // tree stopped.
    auto members = [](int n) {
        std::string s = "{";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":1");
        return s + "}";
    };
    temp.write("a.json", members(500));
    auto n = node("a.json");
    auto l = leaves(*n);
    // Uses count because indexing the map would insert an empty entry.
    EXPECT_EQ(l.count("_truncated"), 0u);
    temp.write("a.json", members(501));
    l = leaves(*n);
    EXPECT_EQ(l["_truncated"], "not all fields are shown (501 in the file; the tree shows the first 500)");
    // k500 is the 501st field and falls outside the budget, while k499 is the last one shown.
    EXPECT_EQ(l["fields"].find("\"k500\""), std::string::npos);
    EXPECT_NE(l["fields"].find("\"k499\""), std::string::npos);

    std::string big = "[";
    for (int i = 0; i < 10001; ++i) big += (i ? "," : "") + std::string("1");
    temp.write("a.json", big + "]");
    l = leaves(*n);
    // The parser itself stops at 10000 fields, so the message gives that number and not the 10001
    // elements of the array.
    EXPECT_EQ(l["_truncated"], "not all fields are shown (10000 in the file; the tree shows the first 500)");

}

TEST_F(FileImplTest, SubscriptionsThroughTheNode) {
    temp.write("np.xml", "<np><title>One</title></np>");
    auto n = node("np.xml");
    ASSERT_TRUE(n->connect());
    Recorder rec;
    // The device itself, a foreign device name and the state leaf cannot be subscribed to; content
    // and fields can.
    EXPECT_FALSE(n->subscribe("/File", rec.callback()));
    EXPECT_FALSE(n->subscribe("/Filex/content", rec.callback()));
    EXPECT_FALSE(n->subscribe("/File/state", rec.callback()));
    EXPECT_FALSE(n->unsubscribe("/content"));  // no reader yet
    ASSERT_TRUE(n->subscribe("/content", rec.callback()));
    ASSERT_TRUE(n->subscribe("/File/content", rec.callback()));
    ASSERT_TRUE(n->subscribe("/File/fields/np/title", rec.callback()));
    // Each subscriber gets the path in the spelling it used, so the same content arrives under two
    // names.
    ASSERT_TRUE(eventually([&] {
        return rec.saw("/content", "<np><title>One</title></np>") &&
               rec.saw("/File/content", "<np><title>One</title></np>") && rec.saw("/File/fields/np/title", "One");
    }));
    // The first successful read by the reader counts as revision 1.
    EXPECT_EQ(leaves(*n)["revision"], "1");
    shell("printf '<np><title>Two</title></np>' > " + quoted("np.xml"));
    ASSERT_TRUE(eventually([&] { return rec.saw("/File/fields/np/title", "Two"); }));
    EXPECT_TRUE(n->unsubscribe("/content"));

    n->disconnect();
    EXPECT_EQ(n->state(), tvq::Disconnected);
    EXPECT_EQ(channel->count("Node file (n1) disconnect stub"), 1);
    // Disconnecting ends the reader, so subscriptions are refused and the revision falls back to
    // 0. Writing does not depend on the connection and still works.
    EXPECT_FALSE(n->subscribe("/content", rec.callback()));
    EXPECT_FALSE(n->unsubscribe("/content"));
    EXPECT_TRUE(n->set("/append", "after"));
    EXPECT_EQ(leaves(*n)["revision"], "0");
    EXPECT_EQ(leaves(*n)["writes"], "1");
}

TEST_F(FileImplTest, ReadFailureMakesTheNodeFailedUntilItRecovers) {
    temp.write("a.json", R"({"v":1})");
    auto n = node("a.json");
    ASSERT_TRUE(n->connect());
    Recorder rec;
    // The subscription matters beyond its value: it starts the reader, and the reader's failures
    // are what change the node state.
    ASSERT_TRUE(n->subscribe("/fields/v", rec.callback()));
    ASSERT_TRUE(eventually([&] { return rec.saw("/fields/v", "1"); }));
    // Unlike the tree's own reading, which reports only in readStatus, a failure in the reader
    // reaches state and lastError.
    shell("printf 'not json' > " + quoted("a.json"));
    ASSERT_TRUE(eventually([&] { return n->state() == tvq::Failed; }));
    EXPECT_EQ(leaves(*n)["lastError"], "invalid JSON: the document must be an object or an array");
    EXPECT_TRUE(n->set("/append", ""));  // a good write does not hide the pending read failure
    EXPECT_EQ(n->state(), tvq::Failed);
    // Valid content written from outside is enough to recover; no reconnect or write through the
    // node is needed.
    shell("printf '{\"v\":2}' > " + quoted("a.json"));
    ASSERT_TRUE(eventually([&] { return n->state() == tvq::Connected; }));
    EXPECT_EQ(leaves(*n)["lastError"], "");
}
