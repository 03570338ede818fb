/*
 * Drives scheduler passes by hand at fixed times, against a database in a temporary folder, and
 * checks what each pass requests. Tests save groups and tasks first; runPass then reads them, and
 * routing requests arrive at callbacks that append to one list of calls. The time of a firing is
 * kept with its task, which is what stops a later pass over the same second from firing it again.
 * Log lines go to a channel of the test's own and show which tasks fired and in what order.
 */
#include "automation/Scheduler.h"
#include "facility/SyslogServer.h"
#include "storage/Database.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>
#include <Poco/UUIDGenerator.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <filesystem>
#include <thread>

using namespace tvq;
namespace fs = std::filesystem;

namespace {

// Keeps the text of each log line in memory. The mutex is needed because passes, and so their log
// lines, may come from another thread.
class Lines : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        texts.push_back(msg.getText());
    }
    // Returns a copy, so a caller can loop over the lines without holding the lock.
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    std::mutex mutex;
    std::vector<std::string> texts;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cron times are matched in local time, so the zone is pinned here; tzset makes the C
        // library take up the new value. This also undoes the zone that the daylight saving test
        // leaves behind.
        setenv("TZ", "UTC", 1);
        tzset();
        logger.setChannel(lines);
        logger.setLevel(Poco::Message::PRIO_TRACE);
        ASSERT_TRUE(db.open());
        // Requests are recorded as receiver device|channel, then the transmitter for a
        // subscription, and answered with success. Tests compare the list as a whole, so the order
        // of requests counts too.
        dante.subscribe = [this](const std::string& rd, const std::string& rc, const std::string& td,
                                 const std::string& tc) {
            calls.push_back("sub " + rd + "|" + rc + " <- " + td + "|" + tc);
            return true;
        };
        dante.unsubscribe = [this](const std::string& rd, const std::string& rc) {
            calls.push_back("unsub " + rd + "|" + rc);
            return true;
        };
        // Reads the member at the time of the call, so a test can fill in the devices at any point
        // before its pass.
        dante.devices = [this] { return devices; };
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Leaves action, payload and the enabled flag at their defaults, which the tests rely on as an
    // enabled routing-group task in strict mode. The default target is the id that saveGroup uses.
    ScheduledTask task(const std::string& name, const std::string& cron, const std::string& target = "g1")
    {
        ScheduledTask t;
        t.id = Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
        t.name = name;
        t.cron = cron;
        t.targetId = target;
        return t;
    }
    static DanteController::Channel channel(int id, const std::string& name, const std::string& subDevice)
    {
        DanteController::Channel c;
        c.id = id;
        c.name = name;
        c.subDevice = subDevice;
        return c;
    }
    void saveGroup(std::vector<RoutingGroupSub> subs)
    {
        RoutingGroup g;
        g.id = "g1";
        g.name = "group";
        g.subs = std::move(subs);
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes
        // on.
        ASSERT_TRUE(db.saveRoutingGroup(g));
    }
    // The source is fixed, so every expected subscription ends in "TX|1".
    static RoutingGroupSub sub(const std::string& kind, const std::string& rd, const std::string& rc)
    {
        RoutingGroupSub s;
        s.kind = kind;
        s.rxDevice = rd;
        s.rxChannel = rc;
        s.txDevice = "TX";
        s.txChannel = "1";
        return s;
    }

    const int64_t monday0600 = 1772431200; // 2026-03-02 06:00:00 UTC
    fs::path folder = fs::temp_directory_path() /
                      ("tvq-scheduler-" + Poco::UUIDGenerator::defaultGenerator().createRandom().toString());
    // Members are initialised in the order they are declared, so this one exists to create the
    // folder before db is given a path inside it.
    bool made = fs::create_directories(folder);
    Poco::AutoPtr<Lines> lines = new Lines;
    // Poco hands out the same logger for the same name, so a random name keeps the channel of one
    // test away from the others.
    Poco::Logger& logger =
        Poco::Logger::get("scheduler-test-" + Poco::UUIDGenerator::defaultGenerator().createRandom().toString());
    Database db{(folder / "t.db").string(), logger};
    Scheduler::DanteAccess dante;
    std::vector<std::string> calls;
    std::vector<DanteController::Device> devices;
};

