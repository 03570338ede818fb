// Requests per second and p99 latency of the REST API under wrk (64 connections):
// GET /api/store with 10,000 data points, GET /api/nodes with 500 nodes, and
// POST /api/store/value, each one an ingest that dispatches the source's active rules.
// Needs the Debian package wrk; without it the benchmarks are skipped.

#include "api/ApiHandler.h"
#include "automation/RuleEngine.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/StubNode.h"
#include "core/ValueStore.h"
#include "service/sessions/Roles.h"
#include "storage/Database.h"
#include "WrkDriver.h"

#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/NullChannel.h>
#include <Poco/TemporaryFile.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace tvq;

// A node that connects at once and talks to nobody.
class BenchNode : public StubNode {
public:
    using StubNode::StubNode;
    // The same word that apiUnderLoad passes to addNewNode and that its create function accepts.
    std::string type() const override { return "bench"; }
    std::string displayName() const override { return "Bench"; }
    NodeTransport transport() const override { return NodeTransport::Tcp; }
    // Reports success without opening a socket, so 500 nodes cost no network traffic.
    bool connect() override {
        setState(NodeState::Connected);
        return true;
    }
};

// The parts an ApiHandler is built from, kept together so that the factory needs one reference.
// `logger` starts null and must be set before the first request, because the factory dereferences
// it.
struct Services {
    std::shared_ptr<Database> database;
    std::shared_ptr<GlobalVars> globalVars = std::make_shared<GlobalVars>();
    std::shared_ptr<NodeManager> nodeManager;
    std::shared_ptr<RuleEngine> ruleEngine;
    std::shared_ptr<ValueStore> valueStore = std::make_shared<ValueStore>();
    Poco::Logger* logger = nullptr;
};

// Makes a new handler for each request; the HTTP server deletes it afterwards. All handlers work
// on the same Services, which must outlive the server.
class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit Factory(Services& s) : s_(s) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new ApiHandler(s_.database, s_.globalVars, s_.nodeManager, s_.ruleEngine, nullptr, s_.valueStore,
                              nullptr, nullptr, nullptr, *s_.logger);
    }

private:
    Services& s_;
};

// Fills the services, starts a real HTTP server on loopback and lets wrk load `path`. `postValue`
// switches from GET to POST through a wrk script. There is no benchmark loop here: `state` goes to
// measureWithWrk once everything is set up.
void apiUnderLoad(benchmark::State& state, const char* path, bool postValue) {
    if (!bench::wrkInstalled()) {
        state.SkipWithError("wrk not installed");
        return;
    }
    // Declared before the services, so it's destroyed after them: the folder is removed once they
    // have let go of the database file.
    Poco::TemporaryFile dir;
    dir.createDirectories();
    Poco::Logger& logger = Poco::Logger::get("BenchApi");
    // Drops the log output, so that writing it doesn't count in the request times.
    logger.setChannel(new Poco::NullChannel);

    setStandaloneAdmin(true);
    Services s;
    s.logger = &logger;
    s.database = std::make_shared<Database>(dir.path() + "/bench.db", logger);
    s.database->open();
    NodeManager::Kinds kinds;
    kinds.create = [](const std::string& type, std::string id, const std::string& name, const std::string& host,
                      uint16_t port, const std::string& password, Poco::Logger* log) -> NodeManager::NodePtr {
        if (type != "bench") return nullptr;
        return std::make_shared<BenchNode>(std::move(id), name, host, port, password, log);
    };
    s.nodeManager = std::make_shared<NodeManager>(logger, kinds);
    s.ruleEngine = std::make_shared<RuleEngine>(s.globalVars, s.nodeManager, logger);

    for (int i = 0; i < 500; ++i)
        s.nodeManager->addNewNode("bench", "node " + std::to_string(i), "10.0.0." + std::to_string(i % 250), 9000,
                                  "", "");
    for (int i = 0; i < 10000; ++i)
        s.valueStore->upsert(ValueStore::Kind::Store, "", "osc", "10.1.0.1", "/p/" + std::to_string(i),
                             Poco::Dynamic::Var(i));
    // The fed source has ten active rules with a destination, so every ingest dispatches them.
    std::atomic<long> fired{0};
    // Counts dispatches in place of running a rule's action. Up to 16 server threads may call it
    // at once, hence the atomic; relaxed order is enough because no other data depends on the
    // count.
    s.valueStore->setRuleTrigger([&fired](const DataPoint&) { fired.fetch_add(1, std::memory_order_relaxed); });
    // All ten rules share one source and path and differ in name and destination (r0 to dest0, r9
    // to dest9), so a single post concerns all of them.
    for (int i = 0; i < 10; ++i) {
        const std::string id = s.valueStore->upsert(ValueStore::Kind::Rule, "r" + std::to_string(i), "osc",
                                                    "10.1.0.2", "/fed", Poco::Dynamic::Var(0),
                                                    "dest" + std::to_string(i));
        s.valueStore->setActive(ValueStore::Kind::Rule, id, true);
    }

    // Stays empty for the GET cases, which need no script.
    std::string script;
    if (postValue) {
        script = dir.path() + "/post.lua";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // wrk reads the file. Protocol, ip and path in the body must equal those of the rules
        // above, or no rule would fire.
        std::ofstream(script) << "wrk.method = \"POST\"\n"
                                 "wrk.headers[\"Content-Type\"] = \"application/json\"\n"
                                 "wrk.body = '{\"protocol\":\"osc\",\"ip\":\"10.1.0.2\",\"path\":\"/fed\",\"value\":1}'\n";
    }

    // Port 0 lets the system pick a free port; the URL below reads back the one chosen.
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64);
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    // With 64 connections and 16 threads, up to 48 connections wait for a thread, which the queue
    // limit of 100 leaves room for.
    params->setMaxThreads(16);
    params->setMaxQueued(100);
    Poco::Net::HTTPServer server(new Factory(s), socket, params);
    server.start();
    const std::string url = "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;

    bench::measureWithWrk(state, url, script);
    state.counters["rules_fired"] = static_cast<double>(fired.load());
    // Stop the server before disconnecting the nodes, since its handlers use the node manager.
    server.stopAll(true);
    s.nodeManager->disconnectAll();
}

// What one GET /api/store costs before it is sent: writing the snapshot text, with the
// store lock held throughout.
void storeSnapshotText(benchmark::State& state) {
    ValueStore store;
    for (int i = 0; i < 10000; ++i)
        store.upsert(ValueStore::Kind::Store, "", "osc", "10.1.0.1", "/p/" + std::to_string(i), Poco::Dynamic::Var(i));
    // Kept outside the loop because the text itself is gone after each round. The size is the same
    // every time, as the store doesn't change.
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = store.snapshotText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(storeSnapshotText)->Unit(benchmark::kMillisecond);
// One iteration, because a single wrk run already covers many requests. Manual time keeps the
// filling of the store and the server start out of the result.
BENCHMARK_CAPTURE(apiUnderLoad, store_10k, "/api/store", false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(apiUnderLoad, nodes_500, "/api/nodes", false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(apiUnderLoad, store_value_post, "/api/store/value", true)->Iterations(1)->UseManualTime();
