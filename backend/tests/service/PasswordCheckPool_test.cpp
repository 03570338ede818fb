// The places for password checks: a few at once, the last kept for privileged callers and the one
// before for device holders; a line ordered when a place frees, by standing, each client's rank
// then, its checks running then and turns among clients, which guessers do not join, where an
// office's logins wait side by side up to its share and one browser's once; every wait bounded by
// what the pace of checks can meet, and ended by stop().

#include "service/sessions/PasswordCheckPool.h"

#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using Caller = PasswordCheckPool::Caller;
using namespace std::chrono_literals;

// Limits for a test: the number of open places, those kept for privileged callers, and the length
// of the line. Everything else is set so that it does not interfere: one client may fill the whole
// line, guessers wait as long as others, and no place is kept for device holders. Tests about
// those limits change them afterwards.
PasswordCheckPool::Limits checkLimits(std::size_t checks, std::size_t reserve, std::size_t waiting,
                                 std::chrono::milliseconds maxWait = test::kHangDeadline)
{
    PasswordCheckPool::Limits l;
    l.checks = checks;
    l.reserve = reserve;
    l.waiting = waiting;
    l.waitingPerClient = waiting;
    l.maxWait = maxWait;
    l.guesserWait = maxWait;
    l.deviceReserve = 0;
    return l;
}

// A check asked for on a thread of its own, as an HTTP worker would.
struct Asked {
    PasswordCheckPool::Turn turn;
    std::string refusal;
    // Set after turn and refusal are written. Being atomic, it also makes both readable for the
    // test once it is seen as true.
    std::atomic<bool> done{false};
    std::thread thread;
    // Destroying a thread that was not joined would end the process. Each test declares its pool
    // before its callers, so the join happens while the pool still exists.
    ~Asked()
    {
        if (thread.joinable())
            thread.join();
    }
    // Looks at done first, because turn may still be written by the other thread until then.
    bool granted() const { return done && static_cast<bool>(turn); }
};

// Returns as soon as the thread is started, which says nothing about whether it has reached the
// line. Tests therefore wait for waiting() to grow before they ask for the next caller, or the
// order of arrival would be left to chance.
std::unique_ptr<Asked> ask(PasswordCheckPool& pool, Caller caller)
{
    auto asked = std::make_unique<Asked>();
    // The thread keeps the plain address of the object, which stays valid when the unique_ptr is
    // moved into a vector. The caller is copied, as the argument may be gone before the thread
    // runs.
    asked->thread = std::thread([&pool, caller, a = asked.get()] {
        a->turn = pool.enter(caller, a->refusal);
        a->done = true;
    });
    return asked;
}

