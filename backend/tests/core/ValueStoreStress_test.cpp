// Many threads drive the value store at once while nodes come and go; run it under
// ThreadSanitizer (-DTVQ_SANITIZE=thread) to check for races and lock-order problems.
#include "core/NodeManager.h"
#include "core/ValueStore.h"

#include "support/FakeNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <tuple>

using namespace tvq;
using Kind = ValueStore::Kind;

namespace {

// Also the number of paths per node, so there are 4 x 4 = 16 node sources and the threads keep
// meeting on the same ones.
constexpr int kNodes = 4;
constexpr int kRounds = 1500;

// Any running number wraps into the valid range, for example 5 gives n1.
std::string nodeId(int i) { return "n" + std::to_string(i % kNodes); }
std::string pathOf(int i) { return "/p" + std::to_string(i % kNodes); }

} // namespace

TEST(ValueStoreStress, ConcurrentIngestEditsAndNodeChurn) {
    // Locals are destroyed in reverse order, so the manager and the fake nodes go before the store
    // that their callbacks refer to.
    test::LogCapture log;
    ValueStore store;
    test::FakeNodeKinds fakes;
    NodeManager manager(log.logger(), fakes.kinds());

    // Bind every path of a node to the store, as the subscription manager does.
    manager.addListener([&](NodeEvent event, const std::string& id) {
        if (event == NodeEvent::Removed) return;
        // The churn thread is not the only user of the manager, so a lookup by id has to cope with
        // finding no node.
        if (auto node = manager.getNode(id)) {
            for (int p = 0; p < kNodes; ++p) {
                // The id is captured by value because this callback outlives the listener call
                // that made it.
                node->subscribe(pathOf(p), [&store, id](const std::string& path, const std::string& value) {
                    store.ingest("node", id, path, value);
                });
            }
        }
    });

    // Atomic because the callbacks below run on whichever thread caused them.
    std::atomic<int> fired{0};
    std::atomic<int> heard{0};
    std::atomic<int> templates{0};
    // Calls back into the store and then into a node. If the store held a plain lock these calls
    // need while it ran the trigger, the test would hang here.
    store.setRuleTrigger([&](const DataPoint& rule) {
        ++fired;
        store.markFired(Kind::Rule, rule.idText());
        store.setSentValue(Kind::Rule, rule.idText(), valueText(rule.value));
        const std::string dest = rule.destination.substr(std::string("node://").size(), 2);
        if (auto node = manager.getNode(dest)) node->set("/out", valueText(rule.value));
    });
    store.addListener([&](const DataPoint& dp) {
        // The lookup may well fail, since the entry can be of another kind; it is made for the
        // access from inside a listener, not for its result.
        ++heard;
        DataPoint tmp;
        store.find(Kind::Rule, dp.idText(), tmp);
    });
    store.setTemplateListener([&](const std::vector<std::string>& ids) {
        templates += static_cast<int>(ids.size());
        for (const auto& id : ids) {
            DataPoint tmp;
            store.find(Kind::Rule, id, tmp);
        }
    });
    // Reads the entire store from inside the persist callback, so each change also meets a full
    // read.
    store.setPersistCallback([&](ValueStore::Event, Kind, const DataPoint&) { store.snapshotText(); });

    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // node churn
        for (int i = 0; i < kRounds / 3; ++i) {
            switch (i % 3) {
            case 0: manager.addNodeWithId(nodeId(i), "fake", "Node", "127.0.0.1", 9000, "", ""); break;
            case 1: manager.updateNode(nodeId(i), "Renamed", "127.0.0.1", 9001, "", ""); break;
            // i + 2 names the node added two rounds earlier, as the names repeat every four: round
            // 0 adds n0, round 2 removes nodeId(4), which is n0 again.
            default: manager.removeNode(nodeId(i + 2)); break;
            }
        }
    });
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {  // node threads reporting values
            for (int i = 0; i < kRounds; ++i) {
                // The node may not exist at this moment. The second thread is shifted by one node,
                // so for the same path the two report on neighbouring nodes.
                if (auto node = fakes.node(nodeId(i + t))) node->publish(pathOf(i), std::to_string(i % 7));
            }
        });
    }
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {  // REST value route
            // Hands over a number where the nodes report text, so one source receives values of
            // both types.
            for (int i = 0; i < kRounds; ++i) store.ingest("node", nodeId(i * 3 + t), pathOf(i), i % 5);
        });
    }
    threads.emplace_back([&] {  // REST edits
        for (int i = 0; i < kRounds; ++i) {
            const std::string dest = "node://" + nodeId(i + 1) + "/out";
            // The path stays the same for four rounds while the node runs through all four, so 16
            // rounds reach every source.
            const std::string rule = store.upsert(Kind::Rule, "r" + std::to_string(i % 10), "node", nodeId(i),
                                                  pathOf(i / 4), std::string("x"), dest);
            store.setActive(Kind::Rule, rule, i % 2 == 0);
            store.upsert(Kind::Store, "s", "node", nodeId(i), pathOf(i / 4), std::string("y"));
            const std::string tpl = store.upsert(Kind::Rule, "tpl", "manual", "", "/rule/t" + std::to_string(i % 3),
                                                 std::string(), dest);
            // String mode and the active flag, together with the manual source below /rule/ and
            // the destination, make this rule a live template. The code is set last, so its change
            // falls on a live one.
            store.setMode(Kind::Rule, tpl, "string");
            store.setActive(Kind::Rule, tpl, true);
            // Runs through var00001 to var00004, the lowest names the store gives to its entries.
            store.setCode(Kind::Rule, tpl, "${var0000" + std::to_string(1 + i % 4) + "}");
            store.fireRule("r1", std::string("manual"));
        }
    });
    threads.emplace_back([&] {  // REST removals and imports
        for (int i = 0; i < kRounds; ++i) {
            if (i % 2) {
                const auto rules = store.rules();
                // The list is a copy, so another thread may have removed the chosen entry
                // meanwhile. The test for an empty list also keeps the modulo from dividing by
                // zero.
                if (!rules.empty()) store.remove(Kind::Rule, rules[i % rules.size()].idText());
            } else {
                const auto stores = store.stores();
                if (!stores.empty()) store.remove(Kind::Store, stores[i % stores.size()].idText());
            }
            DataPointEntry entry;
            // Three ids meet four nodes and paths, so an id comes back with another source: round
            // 0 brings n0 and /p1, round 3 the same id with n3 and /p0.
            entry.id = "cccccccc-0000-4000-8000-00000000000" + std::to_string(i % 3);
            entry.name = "imported";
            entry.protocol = "node";
            entry.ip = nodeId(i);
            entry.path = pathOf(i + 1);
            entry.destination = "node://n0/in";
            entry.active = true;
            store.importEntry(Kind::Rule, entry);
            store.snapshotText();
        }
    });
    // The checks below read the lists one after another, which gives a consistent picture only
    // once no thread edits the store.
    for (auto& th : threads) th.join();
    manager.disconnectAll();

    // Every list holds each id once; subscribe entries cover exactly the rule and store sources.
    using Source = std::tuple<std::string, std::string, std::string>;
    std::set<Source> wanted;
    std::set<Source> subscribed;
    std::set<std::string> variables;
    for (Kind kind : {Kind::Rule, Kind::Store, Kind::Subscribe}) {
        const auto list = kind == Kind::Rule ? store.rules() : kind == Kind::Store ? store.stores() : store.subscribes();
        // Fresh for each kind, since an id has to be unique within its list and not across the
        // lists.
        std::set<std::string> ids;
        for (const auto& dp : list) {
            EXPECT_TRUE(ids.insert(dp.idText()).second);
            const Source src{dp.protocol, dp.ip, dp.path};
            if (kind == Kind::Subscribe) {
                EXPECT_TRUE(subscribed.insert(src).second);
            } else {
                // Repeats are expected here: several rules and a store entry may share one source.
                wanted.insert(src);
            }
            if (kind == Kind::Store) EXPECT_TRUE(variables.insert(dp.variable).second) << dp.variable;
        }
    }
    // Equality covers both directions: no source in use lacks its subscribe entry, and no
    // subscribe entry is left without a user.
    EXPECT_EQ(subscribed, wanted);
    EXPECT_GT(heard.load(), 0);
}
