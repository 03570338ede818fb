// The update check and installer download against a local HTTPS server with a test CA.

#include "UpdateTestPeer.h"

#include "service/AppPaths.h"
#include "service/UpdateCheck.h"

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/String.h>
#include <gtest/gtest.h>

#include <fstream>

namespace tvq {
namespace {

// Hashes in memory with Poco, so the expected digests do not come from sha256File or
// installUpdate, which are under test here. The hex is lowercase, which matters where a whole
// error text is compared.
std::string sha256Of(const std::string& data) {
    Poco::Crypto::DigestEngine engine("SHA256");
    engine.update(data);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// Sorted because a directory iterator gives names in no fixed order and the tests compare them by
// index.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (Poco::DirectoryIterator it(folder), end; it != end; ++it) names.push_back(it.name());
    std::sort(names.begin(), names.end());
    return names;
}

// The value is first part * 10,000,000 + second * 1,000 + third, so 35.1106.7 gives 350,000,000 +
// 1,106,000 + 7 = 351106007. The second part counts up to four digits (11065 reads as 1106) and
// the third is capped at 999. A missing second part, an unreadable first part or a number too
// large gives 0, while the last row still fits into 64 bits.
TEST(VersionNumber, Table) {
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {{"35.1106", 351106000},     {"35.1106.7", 351106007}, {"35.1106.1234", 351106999},
                 {"35.1106.x", 351106000},   {"35.110", 350110000},    {"35.1", 350001000},
                 {"35.11065", 351106000},    {"35", 0},                {"x.1106", 0},
                 {"", 0},                    {" 35.1106", 351106000},  {"35.1106.99999999999999999999", 0},
                 {"99999999999999.1106", 0}, {"-99999999999999.1106", 0}, {"900000000000.1231.999", 9000000000001231999}};
    for (const auto& c : cases) EXPECT_EQ(versionNumber(c.text), c.value) << c.text;
}

// Both letter cases pass. The last text has the right length, so only its "g" can get it refused.
TEST(Sha256Text, OnlySixtyFourHexCharacters) {
    EXPECT_TRUE(isSha256Text(std::string(64, 'a')));
    EXPECT_TRUE(isSha256Text(std::string(64, 'F')));
    EXPECT_FALSE(isSha256Text(""));
    EXPECT_FALSE(isSha256Text(std::string(63, 'a')));
    EXPECT_FALSE(isSha256Text(std::string(63, 'a') + "g"));
}

// Each test gets its own server and its own data root. The root lies beside the served documents
// in the peer's folder, so it is removed with that folder.
class UpdateCheckTest : public ::testing::Test {
protected:
    // dataRoot is shared by the whole process, hence the saved copy. The new value needs its
    // trailing slash because the tests append file names to it directly.
    void SetUp() override {
        savedRoot_ = dataRoot;
        dataRoot = peer_.docs() + "/../root/";
        Poco::File(dataRoot).createDirectories();
    }
    // Without this, later tests in the same process would work in a folder that the peer's
    // destructor has removed.
    void TearDown() override { dataRoot = savedRoot_; }

    // Overwrites the same document on each call, so one test can try many manifests against one
    // running server.
    UpdateInfo checkManifest(const std::string& content) {
        peer_.writeDoc("manifest.txt", content);
        peer_.configure("/manifest.txt");
        return checkForUpdate();
    }