TEST_F(SchedulerTest, StrictModeKeepsWhatTheGroupNamesByNameOrNumber)
{
    // The "livewire" entry does not protect the Dante channel of the same name, so "Talk" is
    // cleared below.
    saveGroup({sub("dante", "RX", "2"), sub("dante", "RX", "1"), sub("livewire", "RX", "Talk")});
    DanteController::Device rx;
    rx.name = "RX";
    // Channel 1 is kept because the group names its number, channel 2 because the group names its
    // name. Channel 3 has no subscription, so there is nothing to clear.
    rx.rxChannels = {channel(1, "Mic", "OLD"), channel(2, "2", "OLD"), channel(3, "Aux", ""),
                     channel(4, "Talk", "X")};
    DanteController::Device other;
    other.name = "OTHER";
    other.rxChannels = {channel(1, "1", "Y")};
    devices = {rx, other};

    Scheduler scheduler(db, dante, nullptr, logger);
    ScheduledTask t = task("apply", "0 6 * * *");
    ASSERT_TRUE(db.saveScheduledTask(t));
    scheduler.runPass(monday0600);
    // Subscriptions come before removals, and channel 1 before channel 2 although the group was
    // given them the other way round. OTHER is not in the group at all and is cleared too.
    EXPECT_EQ(calls, (std::vector<std::string>{"sub RX|1 <- TX|1", "sub RX|2 <- TX|1", "unsub RX|Talk",
                                               "unsub OTHER|1"}));
    ScheduledTask stored;
    ASSERT_TRUE(db.loadScheduledTask(t.id, stored));
    EXPECT_EQ(stored.lastTriggered, monday0600);

    // The same second never fires twice.
    calls.clear();
    scheduler.runPass(monday0600);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SchedulerTest, OtherModesOnlySubscribe)
{
    saveGroup({sub("dante", "RX", "1")});
    DanteController::Device rx;
    rx.name = "RX";
    rx.rxChannels = {channel(9, "Other", "OLD")};
    devices = {rx};
    Scheduler scheduler(db, dante, nullptr, logger);
    ScheduledTask t = task("apply", "0 6 * * *");
    // The mode is compared with its case, so "Strict" is not the strict mode: channel "Other"
    // keeps its subscription. The request for RX|1 goes out even though the device lists no such
    // channel.
    t.payload = "Strict";
    ASSERT_TRUE(db.saveScheduledTask(t));
    scheduler.runPass(monday0600);
    EXPECT_EQ(calls, (std::vector<std::string>{"sub RX|1 <- TX|1"}));
}

TEST_F(SchedulerTest, StrictModeWithoutDanteSubsClearsEverySubscribedChannel)
{
    // A group that exists but is empty still counts as the wanted state, so every subscribed
    // channel goes. A group that cannot be loaded requests nothing instead.
    saveGroup({});
    DanteController::Device rx;
    rx.name = "RX";
    rx.rxChannels = {channel(1, "1", "A"), channel(2, "2", "")};
    devices = {rx};
    Scheduler scheduler(db, dante, nullptr, logger);
    ASSERT_TRUE(db.saveScheduledTask(task("apply", "0 6 * * *")));
    scheduler.runPass(monday0600);
    EXPECT_EQ(calls, (std::vector<std::string>{"unsub RX|1"}));
}

TEST_F(SchedulerTest, OnlyDueEnabledTasksFireInNameOrder)
{
    saveGroup({});
    Scheduler scheduler(db, dante, nullptr, logger);
    ScheduledTask disabled = task("d-disabled", "* * * * *");
    disabled.enabled = false;
    ScheduledTask future = task("e-future", "* * * * *");
    ASSERT_TRUE(db.saveScheduledTask(future));
    // A last firing 60 seconds ahead of the pass keeps the task from being due, though its cron
    // expression matches. The task has to be stored before its time can be set.
    ASSERT_TRUE(db.setTaskLastTriggered(future.id, monday0600 + 60));
    // Saved with "b-second" ahead of "a-first" to show that names decide the order. Five cron
    // fields mean second 0; a sixth field in front gives the seconds. An empty expression does not
    // fire.
    for (const auto& t : {task("b-second", "0 6 * * 1-5"), task("a-first", "*/10 * * * * *"), disabled,
                          task("c-empty", ""), task("f-saturday", "0 6 * * 6"), task("g-missing", "* * * * *", "no")})
        ASSERT_TRUE(db.saveScheduledTask(t));
    scheduler.runPass(monday0600);
    std::vector<std::string> fired;
    for (const auto& l : lines->all())
        if (l.rfind("Scheduler: firing", 0) == 0)
            fired.push_back(l);
    // The escaped bytes are the UTF-8 form of the arrow in the log line.
    EXPECT_EQ(fired, (std::vector<std::string>{"Scheduler: firing 'a-first' (routing-group \xE2\x86\x92 g1)",
                                               "Scheduler: firing 'b-second' (routing-group \xE2\x86\x92 g1)",
                                               "Scheduler: firing 'g-missing' (routing-group \xE2\x86\x92 no)"}));
    // A group that cannot be loaded requests nothing, yet the firing time is written.
    for (const auto& t : db.loadScheduledTasks())
        if (t.name == "g-missing")
            EXPECT_EQ(t.lastTriggered, monday0600);
}

