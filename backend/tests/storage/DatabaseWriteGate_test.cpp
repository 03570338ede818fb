// Two callers of one database: a batch (as an import runs) and another caller's write made while
// the batch is open. The other write never joins the batch: it waits for it and is committed on
// its own, so the batch's rollback leaves it stored; past the gate's wait it is refused as busy
// and changes nothing.
#include "StorageTestSupport.h"

#include "../support/HangDeadline.h"
#include "core/GlobalVars.h"
#include "core/ValueStore.h"
#include "storage/DataPointPersistence.h"
#include "storage/Database.h"

#include <Poco/Data/Statement.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace Poco::Data::Keywords;
using namespace tvq;
using namespace tvq::test;
using Kind = ValueStore::Kind;

namespace {

// Counts through a raw session on the file, not through the Database under test. The query must
// yield one number, as COUNT(*) does even when no row matches.
int countIn(const std::string& path, const std::string& sql)
{
    auto s = rawSession(path);
    int n = 0;
    s << sql, into(n), now;
    return n;
}

// Looks in memory alone; countIn is the look at the file.
bool hasStoreEntry(const ValueStore& store, const std::string& path)
{
    for (const DataPoint& dp : store.stores())
        if (dp.path == path)
            return true;
    return false;
}

// One kind of write another caller makes, and whether it is there: in the reopened file, and
// in the store that made it (for data points).
struct OtherWrite {
    const char* name;
    std::function<StoreResult(Database&, ValueStore&)> write;
    std::function<bool(const std::string& path, const ValueStore& live)> present;
};

// Fixed ids, so that present() can look for exactly the row that write() made.
const std::string kOtherTask = "0a0a0a0a-0000-4000-8000-00000000000a";
const std::string kOtherGroup = "0b0b0b0b-0000-4000-8000-00000000000b";
const std::string kOtherRule = "0c0c0c0c-0000-4000-8000-00000000000c";
const std::string kOtherNode = "0d0d0d0d-0000-4000-8000-00000000000d";

// The kinds touch rows that differ from each other and from those of BatchWrites, so their writes
// can share one file and still be told apart.
std::vector<OtherWrite> otherWrites()
{
    return {
        {"global variable", [](Database& db, ValueStore&) { return db.saveGlobalVar(5, "other", "v"); },
         [](const std::string& path, const ValueStore&) {
             return countIn(path, "SELECT COUNT(*) FROM vars WHERE idx=5 AND name='other'") == 1;
         }},
        {"scheduled task",
         [](Database& db, ValueStore&) {
             ScheduledTask task;
             task.id = kOtherTask;
             task.name = "other";
             task.cron = "0 0 * * *";
             task.targetId = kOtherGroup;
             return db.saveScheduledTask(task);
         },
         [](const std::string& path, const ValueStore&) {
             return countIn(path, "SELECT COUNT(*) FROM tq_1_scheduled_tasks WHERE id='" + kOtherTask + "'") == 1;
         }},
        {"script rule",
         [](Database& db, ValueStore&) { return db.saveRule(kOtherRule, "other", "lua", "return 1", "", ""); },
         [](const std::string& path, const ValueStore&) {
             return countIn(path, "SELECT COUNT(*) FROM rules WHERE id='" + kOtherRule + "'") == 1;
         }},
        {"routing group with its rows",
         [](Database& db, ValueStore&) {
             RoutingGroup group;
             group.id = kOtherGroup;
             group.name = "other";
             group.subs.resize(2);
             group.subs[0].kind = group.subs[1].kind = "dante";
             // Both rows name the same receiver device and differ by channel, 1 and 2; the check
             // below wants both of them stored.
             group.subs[0].rxDevice = group.subs[1].rxDevice = "rx";
             group.subs[0].rxChannel = "1";
             group.subs[1].rxChannel = "2";
             group.subs[0].txDevice = group.subs[1].txDevice = "tx";
             group.subs[0].txChannel = group.subs[1].txChannel = "1";
             return db.saveRoutingGroup(group);
         },
         [](const std::string& path, const ValueStore&) {
             return countIn(path, "SELECT COUNT(*) FROM tq_1_routing_group_subs WHERE group_id='" + kOtherGroup +
                                      "'") == 2;
         }},
        {"node",
         [](Database& db, ValueStore&) { return db.saveNode(kOtherNode, "osc", "other", "127.0.0.1", 9, "", ""); },
         [](const std::string& path, const ValueStore&) {
             return countIn(path, "SELECT COUNT(*) FROM tq_1_nodes WHERE id='" + kOtherNode + "'") == 1;
         }},
        {"data point",
         [](Database&, ValueStore& store) {
             StoreResult stored;
             // The store saves through the persist callback set in openFile(). upsert returns the
             // id, so the outcome of the write comes back through the last argument.
             store.upsert(Kind::Store, "other", "udp", "10.0.0.9:9000", "/other", "5", "", &stored);
             return stored;
         },
         [](const std::string& path, const ValueStore& live) {
             return countIn(path, "SELECT COUNT(*) FROM tq_1_datapoints WHERE path='/other' AND kind='store'") == 1 &&
                    hasStoreEntry(live, "/other");
         }},
    };
}

// A batch as an import makes it: a task, a data point and a global variable of its own.
struct BatchWrites {
    // The steps to take back from memory. Rolling back the batch undoes the file alone, so a test
    // that rolls back must also pass these to takeBackImport.
    std::deque<ValueStore::ImportUndo> undo;

