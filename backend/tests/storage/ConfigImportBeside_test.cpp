// Other callers change records while an import is being stored. Their changes wait for the
// import and are stored on their own: whether the import is refused (and taken back) or stored,
// every change that was answered as stored is in the file and in the running service, and a
// value that arrived meanwhile stays. Both modes: a replace removes everything first.
#include "ConfigTransferSupport.h"

#include "../support/HangDeadline.h"
#include "storage/ImportTakeBack.h"

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace Poco::Data::Keywords;
using namespace tvq;
using namespace tvq::test;
using Kind = ValueStore::Kind;

namespace {

const std::string kBesideHeader = R"({"format":"norvelcom-tolvareen-config","formatVersion":1,)";
const std::string kBesideDesk = "11111111-1111-4111-8111-111111111111";
const std::string kBesideLevel = "55555555-5555-4555-8555-555555555555";

int rowsIn(const std::string& path, const std::string& sql)
{
    Poco::Data::Session s("SQLite", path);
    int n = 0;
    s << sql, into(n), now;
    return n;
}

std::optional<DataPoint> storeEntry(const std::vector<DataPoint>& list, const std::string& path)
{
    for (const DataPoint& dp : list)
        if (dp.path == path)
            return dp;
    return std::nullopt;
}

// One caller's change of each kind, as the REST routes make them (stored, then run).
struct OtherChanges {
    StorageStack& stack;
    std::vector<StoreResult> results = std::vector<StoreResult>(5, StoreResult::failed("not made"));
    std::vector<std::thread> callers;

    static constexpr std::size_t kCount = 5;

    void start()
    {
        callers.emplace_back([this] {
            StoreResult stored;
            stack.store->upsert(Kind::Store, "other", "udp", "10.0.0.9:9000", "/other", "5", "", &stored);
            results[0] = stored;
        });
        callers.emplace_back([this] {
            results[1] = stack.db->saveGlobalVar(7, "other", "o");
            if (results[1]) {
                stack.vars->setName(7, "other");
                stack.vars->setValue(7, "o");
            }
        });
        callers.emplace_back(
            [this] { results[2] = stack.db->saveRule("0c0c0c0c-0000-4000-8000-00000000000c", "other", "lua", "", "", ""); });
        callers.emplace_back([this] {
            ScheduledTask task;
            task.id = "0a0a0a0a-0000-4000-8000-00000000000a";
            task.name = "other";
            task.cron = "0 0 * * *";
            task.targetId = "g";
            results[3] = stack.db->saveScheduledTask(task);
        });
        callers.emplace_back([this] {
            RoutingGroup group;
            group.id = "0b0b0b0b-0000-4000-8000-00000000000b";
            group.name = "other";
            results[4] = stack.db->saveRoutingGroup(group);
        });
    }

    void join()
    {
        for (std::thread& t : callers)
            t.join();
    }

