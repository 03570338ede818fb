// Rule firings per second on one thread, per mode, with 100 and 10,000 store variables.
// One iteration = one value arriving at the store and its rule writing to a node.
#include "automation/SubscriptionManager.h"
#include "core/StubNode.h"

#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <benchmark/benchmark.h>

#include <atomic>

using namespace tvq;

namespace {

// A destination that accepts every write.
class SinkNode : public StubNode {
public:
    using StubNode::StubNode;
    std::string type() const override { return "sink"; }
    std::string displayName() const override { return "Sink"; }
    NodeTransport transport() const override { return Tcp; }
    // Threads may count here at once, so the counter is atomic. Relaxed order is enough because no
    // other data is published through it.
    bool set(const std::string&, const std::string&) override {
        writes.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    std::atomic<uint64_t> writes{0};
};

// The static's initialiser runs once, on the first call; later calls return the same logger with
// its channel and level already set.
Poco::Logger& quietLogger() {
    static Poco::Logger& logger = [] () -> Poco::Logger& {
        auto& l = Poco::Logger::get("bench");
        l.setChannel(new Poco::NullChannel);
        l.setLevel(Poco::Message::PRIO_ERROR); // rule lines are information: measured without I/O
        return l;
    }();
    return logger;
}

struct Setup {
    std::shared_ptr<NodeManager> nodes;
    std::shared_ptr<ValueStore> store = std::make_shared<ValueStore>();
    std::shared_ptr<GlobalVars> globals = std::make_shared<GlobalVars>();
    std::unique_ptr<SubscriptionManager> manager;

    // Builds the node, the manager, the variables and then the one rule, in that order, so the
    // manager already exists when the rule is switched on.
    Setup(int variables, const std::string& mode, const std::string& code) {
        NodeManager::Kinds kinds;
        kinds.create = [](const std::string& type, std::string id, const std::string& name, const std::string& host,
                          uint16_t port, const std::string& password, Poco::Logger* logger) -> NodeManager::NodePtr {
            // The empty pointer refuses each type but "sink", the one type that addNode asks for
            // below.
            if (type != "sink") return {};
            return std::make_shared<SinkNode>(std::move(id), name, host, port, password, logger);
        };
        nodes = std::make_shared<NodeManager>(quietLogger(), kinds);
        nodes->addNode("dst", "sink", "dst", "127.0.0.1", 1, "", "");
        manager = std::make_unique<SubscriptionManager>(nodes, store, globals, quietLogger());
        for (int i = 0; i < variables; ++i)
            store->upsert(ValueStore::Kind::Store, "v" + std::to_string(i), "manual", "", "/v/" + std::to_string(i),
                          Poco::Dynamic::Var(std::to_string(i)));
        // Protocol, source and path must equal those that run() ingests ("node", "src", "/in");
        // otherwise the loop would measure values that no rule listens to.
        const std::string id = store->upsert(ValueStore::Kind::Rule, "r", "node", "src", "/in", Poco::Dynamic::Var(),
                                             "node://dst/out");
        store->setMode(ValueStore::Kind::Rule, id, mode);
        store->setCode(ValueStore::Kind::Rule, id, code);
        // Activated last, so the rule never runs without its mode and code.
        store->setActive(ValueStore::Kind::Rule, id, true);
    }
    // Members are destroyed only after this body, so the manager is reset by hand to be gone
    // before the nodes are disconnected.
    ~Setup() {
        manager.reset();
        nodes->disconnectAll();
    }
};

// The set-up happens before the loop and is not timed, even with 10,000 variables.
void run(benchmark::State& state, const std::string& mode, const std::string& code) {
    Setup setup(static_cast<int>(state.range(0)), mode, code);
    uint64_t n = 0;
    for (auto _ : state) {
        // Counts 1, 2, up to 999, then 0 and 1 again, so each value differs from the one before
        // while the text stays at three digits or fewer.
        setup.store->ingest("node", "src", "/in", Poco::Dynamic::Var(std::to_string(++n % 1000)));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Rule_OneToOne(benchmark::State& s) { run(s, "1:1", ""); }
void BM_Rule_String(benchmark::State& s) { run(s, "string", "level=${value} var=${var00042|xml}"); }
void BM_Rule_Lua(benchmark::State& s) { run(s, "lua", "return value * 2"); }
void BM_Rule_Js(benchmark::State& s) { run(s, "js", "return value * 2"); }

} // namespace

// The argument is the number of store variables besides the rule; comparing the two figures shows
// whether a firing gets dearer as the store grows.
BENCHMARK(BM_Rule_OneToOne)->Arg(100)->Arg(10000);
BENCHMARK(BM_Rule_String)->Arg(100)->Arg(10000);
BENCHMARK(BM_Rule_Lua)->Arg(100)->Arg(10000);
BENCHMARK(BM_Rule_Js)->Arg(100)->Arg(10000);
