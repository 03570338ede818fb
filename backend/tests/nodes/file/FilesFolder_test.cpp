/*
 * Checks the functions that turn a configured file name into a path and read it, along with the
 * small helpers around them. A name goes through text rules first, then is resolved with links
 * followed and compared with the files folder, and the read checks the opened file once more. The
 * tests use real links, pipes and folders below a TempRoot, and compare complete error texts, so a
 * change of wording in the code has to be repeated here. The folder setting is shared by the whole
 * process.
 */
#include "nodes/file/FilesFolder.h"

#include "nodes/file/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tvq::nodes;
using tvq::nodes::testing::TempRoot;
namespace fs = std::filesystem;

namespace {

int sh(const std::string& command) { return std::system(command.c_str()); }

// Expected when a single letter and a colon open the name, as in "C:" or "a:b.txt"; a colon
// further along gives kColon instead.
const std::string kPlain =
    "use a plain file name like nowplaying.txt (a drive without a folder, or a folder without a drive, is not allowed)";
const std::string kColon =
    "':' is not allowed in the file name (no drive letters inside the name, no alternate data streams)";

} // namespace

TEST(FilesFolder, FileNameRules) {
    // An empty text means that the name passes. Both slash kinds separate components, and '..'
    // gets its own message ahead of the rule on trailing dots. Device names are matched in any
    // letter case on the part before the first dot, without trailing spaces: "nul .log" is caught
    // as "nul", while "COM0", "CONSOLE" and ".con" are not on the list.
    const std::pair<std::string, std::string> cases[] = {
        {"nowplaying.txt", ""},
        {"news/now.txt", ""},
        {"news\\now.txt", ""},
        {"now playing.txt", ""},
        {"", "no file name configured"},
        {"a\x01.txt", "control characters are not allowed in the file name"},
        {"a\x7f", "control characters are not allowed in the file name"},
        {"a*.txt", "the character '*' is not allowed in the file name"},
        {"a|b", "the character '|' is not allowed in the file name"},
        {"news/", "the name must end with a file name, not a folder separator"},
        {"news\\", "the name must end with a file name, not a folder separator"},
        {"C:nowplaying.txt", kPlain},
        {"C:", kPlain},
        {"a:b.txt", kPlain},
        {"C:\\elsewhere\\x.txt", kPlain},
        {"x.txt:stream", kColon},
        {"sub/a:b.txt", kColon},
        {"..\\x.txt", "'..' is not allowed in the file name"},
        {"a/../x.txt", "'..' is not allowed in the file name"},
        {"a./x.txt", "a name component must not end with a dot or a space ('a.')"},
        {"a /x.txt", "a name component must not end with a dot or a space ('a ')"},
        {"con", "'con' is a reserved device name"},
        {"sub/CON.txt", "'CON.txt' is a reserved device name"},
        {"nul .log", "'nul .log' is a reserved device name"},
        {"Com1", "'Com1' is a reserved device name"},
        {"LPT9.csv", "'LPT9.csv' is a reserved device name"},
        {"COM0", ""},
        {"CONSOLE", ""},
        {".con", ""},
        {"/abs/x.txt", ""},  // absolute names pass the name rules; containment decides
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(checkFileName(name), text) << name;
}

TEST(FilesFolder, FolderSetting) {
    TempRoot t;
    EXPECT_EQ(filesDirectory(), t.root() / "files");
    // A relative setting is placed below the data root, with a backslash taken as a separator; an
    // absolute one replaces the root altogether.
    setFilesDirectory("texts");
    EXPECT_EQ(filesDirectory(), t.root() / "texts");
    setFilesDirectory("a\\b");
    EXPECT_EQ(filesDirectory(), t.root() / "a" / "b");
    setFilesDirectory("/srv/share/texts");
    EXPECT_EQ(filesDirectory(), fs::path("/srv/share/texts"));
    // Undoes the change to the global setting, so that it does not leak into later tests.
    setFilesDirectory("");
}

TEST(FilesFolder, ResolveAcceptsNamesInsideTheFolder) {
    TempRoot t;
    fs::path p;
    std::string error;
    // None of these files exist; resolving a name does not require the file to be there.
    for (const std::string name : {"nowplaying.txt", "news/now.txt", "news\\now.txt", "  nowplaying.txt  "}) {
        ASSERT_TRUE(resolveFilePath(name, p, error)) << name << ": " << error;
        EXPECT_TRUE(isInsideFolder(t.files(), p)) << p;
    }
    // p still holds the result of the last round, the name padded with spaces, so this shows that
    // outer spaces are trimmed.
    EXPECT_EQ(p, t.files() / "nowplaying.txt");
    ASSERT_TRUE(resolveFilePath((t.files() / "abs.txt").string(), p, error)) << error;
    EXPECT_EQ(p, t.files() / "abs.txt");
}

TEST(FilesFolder, ResolveRefusals) {
    TempRoot t;
    // These two siblings would slip through a comparison that ignores letter case or one that only
    // looks for a common text prefix.
    fs::create_directories(t.root() / "FILES");
    fs::create_directories(t.root() / "files-other");
    fs::create_directories(t.root() / "outside");
    fs::create_directories(t.files() / "folder");
    std::ofstream(t.root() / "secret.txt") << "secret";
    ASSERT_EQ(sh("ln -s '" + (t.root() / "outside").string() + "' '" + (t.files() / "out").string() + "'"), 0);
    ASSERT_EQ(sh("ln -s '" + (t.root() / "secret.txt").string() + "' '" + (t.files() / "link.txt").string() + "'"),
              0);
    const std::string notInside = "the file must be inside the files directory (" + t.files().string() +
                                  "); a folder link that points elsewhere does not count";
    // The names pass or fail at different stages. "\etc\passwd" becomes an absolute path once its
    // backslashes are read as separators, "." resolves to the files folder itself, which does not
    // count as inside, and the byte 0xFF cannot occur in UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"../x", "'..' is not allowed in the file name"},
        {"/etc/passwd", notInside},
        {"\\etc\\passwd", notInside},
        {(t.root() / "FILES" / "x.txt").string(), notInside},        // sibling differing in case only
        {(t.root() / "files-other" / "x.txt").string(), notInside},  // sibling sharing the prefix
        {"out/x.txt", notInside},                                    // folder link pointing elsewhere
        {"link.txt", notInside},                                     // file link pointing elsewhere
        {".", notInside},
        {"folder", "the path is a directory, not a file (" + (t.files() / "folder").string() + ")"},
        {"a\xFF.txt", "cannot resolve the path: the text is not valid UTF-8"},
    };
    for (const auto& [name, text] : cases) {
        // Fresh variables for each case, so that a message left over from the previous one cannot
        // satisfy the comparison.
        fs::path p;
        std::string error;
        EXPECT_FALSE(resolveFilePath(name, p, error)) << name;
        EXPECT_EQ(error, text) << name;
    }
}