template <class Predicate>
bool eventually(Predicate holds)
{
    // Polls every millisecond and gives up at the deadline, so a state that never comes fails the
    // assertion around it.
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// For callers that should find a place free. It asks on the test's own thread, and the place stays
// taken while the test holds the returned turn and has not called end() on it.
PasswordCheckPool::Turn enterNow(PasswordCheckPool& pool, Caller caller)
{
    std::string refusal;
    auto turn = pool.enter(caller, refusal);
    EXPECT_TRUE(turn) << caller.key << ": " << refusal;
    return turn;
}

TEST(PasswordCheckPool, AtMostTheOpenPlacesRunAndTheNextWaitsForOne)
{
    PasswordCheckPool pool(checkLimits(2, 1, 8));
    auto a = enterNow(pool, {"a"});
    auto b = enterNow(pool, {"b"});
    // A third place exists but is the reserve, so a caller without privilege waits even though
    // only two checks are running.
    auto c = ask(pool, {"c"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    EXPECT_FALSE(c->done);
    EXPECT_EQ(pool.running(), 2u);
    a.end();
    ASSERT_TRUE(eventually([&] { return c->done.load(); }));
    EXPECT_TRUE(c->granted()) << c->refusal;
    EXPECT_EQ(pool.running(), 2u);
}

TEST(PasswordCheckPool, PrivilegedCallersTakeTheReserveAndStandFirst)
{
    PasswordCheckPool pool(checkLimits(2, 1, 8));
    auto a = enterNow(pool, {"a"});
    auto b = enterNow(pool, {"b"});
    auto guesser = ask(pool, {"guesser"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    auto admin = enterNow(pool, {"127.0.0.1", true}); // the reserve, at once
    // Open places and reserve are all taken now, so even a privileged caller has to wait.
    auto session = ask(pool, {"session", true});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 2; }));
    a.end();
    ASSERT_TRUE(eventually([&] { return session->done.load(); }));
    EXPECT_TRUE(session->granted()) << "came after the guesser, goes before it";
    EXPECT_FALSE(guesser->done);
    // Privileged callers count first against the places: the guesser's comes once two of the
    // three are free.
    b.end();
    admin.end();
    ASSERT_TRUE(eventually([&] { return guesser->granted(); }));
}

TEST(PasswordCheckPool, LowerRankGoesFirstAndAFullLineTurnsTheLastAway)
{
    PasswordCheckPool pool(checkLimits(1, 0, 2));
    auto a = enterNow(pool, {"a"});
    // The third value is the rank: the higher it is, the further back the caller stands.
    auto often = ask(pool, {"often wrong", false, 5});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    auto seldom = ask(pool, {"seldom wrong", false, 3});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 2; }));

    std::string refusal;
    // The line holds two, with ranks 5 and 3. Rank 9 would stand behind both, so it is refused
    // without displacing anyone.
    EXPECT_FALSE(pool.enter({"worse", false, 9}, refusal)) << "ranks behind everyone in a full line";
    EXPECT_NE(refusal.find("busy"), std::string::npos) << refusal;

    // Rank 0 goes ahead of both, and the one now last, with rank 5, loses its place.
    auto fresh = ask(pool, {"fresh", false, 0});
    ASSERT_TRUE(eventually([&] { return often->done.load(); }));
    EXPECT_FALSE(often->granted()) << "the last in line made room for the fresh client";
    EXPECT_NE(often->refusal.find("busy"), std::string::npos) << often->refusal;

    a.end();
    ASSERT_TRUE(eventually([&] { return fresh->done.load(); }));
    EXPECT_TRUE(fresh->granted()) << fresh->refusal;
    EXPECT_FALSE(seldom->done);
    fresh->turn.end();
    ASSERT_TRUE(eventually([&] { return seldom->granted(); }));
}

TEST(PasswordCheckPool, AnOfficesLoginsWaitSideBySideUpToItsShareAndEachClientsFirstGoesFirst)
{
    PasswordCheckPool::Limits l = checkLimits(1, 0, 4);
    // A client may have three logins waiting although the line has room for four.
    l.waitingPerClient = 3;
    PasswordCheckPool pool(l);
    auto running = enterNow(pool, {"office"});
    std::vector<std::unique_ptr<Asked>> office;
    for (int i = 0; i < 3; ++i) {
        office.push_back(ask(pool, {"office"}));
        ASSERT_TRUE(eventually([&] { return pool.waiting() == office.size(); }));
    }
    std::string refusal;
    // One place in the line is still free, so it is the share and not the length of the line that
    // refuses this login.
    EXPECT_FALSE(pool.enter({"office"}, refusal)) << "past the office's share of the line";
    EXPECT_NE(refusal.find("busy"), std::string::npos) << refusal;
    EXPECT_EQ(pool.waiting(), 3u) << "and the office's waiting logins wait on";

    auto other = ask(pool, {"other"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 4; }));
    // The fifth login for four places. The office's third stands behind the first logins of the
    // other clients, so it is the one to go, though it came before both of them.
    auto another = ask(pool, {"another"});
    ASSERT_TRUE(eventually([&] { return office.back()->done.load(); }))
        << "the full line made room: the office's last login was the one behind everyone";
    EXPECT_FALSE(office.back()->granted());

    running.end(); // the place goes to the first login of a client with none in hand
    // The office already has a check running, so its waiting logins come after those of the two
    // clients that have none, and the order of arrival does not help them.
    ASSERT_TRUE(eventually([&] { return other->granted(); })) << other->refusal;
    EXPECT_FALSE(office[0]->done);
    other->turn.end();
    ASSERT_TRUE(eventually([&] { return another->granted(); })) << another->refusal;
    another->turn.end();
    // Only two are left, since the third was turned away when the line was full.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(eventually([&] { return office[i]->granted(); })) << office[i]->refusal;
        office[i]->turn.end();
    }
}