    // Constructed before SetUp and destroyed after TearDown. Its destructor also clears the update
    // settings, so none carry over to the next test.
    test::UpdateTestPeer peer_;
    std::string savedRoot_;
    // Well-formed but the digest of no served file, which is enough for tests that only read the
    // manifest.
    const std::string sha_ = std::string(64, 'a');
};

TEST_F(UpdateCheckTest, NotConfiguredAndNotHttps) {
    setUpdateSettings({});
    UpdateInfo info = checkForUpdate();
    EXPECT_EQ(info.error, "update check not configured");
    EXPECT_EQ(info.current, "35.1106");
    EXPECT_FALSE(info.available);

    // The scheme alone decides here: the expected text is the refusal, not a connection error from
    // port 1.
    setUpdateSettings({"http://127.0.0.1:1/m.txt", peer_.caFile()});
    EXPECT_EQ(checkForUpdate().error, "only https URLs are accepted");
    // Has the right scheme but no host, so it gets a different error.
    setUpdateSettings({"https://", peer_.caFile()});
    EXPECT_EQ(checkForUpdate().error, "invalid URL");
}

TEST_F(UpdateCheckTest, ManifestReading) {
    // Spaces, tabs and carriage returns around each field are dropped, while the hash keeps its
    // letter case. A version equal to the running one is no update.
    UpdateInfo same = checkManifest("35.1106 \r\n  https://h/i \r\n" + Poco::toUpper(sha_) + "\t\r\n");
    EXPECT_EQ(same.error, "");
    EXPECT_FALSE(same.available);
    EXPECT_EQ(same.latest, "35.1106");
    EXPECT_EQ(same.url, "https://h/i");
    EXPECT_EQ(same.sha256, Poco::toUpper(sha_));

    UpdateInfo newer = checkManifest("35.1107\nhttps://h/i\n" + sha_ + "\nignored\n");
    EXPECT_TRUE(newer.available);
    EXPECT_EQ(newer.error, "");

    // A version that cannot be read is not reported as an error; it just never counts as newer.
    UpdateInfo unreadable = checkManifest("abc\nhttps://h/i\n" + sha_);
    EXPECT_FALSE(unreadable.available);
    EXPECT_EQ(unreadable.error, "");

    // A line that is absent is "missing", one that is there but blank is not. After the URL, a
    // single newline leaves no third line, so the hash is missing; a second newline makes an empty
    // third line, so the hash is invalid.
    struct Case {
        std::string body;
        const char* error;
    } cases[] = {{"", "manifest: missing version"},
                 {"35.1107", "manifest: missing url"},
                 {"35.1107\nhttps://h/i", "manifest: missing sha256"},
                 {"35.1107\nhttps://h/i\n", "manifest: missing sha256"},
                 {" \nhttps://h/i\n" + sha_, "manifest: empty fields"},
                 {"35.1107\n\n" + sha_, "manifest: empty fields"},
                 {"35.1107\nhttps://h/i\n\n", "manifest: invalid sha256"},
                 {"35.1107\nhttps://h/i\nabc\n", "manifest: invalid sha256"}};
    // A failed check hands out no partial result: latest and url stay empty even where the version
    // line was fine.
    for (const auto& c : cases) {
        UpdateInfo info = checkManifest(c.body);
        EXPECT_EQ(info.error, c.error) << c.body;
        EXPECT_FALSE(info.available);
        EXPECT_EQ(info.latest, "");
        EXPECT_EQ(info.url, "");
    }
}

TEST_F(UpdateCheckTest, TransportFailures) {
    peer_.configure("/status/404");
    EXPECT_EQ(checkForUpdate().error, "HTTP 404");
    peer_.configure("/status/500");
    EXPECT_EQ(checkForUpdate().error, "HTTP 500");

    peer_.writeDoc("m.txt", "35.1107\nhttps://h/i\n" + sha_);
    peer_.configure("/short/m.txt");
    const std::string shortError = checkForUpdate().error;
    // The cut may show as an early end or as a read error, so either text is accepted.
    EXPECT_TRUE(shortError.rfind("response ended after ", 0) == 0 || shortError.rfind("read error after ", 0) == 0)
        << shortError;

    // A server whose chain the client does not trust, and one certified for another name.
    setUpdateSettings({peer_.url("/m.txt"), peer_.otherCaFile()});
    EXPECT_EQ(checkForUpdate().error.rfind("request failed: ", 0), 0u);
    // This certificate comes from the trusted CA, so only the host name can get it refused. The
    // server has the same documents, and m.txt offers 35.1107, so a client that skipped the name
    // check would report an update.
    const int wrong = peer_.startWrongNamePeer();
    setUpdateSettings({peer_.url("/m.txt", wrong), peer_.caFile()});
    UpdateInfo info = checkForUpdate();
    EXPECT_EQ(info.error.rfind("request failed: ", 0), 0u) << info.error;
    EXPECT_FALSE(info.available);
}

TEST_F(UpdateCheckTest, ManifestSizeLimit) {
    // Needed for the test CA; fetchText is given its URLs directly.
    peer_.configure("/m.txt");
    // The limit is inclusive: 1024 * 1024 = 1048576 bytes pass, and one more gives an error with
    // an empty body, not a truncated text.
    peer_.writeDoc("exact.txt", std::string(1048576, 'x'));
    peer_.writeDoc("over.txt", std::string(1048577, 'x'));
    FetchResult exact = fetchText(peer_.url("/exact.txt"), 10000);
    EXPECT_TRUE(exact.ok) << exact.error;
    EXPECT_EQ(exact.body.size(), 1048576u);
    FetchResult over = fetchText(peer_.url("/over.txt"), 10000);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "response exceeds 1024 KiB manifest limit");
    EXPECT_TRUE(over.body.empty());
}

TEST_F(UpdateCheckTest, DownloadLimitsAndShortBodies) {
    peer_.configure("/m.txt");
    const std::string target = dataRoot + "dl.bin";
    // The announced length is 128 * 1048576 + 1, one byte past the limit, and no file may remain.
    DownloadResult huge = downloadToFile(peer_.url("/huge-announce"), target, 10000);
    EXPECT_FALSE(huge.ok);
    EXPECT_EQ(huge.error, "download exceeds 128 MiB limit (Content-Length: 134217729)");
    EXPECT_FALSE(Poco::File(target).exists());

    peer_.writeDoc("inst", "installer bytes");
    // A body cut short must not leave a partial file under the target name.
    DownloadResult shortBody = downloadToFile(peer_.url("/short/inst"), target, 10000);
    EXPECT_FALSE(shortBody.ok);
    EXPECT_FALSE(Poco::File(target).exists());

    DownloadResult ok = downloadToFile(peer_.url("/inst"), target, 10000);
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.bytes, 15u);
    EXPECT_EQ(sha256File(target), sha256Of("installer bytes"));
    EXPECT_EQ(sha256File(dataRoot + "missing"), "");
    // Missing parent folders are not created; the download fails instead.
    EXPECT_EQ(downloadToFile(peer_.url("/inst"), dataRoot + "no/such/dir/x", 10000).error.rfind("cannot create ", 0),
              0u);
}