TEST(FilesFolder, LinkInsideTheFolderIsFollowed) {
    TempRoot t;
    fs::create_directories(t.files() / "real");
    ASSERT_EQ(sh("ln -s real '" + (t.files() / "alias").string() + "'"), 0);
    fs::path p;
    std::string error;
    ASSERT_TRUE(resolveFilePath("alias/a.txt", p, error)) << error;
    // The result names the real folder, not the alias, and it is this resolved path that is
    // compared with the files folder.
    EXPECT_EQ(p, t.files() / "real" / "a.txt");
}

TEST(FilesFolder, ReadOutcomes) {
    TempRoot t;
    t.write("a.txt", "hello");
    std::string content, error;
    FileStat stat;
    // The limit is inclusive: 5 bytes fit a limit of 5 and are too large for 4.
    EXPECT_EQ(readFileSafely(t.files() / "a.txt", 5, content, stat, error), ReadOk);
    EXPECT_EQ(content, "hello");
    EXPECT_TRUE(stat.exists);
    EXPECT_EQ(stat.size, 5u);
    EXPECT_GT(stat.modifiedNs, 0);
    // The data gathered while reading equals a separate statFile call, so the two can be compared
    // to detect a change.
    EXPECT_EQ(statFile(t.files() / "a.txt"), stat);

    EXPECT_EQ(readFileSafely(t.files() / "a.txt", 4, content, stat, error), ReadTooLarge);
    // The earlier "hello" is cleared, so a refused read leaves no old content behind, while stat
    // still tells the real size.
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(stat.size, 5u);

    // A missing file has its own outcome and no error text; the same holds if its folder is
    // missing.
    EXPECT_EQ(readFileSafely(t.files() / "missing.txt", 10, content, stat, error), ReadMissing);
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(stat.exists);
    EXPECT_EQ(readFileSafely(t.files() / "nofolder" / "x.txt", 10, content, stat, error), ReadMissing);

    fs::create_directories(t.files() / "dir");
    EXPECT_EQ(readFileSafely(t.files() / "dir", 10, content, stat, error), ReadFailed);
    EXPECT_EQ(error, "the path is a directory, not a file (" + (t.files() / "dir").string() + ")");
    // For statFile, something that is not a regular file counts as not existing.
    EXPECT_FALSE(statFile(t.files() / "dir").exists);
}

