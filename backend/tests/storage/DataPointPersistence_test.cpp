// Data point changes reach the database in the order memory made them: after many threads
// create and delete entries of the same sources at once, the database reopened holds what
// memory held, and no write failed on the way.
#include "StorageTestSupport.h"

#include "core/ValueStore.h"
#include "storage/DataPointPersistence.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <tuple>

using namespace tvq;
using namespace tvq::test;
using Kind = ValueStore::Kind;

namespace {

using Rows = std::map<std::tuple<int, std::string>, std::tuple<std::string, std::string, std::string, std::string>>;

Rows rowsOf(const ValueStore& store) {
    Rows rows;
    const std::pair<Kind, std::vector<DataPoint>> lists[] = {
        {Kind::Rule, store.rules()}, {Kind::Store, store.stores()}, {Kind::Subscribe, store.subscribes()}};
    for (const auto& [kind, list] : lists) {
        for (const DataPoint& dp : list)
            rows[std::make_tuple(static_cast<int>(kind), dp.idText())] =
                std::make_tuple(dp.name, dp.protocol + "://" + dp.ip + dp.path, dp.variable, dp.destination);
    }
    return rows;
}

Rows reload(const std::string& path, Poco::Logger& logger) {
    Database db(path, logger);
    EXPECT_TRUE(db.open());
    ValueStore loaded;
    db.loadDataPoints(loaded);
    return rowsOf(loaded);
}

} // namespace

TEST(DataPointPersistence, ConcurrentCreateAndDeleteOfOneSourceKeepsDatabaseAndMemoryAlike) {
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    const std::string path = dir.file("tolvareen.db");
    auto db = std::make_shared<Database>(path, logger);
    ASSERT_TRUE(db->open());
    auto store = std::make_shared<ValueStore>();
    store->setPersistCallback(persistDataPointsTo(db));

    // Twelve threads, two per source, each creating the store entry of its source and
    // deleting it again, for a few seconds or a bounded number of pairs.
    constexpr int kSources = 6;
    constexpr int kMaxPairs = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> pairs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2 * kSources; ++t) {
        threads.emplace_back([&, t] {
            const std::string ip = "127.0.0.1:" + std::to_string(9000 + t / 2);
            for (int i = 0; i < kMaxPairs && std::chrono::steady_clock::now() < deadline; ++i) {
                const std::string id =
                    store->upsert(Kind::Store, "source " + std::to_string(t / 2), "udp", ip, "/level", std::to_string(i));
                store->remove(Kind::Store, id);
                ++pairs;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    ASSERT_GE(pairs.load(), 2 * kSources);

    EXPECT_TRUE(store->stores().empty());
    EXPECT_TRUE(store->subscribes().empty());
    EXPECT_EQ(reload(path, logger), rowsOf(*store));

    // A state with entries in it survives a restart as well.
    store->upsert(Kind::Store, "kept", "udp", "127.0.0.1:9000", "/level", std::string("1"));
    store->upsert(Kind::Rule, "rule", "udp", "127.0.0.1:9001", "/level", std::string("1"), "node://n/x");
    EXPECT_EQ(rowsOf(*store).size(), 4u);
    EXPECT_EQ(reload(path, logger), rowsOf(*store));

    std::vector<std::string> failures;
    for (const auto& line : capture->lines())
        if (line.text.find("failed") != std::string::npos)
            failures.push_back(line.text);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed writes, the first: " << failures.front();
}
