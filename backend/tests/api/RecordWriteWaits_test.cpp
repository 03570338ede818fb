// How long a save waits for the hold on its record against the running API. An import that
// stores holds every kind for as long as it takes, and the saves behind it wait for it and are
// stored after it; a save that does not let go of its record, or an import still waiting for one
// to let go of its kind, holds others only for the (shortened) wait, past which they are refused
// with 503 and the reason. The service's stop ends every such wait at once.

#include "ApiTestEnv.h"

#include "api/VersionCheck.h"
#include "support/Eventually.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;
using test::Reply;

const std::string kBusyReply = std::string(R"({"error":")") + kRecordWritesBusy + R"(","ok":false})";

// The wait shortened for one test, and the waits let go again after it, however it ends.
struct ShortWrites {
    explicit ShortWrites(std::chrono::milliseconds wait) { setRecordWriteWait(wait); }
    ~ShortWrites() {
        stopRecordWrites(false);
        setRecordWriteWait(std::chrono::seconds(10));
    }
};

struct Change {
    std::string method, uri, body;
};

std::future<Reply> callAside(ApiEnv& env, const Change& c) {
    return std::async(std::launch::async, [&env, c] { return env.call(c.method, c.uri, c.body); });
}

void expectBusy(const Reply& r, const std::string& what) {
    EXPECT_EQ(r.status, 503) << what;
    EXPECT_EQ(r.header("Retry-After"), "2") << what;
    EXPECT_EQ(r.body, kBusyReply) << what;
}

bool writesAwaiting(std::size_t count) {
    return test::eventually([count] { return writesAwaitingRecords() == count; });
}

std::string madeTask(ApiEnv& env) {
    return jsonObject(env.call("POST", "/api/scheduled-tasks", R"({"name":"t","cron":"0 * * * *","targetId":"g"})").body)
        ->getValue<std::string>("id");
}

std::string madeGroup(ApiEnv& env) {
    return jsonObject(env.call("POST", "/api/routing-groups", R"({"name":"g"})").body)->getValue<std::string>("id");
}

std::string nameAt(ApiEnv& env, const std::string& uri) {
    return jsonObject(env.call("GET", uri).body)->getValue<std::string>("name");
}

TEST(RecordWriteWaits, SavesBehindAStoringImportWaitPastTheBoundAndAreStoredAfterIt) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const std::string task = "/api/scheduled-tasks/" + madeTask(env);
    const std::string group = "/api/routing-groups/" + madeGroup(env);
    const ShortWrites shortWait(std::chrono::milliseconds(1));
    const std::vector<Change> changes{{"PUT", task, R"({"name":"late"})"}, {"PUT", group, R"({"name":"late"})"}};
    std::vector<std::future<Reply>> saves; // ended after the import below has let go
    {
        auto importing = std::make_optional(holdAllRecordWrites());
        for (const Change& c : changes) saves.push_back(callAside(env, c));
        ASSERT_TRUE(writesAwaiting(changes.size()));
        // Fifty times the bound, counted from after both began to wait: each would have been refused.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(nameAt(env, task), "t") << "nothing stored while the import holds the kind";
        importing.reset();
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const Reply r = saves[i].get();
            EXPECT_EQ(r.status, 200) << changes[i].uri << " " << r.body;
        }
    }
    EXPECT_EQ(nameAt(env, task), "late");
    EXPECT_EQ(nameAt(env, group), "late");
}

