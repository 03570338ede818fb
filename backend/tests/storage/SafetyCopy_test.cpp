/*
 * Checks the numbered copies that writeSafetyCopy puts into the "backup" folder: their names, how
 * many are kept, their permissions and what is reported on failure. File names carry the local
 * time to the second, so the tests either retry or plant files for several seconds ahead instead
 * of assuming that the clock stands still. Results are read back from the file system, while
 * failures come through the empty path, the reason and the disk-full flag.
 */
#include "ConfigTransferSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tvq;
using namespace tvq::test;
namespace fs = std::filesystem;

namespace {

class SafetyCopyTest : public ::testing::Test {
protected:
    fs::path folder() const { return fs::path(dir.str()) / "backup"; }
    // Sorted because directory iteration has no defined order. The folder must exist already, or
    // the iterator throws.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Puts a file with this tail after the prefix of the current and the next few seconds.
    void seedAroundNow(const std::string& tail)
    {
        fs::create_directories(folder());
        const Poco::Timestamp now;
        // The copy may be written a moment after the seeding, so names for now and the four
        // seconds that follow are planted; whichever of them it falls in already has a file. Local
        // time is used to match the stamps of real copies.
        for (int offset = 0; offset < 5; ++offset) {
            Poco::LocalDateTime t(Poco::Timestamp(now.epochMicroseconds() + offset * 1000000LL));
            std::ofstream(folder() /
                          ("config-before-import-" + Poco::DateTimeFormatter::format(t, "%Y%m%d-%H%M%S") + "-" + tail));
        }
    }
    // Writes a copy that is expected to succeed and shows the reported reason if it does not.
    std::string write(const std::string& text = "{}")
    {
        std::string reason;
        bool diskFull = false;
        const std::string path = transfer.writeSafetyCopy(text, reason, diskFull);
        EXPECT_FALSE(path.empty()) << reason;
        return path;
    }
    // A name ends in two digits and ".json", seven characters together: from "-08.json" this takes
    // "08".
    static std::string numberOf(const std::string& path) { return path.substr(path.size() - 7, 2); }
    static std::string stampOf(const std::string& path)
    {
        const auto name = fs::path(path).filename().string();
        // "config-before-import-" is 21 characters long, and the stamp after it has 15: eight for
        // the date, a dash and six for the time.
        return name.substr(21, 15);
    }

    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    ConfigTransfer transfer{nullptr, nullptr, nullptr, nullptr, logger, dir.str()};
};

TEST_F(SafetyCopyTest, CopiesWithinOneSecondAreNumbered)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string a = write("one"), b = write(), c = write();
        // Numbers start again with a new second, so the expected 01, 02, 03 hold only if the first
        // and last copy share a stamp.
        if (stampOf(a) != stampOf(c)) {
            fs::remove_all(folder()); // crossed a second boundary; try again from an empty folder
            continue;
        }
        EXPECT_EQ(numberOf(a), "01");
        EXPECT_EQ(numberOf(b), "02");
        EXPECT_EQ(numberOf(c), "03");
        std::ifstream in(a);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading the first copy after the other two were written shows that they did not
        // overwrite it.
        EXPECT_EQ(content, "one");
        return;
    }
    FAIL() << "could not stay within one second";
}

TEST_F(SafetyCopyTest, NumberingFollowsTheHighestNumberOfTheSecond)
{
    seedAroundNow("ab.json");
    // The next number is the highest plus one. Filling the first gap would give 01 and counting
    // the files 03, so 08 tells these apart.
    seedAroundNow("07.json");
    EXPECT_EQ(numberOf(write()), "08");
}

TEST_F(SafetyCopyTest, NamesWithoutANumberDoNotCount)
{
    seedAroundNow("ab.json");
    EXPECT_EQ(numberOf(write()), "01");
}

TEST_F(SafetyCopyTest, OnlyTheTenNewestCopiesRemain)
{
    fs::create_directories(folder());
    // Plants eleven copies with stamps from 000001 to 000011. The new one makes twelve, so keeping
    // ten removes the two oldest, checked by name below.
    for (int i = 1; i <= 11; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "config-before-import-20000101-0000%02d-01.json", i);
        std::ofstream(folder() / name) << "old";
    }
    std::ofstream(folder() / "notes.txt");
    // Shares the prefix but not the ending, so the clean-up must neither count nor delete it.
    std::ofstream(folder() / "config-before-import-.txt");
    const std::string written = write();
    const auto left = names();
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& n) { return n.rfind("config-before-import-2", 0) == 0 &&
                                                              n.size() > 5 && n.substr(n.size() - 5) == ".json"; }),
              10);
    EXPECT_EQ(std::find(left.begin(), left.end(), "config-before-import-20000101-000001-01.json"), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), "config-before-import-20000101-000002-01.json"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), "notes.txt"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), "config-before-import-.txt"), left.end());
    EXPECT_TRUE(fs::exists(written));
}

TEST_F(SafetyCopyTest, FolderAndFilesAreOwnerOnly)
{
    const std::string path = write();
    struct stat st{};
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SafetyCopyTest, FailuresGiveAReasonAndNoPath)
{
    // A regular file occupies the folder's name, so the folder cannot be created.
    std::ofstream(folder()) << "a file where the folder belongs";
    std::string reason;
    // Starts as true so that the check below proves the call itself sets it to false.
    bool diskFull = true;
    EXPECT_TRUE(transfer.writeSafetyCopy("{}", reason, diskFull).empty());
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(diskFull);
}

// A copy the file system cut short (here: a file size limit) is removed, never left to be
// restored later, and the reason is told.
TEST_F(SafetyCopyTest, ACopyCutShortIsRemoved)
{
    write(); // the folder and one whole copy
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write past the limit returns an
    // error that the code can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a short write instead of the signal
    rlimit small = before;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be set again without
    // special rights. The 8192 bytes below cannot fit into 1024.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    bool diskFull = true;
    const std::string path = transfer.writeSafetyCopy(std::string(8192, 'x'), reason, diskFull);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and handler are restored before the checks, so that output from a failing check is not
    // cut short as well.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(path.empty());
    EXPECT_NE(reason.find("could not be written completely"), std::string::npos) << reason;
    // Hitting a size limit is a failed write but not a full disk, so the flag must be cleared.
    EXPECT_FALSE(diskFull);
    EXPECT_EQ(names().size(), 1u) << "a cut copy was left";
}

} // namespace