TEST_F(UpdateCheckTest, InstallVerifiesAndLeavesTheFileWithoutASession) {
    peer_.configure("/m.txt");
    const std::string data(200000, 'i');
    peer_.writeDoc("inst", data);
    const std::string folder = installerFolder();
    Poco::File(folder).createDirectories();
    // One file without the installer prefix and one with it: clearing old installers may remove
    // only the second.
    std::ofstream(folder + "/keep.txt") << "not ours";
    std::ofstream(folder + "/" + kInstallerPrefix + "old") << "old installer";

    // The hash is given in uppercase and still matches. With no session to start the installer in,
    // the result is this text and the checked file stays.
    EXPECT_EQ(installUpdate(peer_.url("/inst"), Poco::toUpper(sha256Of(data))), kNoSessionText);
    std::vector<std::string> files = filesIn(folder);
    // Stops the test here on a wrong count, since the next lines index the list.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "keep.txt");
    EXPECT_EQ(files[1].rfind(kInstallerPrefix, 0), 0u);
    EXPECT_EQ(sha256File(folder + "/" + files[1]), sha256Of(data));

    // A mismatch deletes the download; the earlier installer went before the download.
    const std::string wrong = std::string(64, 'b');
    EXPECT_EQ(installUpdate(peer_.url("/inst"), wrong),
              "SHA-256 mismatch: expected " + wrong + " got " + sha256Of(data));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"keep.txt"});

    EXPECT_EQ(installUpdate(peer_.url("/status/404"), sha256Of(data)), "download failed: HTTP 404");
    EXPECT_EQ(installUpdate("http://127.0.0.1:1/inst", sha256Of(data)), "download failed: only https URLs are accepted");
    // An empty hash is refused, not taken as leave to skip the check.
    EXPECT_EQ(installUpdate(peer_.url("/inst"), ""), "installer refused: missing or malformed sha256");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"keep.txt"});
}

}  // namespace
}  // namespace tvq