TEST_F(SchedulerTest, RuleDestinationWarnsAndWritesItsSyslogEntry)
{
    // Declared before the scheduler, which is given its address, so that it is destroyed after it.
    SyslogServer syslog(0, 100, logger);
    Scheduler scheduler(db, dante, nullptr, logger);
    scheduler.setSyslog(&syslog);
    ScheduledTask t = task("later", "0 6 * * *", "x");
    t.action = TaskAction::RuleDestination;
    t.logEnabled = true;
    t.payload = "p";
    ASSERT_TRUE(db.saveScheduledTask(t));
    scheduler.runPass(monday0600);
    auto entries = syslog.entriesJson();
    ASSERT_EQ(entries->size(), 1u);
    auto entry = entries->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("message"), "scheduler task 'later' fired [rule-destination target=x payload='p']");
    EXPECT_EQ(entry->getValue<std::string>("app"), "scheduler");
    EXPECT_EQ(entry->getValue<std::string>("severity"), "info");
    auto all = lines->all();
    EXPECT_NE(std::find(all.begin(), all.end(),
                        "Scheduler: rule-destination action for 'later' not yet implemented (targetId=x, payload='p')"),
              all.end());
    EXPECT_TRUE(calls.empty());
    scheduler.setSyslog(nullptr);
}

TEST_F(SchedulerTest, TheRepeatedHourAtTheEndOfDaylightSavingFiresOnce)
{
    // In POSIX zone notation "-1" means one hour ahead of UTC, and "M10.5.0/3" ends summer time on
    // the last Sunday of October at 03:00, when the clock goes back to 02:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    saveGroup({sub("dante", "RX", "1")});
    Scheduler scheduler(db, dante, nullptr, logger);
    ASSERT_TRUE(db.saveScheduledTask(task("night", "0 30 2 * * *")));
    const int64_t firstPass = 1792888200;  // 2026-10-25 00:30:00 UTC = 02:30 CEST
    const int64_t secondPass = firstPass + 3600; // 01:30 UTC = 02:30 CET
    // Both passes read 02:30:00 on the local clock, an hour apart in UTC. The stored time alone
    // would not stop the second, as it is later than the first.
    scheduler.runPass(firstPass);
    scheduler.runPass(secondPass);
    EXPECT_EQ(calls.size(), 1u);
    // The next day fires again.
    scheduler.runPass(secondPass + 24 * 3600);
    EXPECT_EQ(calls.size(), 2u);
}

