// Spooled bodies are charged before they are written: per caller and, in all, a share of the
// free disk beyond room kept; a refusal says why and is logged once in a while; the spool folder
// comes back when it was removed.

#include "service/front/SpoolBudget.h"
#include "service/front/SpoolFolder.h"

#include "support/LogCapture.h"

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>
#include <unistd.h>

namespace tvq {
namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

struct FakeDisk {
    std::atomic<std::uint64_t> free{1024 * MiB};
    bool known = true;
    SpoolBudget::FreeSpace reader()
    {
        return [this]() -> std::optional<std::uint64_t> {
            if (!known)
                return std::nullopt;
            return free.load();
        };
    }
};

SpoolBudget::Limits spoolLimits(std::uint64_t perCaller, unsigned share, std::uint64_t keep)
{
    SpoolBudget::Limits l;
    l.perCaller = perCaller;
    l.sharePercent = share;
    l.keepFree = keep;
    // The caller's share of the whole, the reserve and the part for callers holding few have tests
    // of their own.
    l.callerPercent = 100;
    l.reservePercent = 0;
    l.forFewPercent = 0;
    return l;
}

TEST(SpoolBudget, EachCallerHoldsItsOwnShareAndGetsItBackWhenItsBodiesEnd) {
    test::LogCapture log;
    FakeDisk disk;
    auto budget = SpoolBudget::withFreeSpace(spoolLimits(100 * MiB, 100, 0), disk.reader(), log.logger());
    std::string why;
    auto first = budget->charge({"session a", "a session from 10.0.0.1"});
    auto second = budget->charge({"session a", "a session from 10.0.0.2"});
    ASSERT_TRUE(first.holdUpTo(64 * MiB, why)) << why;
    EXPECT_FALSE(second.holdUpTo(64 * MiB, why)) << "two 64 MiB bodies pass the caller's 100 MiB";
    EXPECT_NE(why.find("spool budget of a session from 10.0.0.2 is full"), std::string::npos) << why;
    EXPECT_EQ(why.find("session a"), std::string::npos) << "the key is never shown: " << why;
    EXPECT_EQ(second.held(), 0u) << "a refused charge holds nothing";
    EXPECT_EQ(budget->heldBy("session a"), 64 * MiB);

    auto other = budget->charge({"address 10.0.0.9", "10.0.0.9"});
    EXPECT_TRUE(other.holdUpTo(64 * MiB, why)) << "another caller is not refused for the first one's bodies: " << why;

    first.release();
    EXPECT_TRUE(second.holdUpTo(64 * MiB, why)) << why;
    other = SpoolBudget::Charge();
    second = SpoolBudget::Charge();
    EXPECT_EQ(budget->bytesHeld(), 0u);
    EXPECT_EQ(budget->heldBy("session a"), 0u);
}

TEST(SpoolBudget, AllCallersTogetherGetAShareOfTheFreeSpaceBeyondTheRoomKept) {
    test::LogCapture log;
    FakeDisk disk;
    disk.free = 264 * MiB;
    // Half of what is free beyond 64 MiB: 100 MiB for all spool files.
    auto budget = SpoolBudget::withFreeSpace(spoolLimits(1024 * MiB, 50, 64 * MiB), disk.reader(), log.logger());
    std::string why;
    auto a = budget->charge({"a", "a"});
    auto b = budget->charge({"b", "b"});
    ASSERT_TRUE(a.holdUpTo(60 * MiB, why)) << why;
    // What is written leaves the free space read; it must not shrink the share.
    a.written(60 * MiB);
    disk.free = 204 * MiB;
    ASSERT_TRUE(b.holdUpTo(40 * MiB, why)) << why;
    auto c = budget->charge({"c", "c"});
    EXPECT_FALSE(c.holdUpTo(1 * MiB, why));
    EXPECT_NE(why.find("the disk is too full for request bodies"), std::string::npos) << why;

    // A disk that others filled leaves no room beyond what is kept.
    a.release();
    b.release();
    disk.free = 60 * MiB;
    EXPECT_FALSE(c.holdUpTo(1, why));
    disk.known = false;
    EXPECT_FALSE(c.holdUpTo(1, why));
    EXPECT_NE(why.find("could not be read"), std::string::npos) << why;
}

TEST(SpoolBudget, TheFirstRefusalInAWhileIsLoggedWithItsReason) {
    test::LogCapture log;
    FakeDisk disk;
    auto budget = SpoolBudget::withFreeSpace(spoolLimits(1 * MiB, 100, 0), disk.reader(), log.logger());
    std::string why;
    auto c = budget->charge({"x", "10.1.2.3"});
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(c.holdUpTo(2 * MiB, why));
    EXPECT_EQ(log.count("request body refused"), 1u);
    EXPECT_EQ(log.count("spool budget of 10.1.2.3 is full", Poco::Message::PRIO_WARNING), 1u);
}

// Charges of callers, held until cleared; the last refusal.
struct Holds {
    SpoolBudget& budget;
    struct {
        std::vector<SpoolBudget::Charge> held;
        std::string why;
    } last = {};
    bool operator()(const SpoolBudget::Caller& who, std::uint64_t bytes) {
        auto c = budget.charge(who);
        const bool ok = c.holdUpTo(bytes, last.why);
        last.held.push_back(std::move(c));
        return ok;
    }
};

// Each user holds at most a share of the spool budget (never less than the largest body while
// there is that much), and the last part is kept for loopback and admins: one user's uploads,
// however many, leave another user and the administrator room.
TEST(SpoolBudget, OneUserTakesItsShareAndTheReserveStaysForTheAdministrator) {
    test::LogCapture log;
    FakeDisk disk;
    disk.free = 864 * MiB; // half of what is free beyond 64 MiB: 400 MiB for all spool files
    SpoolBudget::Limits l; // the service's own: a quarter each, at least 64 MiB, a quarter kept
    l.forFewPercent = 0;   // the part for callers holding few has a test of its own
    auto budget = SpoolBudget::withFreeSpace(l, disk.reader(), log.logger());
    const SpoolBudget::Caller viewer{"proxy 10.0.0.5 user v", "user \"v\" via 10.0.0.5", false};
    const SpoolBudget::Caller other{"proxy 10.0.0.5 user w", "user \"w\" via 10.0.0.5", false};
    const SpoolBudget::Caller admin{"session s", "a session from 10.0.0.7", true};
    Holds hold{*budget};
    auto& [held, why] = hold.last;
    EXPECT_TRUE(hold(viewer, 60 * MiB)) << why;
    EXPECT_FALSE(hold(viewer, 60 * MiB)) << "a second 60 MiB body passes the user's 100 MiB";
    EXPECT_NE(why.find("spool budget of user \"v\" via 10.0.0.5 is full"), std::string::npos) << why;
    EXPECT_TRUE(hold(viewer, 40 * MiB)) << why;
    EXPECT_TRUE(hold(other, 100 * MiB)) << "another user is not refused for the first one's bodies: " << why;
    EXPECT_TRUE(hold(SpoolBudget::Caller{"address 10.0.0.9", "10.0.0.9", false}, 100 * MiB)) << why;
    // 300 of 400 MiB held: the rest is the reserve.
    EXPECT_FALSE(hold(SpoolBudget::Caller{"address 10.0.0.8", "10.0.0.8", false}, 1 * MiB));
    EXPECT_NE(why.find("kept for loopback and admins"), std::string::npos) << why;
    EXPECT_TRUE(hold(admin, 64 * MiB)) << "the administrator's import: " << why;
    EXPECT_EQ(budget->bytesHeld(), 364 * MiB);
    held.clear();
    EXPECT_EQ(budget->bytesHeld(), 0u);

    // A small disk: the share is still the largest body, as long as there is that much.
    disk.free = 224 * MiB; // 80 MiB for all
    auto small = budget->charge(viewer);
    EXPECT_TRUE(small.holdUpTo(60 * MiB, why)) << why;
}

// One client holds at most one caller's share however many logins it has; clients that fill their
// shares leave another user's import room (the part for callers holding few), and the reserve is
// the administrator's.
TEST(SpoolBudget, ManyLoginsOfOneClientHoldOneShareAndANewcomerStillFits) {
    test::LogCapture log;
    FakeDisk disk;
    disk.free = 864 * MiB; // 400 MiB for all spool files: 100 per caller, 100 kept, 40 for holders of few
    auto budget = SpoolBudget::withFreeSpace(SpoolBudget::Limits{}, disk.reader(), log.logger());
    Holds hold{*budget};
    auto& [held, why] = hold.last;
    const auto login = [](int n, const char* client) {
        return SpoolBudget::Caller{"session " + std::to_string(n), "a session from 10.0.0.5", false, client};
    };
    EXPECT_TRUE(hold(login(0, "client 10.0.0.5"), 60 * MiB)) << why;
    EXPECT_FALSE(hold(login(1, "client 10.0.0.5"), 60 * MiB)) << "a second login of the client";
    EXPECT_NE(why.find("the spool budget of the client of a session from 10.0.0.5 is full: the request bodies of "
                       "all its logins hold 60.0 MiB of 100.0 MiB"),
              std::string::npos)
        << why;
    EXPECT_TRUE(hold(login(2, "client 10.0.0.5"), 40 * MiB)) << why;
    // Two more clients fill their shares until holders of many are refused.
    EXPECT_TRUE(hold(login(3, "client 10.0.0.6"), 100 * MiB)) << why;
    EXPECT_TRUE(hold(login(4, "client 10.0.0.7"), 60 * MiB)) << why;
    EXPECT_FALSE(hold(login(5, "client 10.0.0.8"), 20 * MiB)) << "past what holders of many may take";
    EXPECT_NE(why.find("kept for loopback and admins and for callers holding at most 16.0 MiB"), std::string::npos)
        << why;
    // Another user's 2 MB import, and the administrator's past the part for few.
    EXPECT_TRUE(hold(login(6, "client 10.0.0.9"), 2 * MiB)) << why;
    EXPECT_TRUE(hold({"loopback", "this machine", true, ""}, 64 * MiB)) << why;
    held.clear();
    EXPECT_EQ(budget->bytesHeld(), 0u);
}

TEST(SpoolFolder, ARemovedFolderIsMadeAgain) {
    Poco::TemporaryFile parent;
    const std::string folder = parent.path() + "/tmp";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0) {
            ASSERT_TRUE(spoolFolderFreeBytes(folder).has_value()) << "free space of a missing folder";
        } else {
            const int fd = openSpoolFile(folder);
            ASSERT_GE(fd, 0) << "a spool file in a missing folder";
            ASSERT_EQ(::write(fd, "x", 1), 1);
            ::close(fd);
        }
        EXPECT_TRUE(Poco::File(folder).isDirectory());
        Poco::File(folder).remove(true);
    }
}

} // namespace
} // namespace tvq