TEST(FilesFolder, FifoIsRefusedWithoutHanging) {
    TempRoot t;
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so a plain open would hang the test.
    ASSERT_EQ(sh("mkfifo '" + (t.files() / "pipe.txt").string() + "'"), 0);
    fs::path p;
    std::string error, content;
    // Resolving refuses directories but lets a pipe through; the check for a regular file is made
    // by the read.
    ASSERT_TRUE(resolveFilePath("pipe.txt", p, error)) << error;
    FileStat stat;
    EXPECT_EQ(readFileSafely(p, 1048576, content, stat, error), ReadFailed);
    EXPECT_EQ(error, "the path is not a regular file (" + p.string() + ")");
    EXPECT_FALSE(statFile(p).exists);
}

TEST(FilesFolder, SwapAfterResolveIsRefusedOnTheOpenedFile) {
    TempRoot t;
    fs::create_directories(t.files() / "sub");
    fs::create_directories(t.root() / "outside");
    t.write("sub/a.txt", "inside");
    std::ofstream(t.root() / "outside" / "a.txt") << "outside";
    fs::path p;
    std::string error, content;
    // p is resolved while sub is still a real folder. The text of p stays the same afterwards, yet
    // it leads to outside/a.txt after the swap.
    ASSERT_TRUE(resolveFilePath("sub/a.txt", p, error)) << error;

    // The folder becomes a link to elsewhere after the name was resolved.
    ASSERT_EQ(sh("rm -r '" + (t.files() / "sub").string() + "' && ln -s '" + (t.root() / "outside").string() + "' '" +
                 (t.files() / "sub").string() + "'"),
              0);
    FileStat stat;
    // The path alone still looks right, so this outcome depends on checking where the opened file
    // really is.
    EXPECT_EQ(readFileSafely(p, 1048576, content, stat, error), ReadOutside);
    EXPECT_EQ(error, "the opened file is not inside the files directory (" + t.files().string() +
                         "); a folder link that points elsewhere does not count");
    EXPECT_TRUE(content.empty());

    // The file itself becomes a link.
    t.write("b.txt", "inside");
    ASSERT_TRUE(resolveFilePath("b.txt", p, error));
    ASSERT_EQ(sh("ln -sf '" + (t.root() / "outside" / "a.txt").string() + "' '" + p.string() + "'"), 0);
    // A link as the last component makes the open itself fail, hence ReadFailed here and not
    // ReadOutside as for the swapped folder.
    EXPECT_EQ(readFileSafely(p, 1048576, content, stat, error), ReadFailed);
    // Only the beginning is compared, because the system's own error text follows.
    EXPECT_EQ(error.rfind("cannot open the file for reading (" + p.string() + "): ", 0), 0u) << error;
    EXPECT_TRUE(content.empty());
}

// Doubled and trailing slashes do not matter, but whole elements must match: "filesX" is not
// "files", and the folder is not inside itself.
TEST(FilesFolder, ContainmentComparesElementsExactly) {
    EXPECT_TRUE(isInsideFolder("/data/files", "/data/files/a.txt"));
    EXPECT_TRUE(isInsideFolder("/data/files/", "/data//files/sub/a.txt"));
    EXPECT_FALSE(isInsideFolder("/data/files", "/data/files"));
    EXPECT_FALSE(isInsideFolder("/data/files", "/data/files/"));
    EXPECT_FALSE(isInsideFolder("/data/files", "/data/FILES/a.txt"));
    EXPECT_FALSE(isInsideFolder("/data/files", "/data/filesX/a.txt"));
    EXPECT_FALSE(isInsideFolder("/data/files", "/data"));
}

TEST(FilesFolder, LocksAreSharedAcrossLetterCase) {
    // Two spellings that differ in letter case may name one file on some file systems, so they
    // must get the same lock.
    EXPECT_EQ(lockForPath("/x/Files/A.txt"), lockForPath("/x/files/a.txt"));
    EXPECT_NE(lockForPath("/x/files/a.txt"), lockForPath("/x/files/b.txt"));
}

TEST(FilesFolder, Timestamp) {
    EXPECT_EQ(formatTimestamp(FileStat{}), "");
    // Built from local time, so the expected text holds in any time zone. tm_year counts from 1900
    // and tm_mon from 0, so 124 and 2 mean March 2024; the -1 lets mktime work out daylight
    // saving.
    struct tm local {};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    // The extra 45000000 ns are 45 ms, which must be padded to three digits as ".045".
    FileStat stat{true, 1, static_cast<int64_t>(seconds) * 1000000000LL + 45000000LL};
    EXPECT_EQ(formatTimestamp(stat), "2024-03-05 07:08:09.045");
}

TEST(FilesFolder, SystemErrorText) {
    EXPECT_EQ(systemErrorText(EACCES), "Permission denied (13)");
    // Whitespace is removed at both ends, but the space between x and y stays.
    EXPECT_EQ(trim(" \t\v\f\r\nx y\n"), "x y");
    EXPECT_EQ(trim(" \n"), "");
}
