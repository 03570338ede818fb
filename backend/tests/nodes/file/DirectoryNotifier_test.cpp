/*
 * Exercises a notifier that watches one file name inside a directory and reports each wait as
 * changed, timed out, woken or broken. The tests make real file system changes and then wait, so
 * an event has to survive until the next waitForChange call.
 */
#include "nodes/file/DirectoryNotifier.h"

#include "nodes/file/FileTestSupport.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;
using tvq::nodes::testing::TempRoot;
using Result = DirectoryNotifier::WaitResult;

TEST(DirectoryNotifier, ReportsOnlyTheWatchedName) {
    TempRoot temp;
    DirectoryNotifier notifier;
    std::string error;
    ASSERT_TRUE(notifier.open(temp.files(), "np.xml", error)) << error;

    // The write does raise activity in the directory; it must be filtered out instead of ending
    // the wait as a change.
    temp.write("other.txt", "x");
    EXPECT_EQ(notifier.waitForChange(100), Result::TimedOut);
    temp.write("np.xml", "x");
    EXPECT_EQ(notifier.waitForChange(5000), Result::Changed);

    temp.write("np.tmp", "y");
    EXPECT_EQ(notifier.waitForChange(100), Result::TimedOut);
    // Renaming onto the watched name counts as a change, so files replaced through a temporary
    // name are noticed.
    std::filesystem::rename(temp.files() / "np.tmp", temp.files() / "np.xml");
    EXPECT_EQ(notifier.waitForChange(5000), Result::Changed);

    temp.write("NP.XML", "z");  // names differ by case: another file here
    EXPECT_EQ(notifier.waitForChange(100), Result::TimedOut);
}

TEST(DirectoryNotifier, WakeAndBreak) {
    TempRoot temp;
    DirectoryNotifier notifier;
    // Waiting and waking work before open, and a wake sent ahead of the wait is remembered.
    EXPECT_EQ(notifier.waitForChange(0), Result::TimedOut);
    notifier.wake();
    EXPECT_EQ(notifier.waitForChange(5000), Result::Woken);
    EXPECT_EQ(notifier.waitForChange(0), Result::TimedOut);  // the wake-up resets itself

    std::filesystem::create_directories(temp.files() / "sub");
    std::string error;
    ASSERT_TRUE(notifier.open(temp.files() / "sub", "a.txt", error));
    // Removing the watched directory itself ends the wait as Broken, not as a timeout.
    std::filesystem::remove_all(temp.files() / "sub");
    EXPECT_EQ(notifier.waitForChange(5000), Result::Broken);
}

TEST(DirectoryNotifier, OpenFailures) {
    TempRoot temp;
    DirectoryNotifier notifier;
    std::string error;
    EXPECT_FALSE(notifier.open(temp.files() / "missing", "a.txt", error));
    EXPECT_EQ(error, "cannot open the directory for change notification (error 2)");
    // The forced error is static state shared by notifiers, so it is set back to 0 before later
    // tests can open directories.
    DirectoryNotifier::failOpensForTesting(24);
    EXPECT_FALSE(notifier.open(temp.files(), "a.txt", error));
    DirectoryNotifier::failOpensForTesting(0);
    EXPECT_EQ(error, "cannot open the directory for change notification (error 24)");
    EXPECT_FALSE(notifier.isOpen());
}