// After a 5 s stall the pass for the next second catches the missed seconds up: a task due every
// second fires once (not once per missed second), tasks due at single missed seconds fire once
// each, in the order of those seconds, and each records the last second it was due at.
TEST_F(SchedulerTest, AStallFiresEachDueTaskOnce)
{
    // No group is saved, so the tasks request nothing, but they are still logged as fired, and the
    // log is what this test reads.
    Scheduler scheduler(db, dante, nullptr, logger);
    ScheduledTask every = task("a-every", "* * * * * *");
    ScheduledTask atFour = task("b-at-four", "4 0 6 * * *");
    ScheduledTask atTwo = task("c-at-two", "2 0 6 * * *");
    ScheduledTask later = task("d-later", "9 0 6 * * *");
    for (const auto& t : {every, atFour, atTwo, later})
        ASSERT_TRUE(db.saveScheduledTask(t));
    // Returns the names fired since the previous call, then empties the log. The text up to and
    // including the opening quote is 19 characters long, so for 'a-every' the closing quote is at
    // 26 and the name is 26 - 19 = 7 characters.
    auto firings = [this] {
        std::vector<std::string> fired;
        for (const auto& l : lines->all())
            if (l.rfind("Scheduler: firing", 0) == 0)
                fired.push_back(l.substr(19, l.find('\'', 19) - 19));
        // Taken only after the loop: all() locks the same mutex, which is not recursive, so it
        // must not be held around that call.
        std::lock_guard<std::mutex> lock(lines->mutex);
        lines->texts.clear();
        return fired;
    };
    scheduler.runPass(monday0600);
    EXPECT_EQ(firings(), (std::vector<std::string>{"a-every"}));

    // The range includes both ends. The order follows the last second at which each task was due:
    // 2 for "c-at-two", 4 for "b-at-four" and 6 for "a-every". "d-later" is due at 9, so its
    // stored time stays 0.
    scheduler.runPass(monday0600 + 1, monday0600 + 6); // seconds 1 to 5 missed
    EXPECT_EQ(firings(), (std::vector<std::string>{"c-at-two", "b-at-four", "a-every"}));
    std::map<std::string, int64_t> stored;
    for (const auto& t : db.loadScheduledTasks())
        stored[t.name] = t.lastTriggered;
    EXPECT_EQ(stored, (std::map<std::string, int64_t>{
                          {"a-every", monday0600 + 6}, {"b-at-four", monday0600 + 4}, {"c-at-two", monday0600 + 2},
                          {"d-later", 0}}));

    // The seconds after fire as usual, and nothing caught up fires again.
    scheduler.runPass(monday0600 + 7);
    // Goes back over seconds already handled. The stored times, 4 for "b-at-four" and 7 for
    // "a-every", are not before the seconds due here, so the one firing seen below comes from the
    // pass for second 7.
    scheduler.runPass(monday0600 + 4, monday0600 + 6);
    EXPECT_EQ(firings(), (std::vector<std::string>{"a-every"}));
}

TEST_F(SchedulerTest, StartsOnceAndStopsPromptly)
{
    Scheduler scheduler(db, dante, nullptr, logger);
    EXPECT_TRUE(scheduler.start());
    // Starting a running scheduler also reports success. It can be started again after a stop, and
    // a second stop is allowed.
    EXPECT_TRUE(scheduler.start());
    scheduler.stop();
    EXPECT_TRUE(scheduler.start());
    scheduler.stop();
    scheduler.stop();
}

TEST_F(SchedulerTest, WithoutADanteControllerRoutingTasksDoNothing)
{
    saveGroup({sub("dante", "RX", "1")});
    // The cast picks the constructor that takes a controller rather than the callbacks used
    // elsewhere. Without a controller the task still counts as fired and its time is stored.
    Scheduler scheduler(db, static_cast<DanteController*>(nullptr), nullptr, logger);
    ScheduledTask t = task("apply", "0 6 * * *");
    ASSERT_TRUE(db.saveScheduledTask(t));
    scheduler.runPass(monday0600);
    ScheduledTask stored;
    ASSERT_TRUE(db.loadScheduledTask(t.id, stored));
    EXPECT_EQ(stored.lastTriggered, monday0600);
}

} // namespace

namespace {

// While an import's batch holds the database, a pass fires its due task without waiting for the
// batch; the firing time is written at the first pass after the batch, and the task does not
// fire a second time in that second.
TEST_F(SchedulerTest, APassBesideAnImportFiresAtOnceAndWritesTheTimeAfterIt)
{
    saveGroup({sub("dante", "RX", "1")});
    devices = {};
    Scheduler scheduler(db, dante, nullptr, logger);
    const ScheduledTask t = task("apply", "0 6 * * *");
    ASSERT_TRUE(db.saveScheduledTask(t));
    {
        Database::Batch importing(db); // this thread's: the pass runs on another
        ASSERT_TRUE(importing.opened());
        std::thread pass([&] { scheduler.runPass(monday0600); });
        // The join also orders the other thread's writes to calls before the read below, as that
        // list has no lock.
        pass.join(); // would wait for the batch if the pass did
        EXPECT_EQ(calls, (std::vector<std::string>{"sub RX|1 <- TX|1"}));
    }
    ScheduledTask stored;
    ASSERT_TRUE(db.loadScheduledTask(t.id, stored));
    EXPECT_EQ(stored.lastTriggered, 0) << "written beside the batch";
    // The stored time is still 0 at this point, so the scheduler has to remember the firing
    // itself; going by the database alone, it would find the task due again.
    scheduler.runPass(monday0600);
    EXPECT_EQ(calls.size(), 1u) << "fired twice in one second";
    ASSERT_TRUE(db.loadScheduledTask(t.id, stored));
    EXPECT_EQ(stored.lastTriggered, monday0600);
}

} // namespace
