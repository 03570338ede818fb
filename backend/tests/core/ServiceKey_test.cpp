// The service key outlasts a restart, is kept for the service's user alone, and is made anew only
// where none was kept.

#include "core/ServiceKey.h"

#include <gtest/gtest.h>

#include <Poco/TemporaryFile.h>

#include <fstream>
#include <thread>
#include <sys/stat.h>

namespace tvq {
namespace {

TEST(ServiceKey, KeptOwnerOnlyAndTheSameAfterALoadAgain)
{
    Poco::TemporaryFile file;
    std::string error;
    ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error;
    const auto first = ServiceKey::mac("record version", "fields");
    struct stat info{};
    ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
    // The mask leaves the permission bits, as st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error; // a restart
    // Equal only if the second load read back the key that the first one wrote.
    EXPECT_EQ(ServiceKey::mac("record version", "fields"), first);
    EXPECT_NE(ServiceKey::mac("device cookie", "fields"), first) << "each purpose its own key";
    EXPECT_NE(ServiceKey::mac("record version", "other fields"), first);
}

TEST(ServiceKey, ABrokenOrMissingKeyIsMadeAnewAndKept)
{
    for (const char* content : {"", "short", "a key that is far longer than thirty-two bytes ....."}) {
        Poco::TemporaryFile file;
        // Poco::TemporaryFile only picks a name, so the empty content leaves the path without a
        // file: that is the missing key.
        if (*content) {
            std::ofstream(file.path()) << content;
        }
        std::string error;
        ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error;
        const auto made = ServiceKey::derived("record version");
        ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error;
        EXPECT_EQ(ServiceKey::derived("record version"), made) << "'" << content << "'";
    }
}

TEST(ServiceKey, AKeyThatCannotBeKeptStandsInForThisRun)
{
    std::string error;
    EXPECT_FALSE(ServiceKey::load("/nonexistent-folder/service.key", error));
    EXPECT_FALSE(error.empty());
    // The load has failed, yet a key is in force and answers the same when asked twice.
    const auto runKey = ServiceKey::derived("record version");
    EXPECT_EQ(ServiceKey::derived("record version"), runKey);
}

// Two services started at once where no key was kept yet run with the one key kept.
TEST(ServiceKey, StartsAtOnceTakeTheOneKeyKept)
{
    // A race shows only now and then, so it is run 200 times, each round on a new path with no
    // file.
    for (int round = 0; round < 200; ++round) {
        Poco::TemporaryFile file;
        std::string errors[2];
        // Each load writes its own error string, and both are read only after the join, so they
        // need no lock.
        std::thread other([&] { ServiceKey::load(file.path(), errors[1]); });
        ServiceKey::load(file.path(), errors[0]);
        other.join();
        ASSERT_TRUE(errors[0].empty() && errors[1].empty()) << errors[0] << errors[1];
        // Both loads ran in this one process. Whichever key is in force now must be the one in the
        // file, or the load below would bring in another.
        const auto running = ServiceKey::derived("record version");
        std::string error;
        ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error; // a restart
        ASSERT_EQ(ServiceKey::derived("record version"), running) << "round " << round;
    }
}

} // namespace
} // namespace tvq