// A save held up by another save (here one waiting for the database's writes, which this thread
// holds as an import's transaction would) is refused past the wait; so is one held up by an
// import that waits for that save to let go of another kind. The save and the import go through
// once the database lets go.
TEST(RecordWriteWaits, SavesHeldByAnotherSaveOrByAnImportWaitingForOneAreRefusedPastTheWait) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const std::string task = "/api/scheduled-tasks/" + madeTask(env);
    const std::string group = "/api/routing-groups/" + madeGroup(env);
    env.database->setWriteWait(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline));
    const ShortWrites shortWait(std::chrono::milliseconds(20));
    std::future<Reply> first;
    std::future<void> import;
    {
        Database::Batch transaction(*env.database);
        ASSERT_TRUE(transaction.opened());
        first = callAside(env, {"PUT", task, R"({"name":"first"})"});
        ASSERT_TRUE(test::eventually([&] { return env.database->writeGate().waitingCallers() == 1; }));
        expectBusy(env.call("PUT", task, R"({"name":"second"})"), "a save of the record another save holds");

        import = std::async(std::launch::async, [] { holdAllRecordWrites(); });
        ASSERT_TRUE(writesAwaiting(1)) << "the import waits for the first save's kind";
        expectBusy(env.call("PUT", group, R"({"name":"late"})"), "a save behind an import that waits");
        expectBusy(env.call("PUT", task, R"({"name":"late"})"), "a save of the kind the import waits for");
    }
    EXPECT_EQ(first.get().status, 200);
    import.get();
    EXPECT_EQ(nameAt(env, task), "first");
    EXPECT_EQ(nameAt(env, group), "g");
    EXPECT_EQ(env.call("PUT", group, R"({"name":"now"})").status, 200);
}

void expectStopped(const Reply& r, const std::string& what) {
    EXPECT_EQ(r.status, 503) << what;
    EXPECT_EQ(r.header("Retry-After"), "2") << what;
    EXPECT_EQ(r.body, std::string(R"({"error":")") + kRecordWritesStopping + R"(","ok":false})") << what;
}

// The service's stop ends a save's wait behind an import, and one that comes after does not wait.
TEST(RecordWriteWaits, TheStopEndsTheWaitOfASaveBehindAnImport) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const std::string task = "/api/scheduled-tasks/" + madeTask(env);
    const ShortWrites waitAsAlways(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline));
    std::future<Reply> waiting;
    {
        const auto importing = holdAllRecordWrites();
        waiting = callAside(env, {"PUT", task, R"({"name":"late"})"});
        ASSERT_TRUE(writesAwaiting(1));
        stopRecordWrites();
        ASSERT_EQ(waiting.wait_for(test::kHangDeadline), std::future_status::ready) << "the stop ended the wait";
        expectStopped(waiting.get(), "a save waiting when the service stops");
        expectStopped(env.call("PUT", task, R"({"name":"later"})"), "a save after the stop");
    }
    EXPECT_EQ(nameAt(env, task), "t");
}

// An import the stop meets before it stores stores nothing: one waiting for a save to let go of
// its kind, and one that comes after the stop, both get no holds.
TEST(RecordWriteWaits, TheStopLeavesAnImportThatDidNotStoreYetWithoutHolds) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const std::string task = "/api/scheduled-tasks/" + madeTask(env);
    env.database->setWriteWait(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline));
    const ShortWrites waitAsAlways(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline));
    std::future<Reply> save;
    std::future<std::size_t> import;
    {
        Database::Batch transaction(*env.database); // keeps the save below in its write
        ASSERT_TRUE(transaction.opened());
        save = callAside(env, {"PUT", task, R"({"name":"first"})"});
        ASSERT_TRUE(test::eventually([&] { return env.database->writeGate().waitingCallers() == 1; }));
        import = std::async(std::launch::async, [] { return holdAllRecordWrites().size(); });
        ASSERT_TRUE(writesAwaiting(1)) << "the import waits for the save's kind";
        stopRecordWrites();
        ASSERT_EQ(import.wait_for(test::kHangDeadline), std::future_status::ready) << "the stop ended its wait";
        EXPECT_EQ(import.get(), 0u);
        EXPECT_TRUE(holdAllRecordWrites().empty()) << "an import after the stop";
    }
    EXPECT_EQ(save.get().status, 200) << "the save that held its record was stored";
    stopRecordWrites(false);
    EXPECT_EQ(holdAllRecordWrites().size(), 6u) << "every kind, once the service runs again";
}

}  // namespace
}  // namespace tvq