    // In the file the stack's database uses and in the running service.
    void expectPresent(const std::string& path, StorageStack& running)
    {
        for (const StoreResult& r : results)
            EXPECT_TRUE(r) << r.reason;
        EXPECT_EQ(rowsIn(path, "SELECT COUNT(*) FROM tq_1_datapoints WHERE path='/other' AND kind='store'"), 1);
        EXPECT_EQ(rowsIn(path, "SELECT COUNT(*) FROM vars WHERE idx=7 AND name='other'"), 1);
        EXPECT_EQ(rowsIn(path, "SELECT COUNT(*) FROM rules WHERE name='other'"), 1);
        EXPECT_EQ(rowsIn(path, "SELECT COUNT(*) FROM tq_1_scheduled_tasks WHERE name='other'"), 1);
        EXPECT_EQ(rowsIn(path, "SELECT COUNT(*) FROM tq_1_routing_groups WHERE name='other'"), 1);
        EXPECT_TRUE(storeEntry(running.store->stores(), "/other"));
        EXPECT_EQ(running.vars->getName(7), "other");
    }
};

// The registry of the stack, whose node of the document holds the import (on its own thread,
// with its transaction open) until every other caller waits for it.
std::shared_ptr<NodeManager> holdingNodeManager(const std::function<void()>& onImportedNode)
{
    NodeManager::Kinds kinds;
    kinds.create = [onImportedNode](const std::string& type, std::string id, const std::string& name,
                                    const std::string& host, uint16_t port, const std::string& password,
                                    Poco::Logger* logger) -> NodeManager::NodePtr {
        if (type != "osc")
            return nullptr;
        if (id == kBesideDesk)
            onImportedNode();
        return std::make_shared<FakeNode>(type, std::move(id), name, host, port, password, logger);
    };
    return std::make_shared<NodeManager>(Poco::Logger::get("storage-test-nodes"), kinds);
}

TEST(ConfigImportBeside, ChangesStoredWhileAnImportRunsStayWhetherItIsRefusedOrStored)
{
    const std::string before =
        kBesideHeader + R"("variables":[{"id":")" + kBesideLevel + R"(","name":"level","protocol":"udp",)"
                  R"("ip":"10.0.0.1:9000","path":"/lvl","value":"7","variable":"var00001"}],)"
                  R"("globalVars":[{"index":0,"name":"studio","value":"A"}]})";
    // Every section, and last a setting: a refused import fails on that, after all else.
    const std::string document =
        kBesideHeader + R"("nodes":[{"id":")" + kBesideDesk + R"(","type":"osc","name":"Desk","ip":"127.0.0.1","port":8000}],)"
                  R"("variables":[{"id":")" + kBesideLevel + R"(","name":"renamed","protocol":"udp",)"
                  R"("ip":"10.0.0.1:9000","path":"/lvl","value":"7","variable":"var00001"},)"
                  R"({"id":"57575757-5757-4757-8757-575757575757","name":"new","protocol":"udp",)"
                  R"("ip":"10.0.0.3:9000","path":"/new","value":"1","variable":"var00002"}],)"
                  R"("scheduledTasks":[{"id":"77777777-7777-4777-8777-777777777777","name":"imported",)"
                  R"("cron":"0 6 * * 1-5","targetId":"g"}],)"
                  R"("routingGroups":[{"id":"88888888-8888-4888-8888-888888888888","name":"imported"}],)"
                  R"("globalVars":[{"index":0,"name":"studio","value":"B"}],)"
                  R"("settings":{"syslog.enabled":"1"}})";
    for (const auto& [mode, refused] : {std::pair{ImportMode::Append, true}, std::pair{ImportMode::Append, false},
                                        std::pair{ImportMode::Replace, true}, std::pair{ImportMode::Replace, false}}) {
        SCOPED_TRACE(std::string(importModeName(mode)) + (refused ? ", refused" : ", stored"));
        TempDir dir;
        Poco::AutoPtr<LogCapture> capture;
        StorageStack stack{dir, capturingLogger(capture)};
        ASSERT_TRUE(stack.import(before, ImportMode::Append)->getValue<bool>("ok"));
        if (refused) {
            Poco::Data::Session session("SQLite", stack.db->path());
            session << "DROP TABLE tq_1_settings", now;
        }

        OtherChanges others{stack};
        bool allWaited = false;
        stack.nodes = holdingNodeManager([&] {
            others.start();
            // A value arrives for an entry the import changes: it stays when the import is taken back.
            stack.store->ingest("udp", "10.0.0.1:9000", "/lvl", std::string("42"));
            const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
            while (stack.db->writeGate().waitingCallers() < OtherChanges::kCount &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            allWaited = stack.db->writeGate().waitingCallers() == OtherChanges::kCount;
        });

        const auto report = stack.import(document, mode);
        others.join();
        EXPECT_TRUE(allWaited) << "the other changes did not wait for the import";
        ASSERT_EQ(report->getValue<bool>("ok"), !refused);
        others.expectPresent(stack.db->path(), stack);

        const std::optional<DataPoint> level = storeEntry(stack.store->stores(), "/lvl");
        ASSERT_TRUE(level);
        if (mode == ImportMode::Append) // a replace has removed the entry before the value came
            EXPECT_EQ(level->value.toString(), "42");
        const std::string path = stack.db->path();
        const int imported = rowsIn(path, "SELECT COUNT(*) FROM tq_1_scheduled_tasks WHERE name='imported'") +
                             rowsIn(path, "SELECT COUNT(*) FROM tq_1_routing_groups WHERE name='imported'") +
                             rowsIn(path, "SELECT COUNT(*) FROM tq_1_datapoints WHERE path='/new' AND kind='store'") +
                             rowsIn(path, "SELECT COUNT(*) FROM tq_1_nodes");
        if (refused) {
            EXPECT_EQ(level->name, "level");
            EXPECT_EQ(imported, 0);
            EXPECT_EQ(stack.vars->getValue(0), "A");
            EXPECT_FALSE(storeEntry(stack.store->stores(), "/new"));
        } else {
            EXPECT_EQ(level->name, "renamed");
            EXPECT_EQ(imported, 4);
            EXPECT_EQ(stack.vars->getValue(0), "B");
        }

        // And a restart reads the same.
        StorageStack reopened{dir, stack.logger};
        others.expectPresent(path, reopened);
        EXPECT_EQ(reopened.vars->getValue(0), refused ? "A" : "B");
    }
}

// A global variable the import set and something else changed meanwhile keeps that change
// when the import is taken back; what still holds the import's text gets its old one back.
TEST(ImportTakeBack, AGlobalVariableGetsBackOnlyWhatStillHoldsTheImportsText)
{
    struct Case {
        const char* what;
        std::string nameNow, valueNow, nameAfter, valueAfter;
    };
    const Case cases[] = {
        {"as the import left it", "new", "2", "old", "1"},
        {"value set by a script meanwhile", "new", "9", "old", "9"},
        {"name set meanwhile", "other", "2", "other", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Poco::AutoPtr<LogCapture> capture;
        StorageStack stack{dir, capturingLogger(capture)};
        ImportTakeBack takeBack;
        takeBack.globalVarSet(3, "old", "1", "new", "2");
        stack.vars->setName(3, c.nameNow);
        stack.vars->setValue(3, c.valueNow);
        takeBack.run(*stack.nodes, *stack.store, *stack.vars, stack.logger);
        EXPECT_EQ(stack.vars->getName(3), c.nameAfter);
        EXPECT_EQ(stack.vars->getValue(3), c.valueAfter);
    }
}

} // namespace