TEST(PasswordCheckPool, OneBrowserLogsInOnceAtATimeAndAnOfficeUsesEveryOpenPlace)
{
    PasswordCheckPool pool(checkLimits(2, 0, 8));
    auto first = enterNow(pool, {"office"});
    auto second = enterNow(pool, {"office"}); // many browsers behind one address
    second.end();
    auto session = enterNow(pool, {"office", false, 0, false, "session 1"});
    std::string refusal;
    // The key is a different one and the browser the same, so the rule goes by the fifth value and
    // not by the client's address.
    EXPECT_FALSE(pool.enter({"elsewhere", false, 0, false, "session 1"}, refusal)) << "its login runs";
    EXPECT_NE(refusal.find("one login at a time"), std::string::npos) << refusal;
    // Another browser of the same office may ask, and waits only because both places are taken.
    auto waits = ask(pool, {"office", false, 0, false, "session 2"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    EXPECT_FALSE(pool.enter({"office", false, 0, false, "session 2"}, refusal)) << "its login waits";
    EXPECT_FALSE(waits->done) << "and the waiting one waits on";
    session.end();
    ASSERT_TRUE(eventually([&] { return waits->granted(); })) << waits->refusal;
}

TEST(PasswordCheckPool, AWaitEndsAtItsBoundOrWhenTheServiceStops)
{
    {
        PasswordCheckPool pool(checkLimits(1, 0, 8, 20ms));
        auto a = enterNow(pool, {"a"});
        std::string refusal;
        // Asked on the test's own thread: the call itself has to come back after the 20 ms, as the
        // place is never given up.
        EXPECT_FALSE(pool.enter({"b"}, refusal));
        EXPECT_NE(refusal.find("busy"), std::string::npos) << refusal;
        EXPECT_EQ(pool.waiting(), 0u);
    }
    PasswordCheckPool pool(checkLimits(1, 0, 8));
    auto a = enterNow(pool, {"a"});
    auto waiting = ask(pool, {"b"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    // The place is still taken here, so the wait can only end because of stop().
    pool.stop();
    ASSERT_TRUE(eventually([&] { return waiting->done.load(); }));
    EXPECT_FALSE(waiting->granted());
    EXPECT_EQ(waiting->refusal, "the service is stopping");
    a.end();
    std::string refusal;
    // The place is free again and the caller privileged, and still nobody is let in after stop().
    EXPECT_FALSE(pool.enter({"c", true}, refusal));
    EXPECT_EQ(refusal, "the service is stopping");
}

TEST(PasswordCheckPool, AFreedPlaceGoesByWhatEachClientHasDoneUpToNow)
{
    PasswordCheckPool pool(checkLimits(1, 0, 8));
    // Atomic because the pool may ask for the rank on another thread while the test changes it.
    std::atomic<int> firstRank{0};
    auto running = enterNow(pool, {"r"});
    Caller first{"came first"};
    first.rankNow = [&] { return firstRank.load(); };
    auto early = ask(pool, first);
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    auto patient = ask(pool, {"came second"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 2; }));
    // The pool is not told of the change. It has to ask for the rank again when the place frees;
    // with the rank from the time of arrival, the first caller would win.
    firstRank = 1; // its client came back before its Retry-After meanwhile
    running.end();
    ASSERT_TRUE(eventually([&] { return patient->granted(); })) << patient->refusal;
    EXPECT_FALSE(early->done);
    patient->turn.end();
    ASSERT_TRUE(eventually([&] { return early->granted(); })) << early->refusal;
}

TEST(PasswordCheckPool, ClientsTakeTurnsWithinARank)
{
    PasswordCheckPool pool(checkLimits(1, 0, 8));
    auto running = enterNow(pool, {"office"});
    std::vector<std::unique_ptr<Asked>> office;
    for (int i = 0; i < 2; ++i) {
        office.push_back(ask(pool, {"office"}));
        ASSERT_TRUE(eventually([&] { return pool.waiting() == office.size(); }));
    }
    auto other = ask(pool, {"other"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 3; }));
    running.end(); // the office was served last: the other client's turn, though it came after
    ASSERT_TRUE(eventually([&] { return other->granted(); })) << other->refusal;
    other->turn.end();
    // Within one client the order of arrival still holds.
    ASSERT_TRUE(eventually([&] { return office[0]->granted(); })) << office[0]->refusal;
    office[0]->turn.end();
    ASSERT_TRUE(eventually([&] { return office[1]->granted(); })) << office[1]->refusal;
}

TEST(PasswordCheckPool, AWaitThePaceOfChecksCannotMeetIsRefusedAtOnce)
{
    // One place and checks of about a quarter second: within 100 ms only the first in line.
    PasswordCheckPool pool(checkLimits(1, 0, 8, 100ms));
    // The pace is the time the pool expects a check to take. At 100 ms or more, the second in line
    // would need longer than the whole bound, and the rest of the test builds on that.
    ASSERT_GE(pool.pace(), 100ms);
    auto running = enterNow(pool, {"r"});
    // The function at the end gives the rank, here 1, and 2 for the caller below, which therefore
    // stands behind this one.
    auto first = ask(pool, {"first", false, 0, false, "", [] { return 1; }});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    std::string refusal;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(pool.enter({"second", false, 0, false, "", [] { return 2; }}, refusal));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms) << "answered at once, not at the bound";
    EXPECT_NE(refusal.find("busy"), std::string::npos) << refusal;
    // Its rank is 0, so it goes ahead and pushes "first" to second in line, where its wait can no
    // longer be met.
    auto better = ask(pool, {"better"});
    ASSERT_TRUE(eventually([&] { return first->done.load(); }));
    EXPECT_FALSE(first->granted()) << "a better-ranked login came after it: it is told at once";
    // The running check never ends in this test, so even the first in line is refused once its 100
    // ms are over.
    ASSERT_TRUE(eventually([&] { return better->done.load(); })) << "the bound ends the wait";
    EXPECT_FALSE(better->granted());
}

TEST(PasswordCheckPool, ASecondLoginOfOneBrowserIsToldItIsOneAtATime)
{
    PasswordCheckPool pool(checkLimits(1, 0, 8));
    auto tab = enterNow(pool, {"home", false, 0, false, "device 1"});
    std::string refusal;
    // The reason comes back as a value besides the text, so a caller can tell this refusal from a
    // full line without reading the message.
    PasswordCheckPool::Refused why = PasswordCheckPool::Refused::None;
    EXPECT_FALSE(pool.enter({"home", false, 0, false, "device 1"}, refusal, &why));
    EXPECT_EQ(why, PasswordCheckPool::Refused::OneAtATime);
    EXPECT_EQ(refusal.rfind("one login at a time", 0), 0u) << refusal;
    // Same client, other browser: it is put in the line instead of being refused.
    auto other = ask(pool, {"home", false, 0, false, "device 2"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    tab.end();
    ASSERT_TRUE(eventually([&] { return other->granted(); })) << other->refusal;
}

// Now means a place without waiting, Waits means a place in the line, and Refused means neither.
enum class Met { Now, Waits, Refused };

// What one newcomer meets beside callers already running: a pool of one check for anyone, one
// more for device holders, one more for privileged callers; guessers do not wait.
TEST(PasswordCheckPool, DeviceHoldersAndPrivilegedCallersHavePlacesStrangersCannotTake)
{
    // The values are key, privileged, rank, device holder and browser. The guesser and the device
    // with wrong passwords share rank 2, so the table shows that a device holder still gets the
    // device holders' place where a guesser is turned away.
    const Caller stranger{"stranger"}, guesser{"guesser", false, 2}, device{"device", false, 0, true, "device"},
        wrongDevice{"device wrong twice", false, 2, true, "device wrong twice"}, admin{"admin", true};
    struct Case {
        const char* what;
        std::vector<Caller> running;
        Caller newcomer;
        Met met;
    };
    const Case cases[] = {
        {"a stranger on a free place", {}, stranger, Met::Now},
        {"a guesser on a free place", {}, guesser, Met::Now},
        {"a stranger beside a stranger", {{"s1"}}, stranger, Met::Waits},
        {"a guesser beside a stranger", {{"s1"}}, guesser, Met::Refused},
        {"a device holder beside a stranger", {{"s1"}}, device, Met::Now},
        {"a device holder with wrong passwords beside a stranger", {{"s1"}}, wrongDevice, Met::Now},
        {"a device holder beside a stranger and a device", {{"s1"}, {"d1", false, 0, true}}, device, Met::Waits},
        {"a stranger beside a device holder", {{"d1", false, 0, true}}, stranger, Met::Now},
        {"a stranger beside a device holder and a stranger", {{"d1", false, 0, true}, {"s1"}}, stranger,
         Met::Waits},
        {"privileged beside a stranger and a device", {{"s1"}, {"d1", false, 0, true}}, admin, Met::Now},
        {"privileged beside everyone", {{"s1"}, {"d1", false, 0, true}, {"a1", true}}, admin, Met::Waits},
        {"the same device twice", {device}, device, Met::Refused},
        {"two devices of one client", {{"d1", false, 0, true}}, {"d2", false, 0, true, "d2"}, Met::Now},
    };
    for (const Case& c : cases) {
        // Three places in all: one open to anyone, one for privileged callers and, from the next
        // line, one for device holders.
        PasswordCheckPool::Limits l = checkLimits(1, 1, 8);
        l.deviceReserve = 1;
        // With no time to wait, a guesser that finds no free place is refused instead of joining
        // the line.
        l.guesserWait = 0ms;
        PasswordCheckPool pool(l);
        std::vector<PasswordCheckPool::Turn> turns;
        for (const Caller& caller : c.running)
            turns.push_back(enterNow(pool, caller));
        auto asked = ask(pool, c.newcomer);
        // The callers already running all have places, so the newcomer is the only one who can be
        // waiting. Once it is done or in the line, its result is settled.
        ASSERT_TRUE(eventually([&] { return asked->done || pool.waiting() == 1; })) << c.what;
        const Met met = !asked->done ? Met::Waits : asked->turn ? Met::Now : Met::Refused;
        EXPECT_EQ(met, c.met) << c.what << ": " << asked->refusal;
        // Lets a newcomer that is still waiting go. The running turns are still held, so without
        // this the join in its destructor would last until the wait's bound.
        pool.stop();
    }
}

TEST(PasswordCheckPool, DeviceHoldersStandAheadOfStrangersAndTakeTheLastPlaceInAFullLine)
{
    PasswordCheckPool::Limits l = checkLimits(1, 0, 2);
    l.deviceReserve = 1;
    PasswordCheckPool pool(l);
    auto s1 = enterNow(pool, {"s1"});
    // Runs beside s1 although only one place is open, because it may use the one for device
    // holders.
    auto d1 = enterNow(pool, {"d1", false, 0, true});
    auto first = ask(pool, {"first stranger"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    auto second = ask(pool, {"second stranger"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 2; }));
    // Both kinds of place are taken, so the device holder has to join a line that is already full.
    auto device = ask(pool, {"d2", false, 0, true});
    ASSERT_TRUE(eventually([&] { return second->done.load(); }));
    EXPECT_FALSE(second->granted()) << "the last stranger made room for the device holder";
    EXPECT_EQ(pool.waiting(), 2u);

    s1.end(); // the open place: the device holder stands first
    ASSERT_TRUE(eventually([&] { return device->granted(); })) << device->refusal;
    EXPECT_FALSE(first->done) << "two device holders run: one in the open place";
    d1.end(); // one device holder left: it fills the device holders' place, the open one is free
    ASSERT_TRUE(eventually([&] { return first->granted(); })) << first->refusal;
}

TEST(PasswordCheckPool, ADeviceHolderThatCameBackEarlyStandsBehindAStrangerThatDidNot)
{
    // No place is kept for device holders here, so both callers compete for the same one.
    PasswordCheckPool pool(checkLimits(1, 0, 8));
    auto running = enterNow(pool, {"r"});
    Caller heedless{"device hammering", false, 0, true};
    // The device came first and holds a device, yet its rank of 2 against 1 decides: rank is
    // compared before either of those.
    heedless.rankNow = [] { return 2; }; // one try back before its Retry-After
    auto device = ask(pool, heedless);
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    Caller office{"office"};
    office.rankNow = [] { return 1; }; // held off now, but came back when told
    auto stranger = ask(pool, office);
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 2; }));
    running.end();
    ASSERT_TRUE(eventually([&] { return stranger->granted(); })) << stranger->refusal;
    EXPECT_FALSE(device->done);
    stranger->turn.end();
    ASSERT_TRUE(eventually([&] { return device->granted(); })) << device->refusal;
}

TEST(PasswordCheckPool, AClientThatTurnsGuesserLosesItsPlacesInLine)
{
    PasswordCheckPool pool(checkLimits(1, 0, 8));
    auto running = enterNow(pool, {"r"});
    auto guessing = ask(pool, {"x"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 1; }));
    auto other = ask(pool, {"y"});
    ASSERT_TRUE(eventually([&] { return pool.waiting() == 2; }));
    // Ends the waits under this key only. The check that runs is not touched, so what ends the
    // wait is this call and not a freed place.
    pool.turnedGuesser("x");
    ASSERT_TRUE(eventually([&] { return guessing->done.load(); }));
    EXPECT_FALSE(guessing->granted());
    EXPECT_NE(guessing->refusal.find("busy"), std::string::npos) << guessing->refusal;
    EXPECT_EQ(pool.waiting(), 1u);
    // The other client kept its place in the line and gets the next check.
    running.end();
    ASSERT_TRUE(eventually([&] { return other->granted(); })) << other->refusal;
}

} // namespace
} // namespace tvq