    // Call it on the thread that holds the batch, since writes of another thread wait at the gate.
    // An ASSERT that fails here ends write() only; the calling test goes on.
    void write(Database& db, ValueStore& store)
    {
        ScheduledTask task;
        task.id = "1e1e1e1e-0000-4000-8000-00000000001e";
        task.name = "imported";
        task.cron = "0 0 * * *";
        task.targetId = "g";
        ASSERT_TRUE(db.saveScheduledTask(task));
        DataPointEntry entry;
        entry.id = "1f1f1f1f-0000-4000-8000-00000000001f";
        entry.name = "imported";
        entry.protocol = "udp";
        entry.ip = "10.0.0.8:9000";
        entry.path = "/imported";
        entry.variable = "var00900";
        StoreResult stored;
        ValueStore::ImportUndo step;
        ASSERT_EQ(store.importEntry(Kind::Store, entry, nullptr, &stored, &step), ValueStore::ImportResult::Added);
        ASSERT_TRUE(stored);
        undo.push_back(step);
        ASSERT_TRUE(db.saveGlobalVar(6, "imported", "i"));
    }

    // One row is enough for true, such as 0 + 1 + 0 > 0, so false means that none of the batch's
    // three writes is in the file.
    static bool anyStored(const std::string& path)
    {
        return countIn(path, "SELECT COUNT(*) FROM tq_1_scheduled_tasks WHERE name='imported'") +
                   countIn(path, "SELECT COUNT(*) FROM tq_1_datapoints WHERE path='/imported'") +
                   countIn(path, "SELECT COUNT(*) FROM vars WHERE idx=6") >
               0;
    }
};

// The condition is tested before the deadline, so one that already holds returns at once. Giving
// up after kHangDeadline turns a hang into a failed expectation.
bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class DatabaseWriteGateTest : public ::testing::Test {
protected:
    void SetUp() override { openFile("tolvareen.db"); }

    // Replaces the fixture's database and store, so a test can call it again to get a fresh file
    // for each case. The callback is set before the store is used, as data point changes reach the
    // database through it.
    void openFile(const std::string& name)
    {
        path = dir.file(name);
        db = std::make_shared<Database>(path, logger);
        ASSERT_TRUE(db->open());
        store = std::make_shared<ValueStore>();
        store->setPersistCallback(persistDataPointsTo(db));
    }

    // Declared before db and store, so it is destroyed after them.
    TempDir dir;
    std::string path;
    Poco::AutoPtr<LogCapture> capture;
    // Initialised from capture, which must therefore be declared above it.
    Poco::Logger& logger = capturingLogger(capture);
    std::shared_ptr<Database> db;
    std::shared_ptr<ValueStore> store;
};

// This thread opens the batch, writes and raises batchOpen; the other thread then writes and has
// to wait at the gate. Once it is seen waiting, this thread rolls back and takes its entry out of
// memory. The other write must then succeed and be the only one left.
TEST_F(DatabaseWriteGateTest, AWriteMadeWhileAnotherCallersBatchIsOpenSurvivesItsRollback)
{
    for (const OtherWrite& other : otherWrites()) {
        SCOPED_TRACE(other.name);
        openFile(std::string(other.name) + ".db");
        std::atomic<bool> batchOpen{false}, rolledBack{false}, answered{false}, answeredAfterRollback{false};
        // Starts as a failure, so that a write that never ran cannot look stored. It needs no
        // atomic because it is read after join().
        StoreResult result = StoreResult::failed("never answered");
        std::thread otherCaller([&] {
            waitFor([&] { return batchOpen.load(); });
            result = other.write(*db, *store);
            answeredAfterRollback = rolledBack.load();
            answered = true;
        });
        {
            Database::Batch batch(*db);
            ASSERT_TRUE(batch.opened());
            BatchWrites mine;
            mine.write(*db, *store);
            // Raised after the batch's own writes, so the other write meets uncommitted changes.
            // The wait below also ends on an answer, so a write that did not wait is noticed at
            // once.
            batchOpen = true;
            // The other write is made now, while the batch is open.
            EXPECT_TRUE(waitFor([&] { return db->writeGate().waitingCallers() == 1 || answered; }));
            EXPECT_FALSE(answered) << "answered before the batch ended";
            batch.rollBack();
            // The rollback covers the file; without this step the imported entry would stay in the
            // store's memory.
            store->takeBackImport(mine.undo, {});
            rolledBack = true;
        }
        otherCaller.join();
        EXPECT_TRUE(result) << result.reason;
        EXPECT_TRUE(answeredAfterRollback) << "answered before its own commit";
        EXPECT_TRUE(other.present(path, *store));
        EXPECT_FALSE(BatchWrites::anyStored(path));
        EXPECT_FALSE(hasStoreEntry(*store, "/imported"));
    }
}

// A read of another thread does not wait for the batch (the scheduler and the lists go on while
// an import stores) and sees only what is committed: nothing of the batch before its commit.
TEST_F(DatabaseWriteGateTest, AReadOfAnotherThreadGoesOnBesideTheBatchAndSeesOnlyWhatIsCommitted)
{
    // The rolled-back round comes first and leaves no task, so the committed round finds just its
    // own.
    for (const bool commits : {false, true}) {
        SCOPED_TRACE(commits ? "committed" : "rolled back");
        // Held by pointer so that reset() can end the batch before the second reader starts.
        auto batch = std::make_unique<Database::Batch>(*db);
        BatchWrites mine;
        mine.write(*db, *store);
        ASSERT_FALSE(db->loadScheduledTasks().empty()) << "the batch's own thread sees its task";
        // Starts with one entry, so an empty list afterwards comes from the reader itself.
        std::vector<ScheduledTask> read{ScheduledTask{}};
        // A read that waited for the batch would hold up the join below, since this thread ends
        // the batch only afterwards.
        std::thread reader([&] { read = db->loadScheduledTasks(); });
        reader.join(); // while the batch still holds the gate
        EXPECT_TRUE(read.empty()) << "read the batch's task before its end";
        if (commits) {
            ASSERT_TRUE(batch->commit());
        } else {
            batch->rollBack();
            store->takeBackImport(mine.undo, {});
        }
        batch.reset();
        std::thread after([&] { read = db->loadScheduledTasks(); });
        after.join();
        EXPECT_EQ(read.size(), commits ? 1u : 0u);
        for (const ScheduledTask& t : db->loadScheduledTasks())
            ASSERT_TRUE(db->deleteScheduledTask(t.id));
    }
}

TEST_F(DatabaseWriteGateTest, AWriteThatWaitedPastTheGatesWaitIsRefusedAsBusyAndChangesNothing)
{
    // While the batch is open its thread sits in join() waiting for the other caller, so the gate
    // cannot open; the write comes back because its wait runs out after 20 ms.
    db->setWriteWait(std::chrono::milliseconds(20));
    for (const OtherWrite& other : otherWrites()) {
        SCOPED_TRACE(other.name);
        // Drops the lines of earlier cases, so that a message found below belongs to this write.
        capture->clear();
        StoreResult result;
        {
            Database::Batch batch(*db);
            ASSERT_TRUE(batch.opened());
            std::thread otherCaller([&] { result = other.write(*db, *store); });
            otherCaller.join();
            EXPECT_TRUE(batch.commit());
        }
        EXPECT_EQ(result.outcome, StoreResult::Outcome::Busy);
        EXPECT_EQ(result.reason, "the database is busy with another change - try again");
        EXPECT_FALSE(other.present(path, *store));
        if (std::string(other.name) != "data point")
            EXPECT_TRUE(capture->contains("failed: the database is busy with another change - try again", 4));
        // Once the batch has ended the same write is stored.
        EXPECT_TRUE(other.write(*db, *store));
        EXPECT_TRUE(other.present(path, *store));
    }
}

TEST_F(DatabaseWriteGateTest, TheBatchsOwnThreadPassesItsOwnGateAndItsCommitKeepsItsWrites)
{
    db->setWriteWait(std::chrono::milliseconds(20));
    {
        Database::Batch batch(*db);
        BatchWrites mine;
        mine.write(*db, *store); // would be refused as busy if the batch's own thread waited
        EXPECT_TRUE(db->writeGate().heldAloneHere());
        EXPECT_TRUE(batch.commit());
    }
    // Asked after the block, when the batch is destroyed and this thread no longer holds the gate.
    EXPECT_FALSE(db->writeGate().heldAloneHere());
    EXPECT_TRUE(BatchWrites::anyStored(path));
}

} // namespace
