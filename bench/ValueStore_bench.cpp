// Ingest rate and latency of the value store: 1k and 10k data points, 1 and 8 threads,
// with and without live templates that use the changed variables.
#include "automation/HeapAccounting.h"
#include "core/DataPointEntry.h"
#include "core/ValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

using tvq::ValueStore;
using Kind = ValueStore::Kind;

std::string idOf(unsigned kind, unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012u", kind, n);
    return buf;
}

std::string pathOf(unsigned n) { return "/channel/" + std::to_string(n) + "/fader"; }

// Each source has a subscribe and a store entry (variable var%05u); every fourth source also
// has an active rule. Data points counts all entries. Live templates, when asked for, are
// 100 string rules using one variable each. No listeners or rule trigger are installed.
ValueStore& storeFor(unsigned dataPoints, bool templates) {
    static std::mutex mutex;
    static std::map<std::pair<unsigned, bool>, std::unique_ptr<ValueStore>> stores;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = stores[{dataPoints, templates}];
    if (slot) return *slot;
    slot = std::make_unique<ValueStore>();
    const unsigned sources = dataPoints * 4 / 9;  // 2 entries per source + a rule on every 4th
    for (unsigned i = 0; i < sources; ++i) {
        char var[16];
        std::snprintf(var, sizeof var, "var%05u", i + 1);
        slot->loadEntry(Kind::Subscribe, idOf(2, i), "s", "node", "node-1", pathOf(i), "0", "", "", "", "", false, false);
        slot->loadEntry(Kind::Store, idOf(1, i), "s", "node", "node-1", pathOf(i), "0", var, "", "", "", false, false);
        if (i % 4 == 0) {
            slot->loadEntry(Kind::Rule, idOf(0, i), "r", "node", "node-1", pathOf(i), "0", "", "node://node-2/x", "",
                            "", true, false);
        }
    }
    if (templates) {
        for (unsigned t = 0; t < 100; ++t) {
            char code[48];
            std::snprintf(code, sizeof code, "level ${var%05u|xml}", (t * 37) % sources + 1);
            slot->loadEntry(Kind::Rule, idOf(3, t), "tpl", "manual", "", "/rule/tpl" + std::to_string(t), "", "",
                            "node://node-2/y", "string", code, true, false);
        }
        slot->setTemplateListener([](const std::vector<std::string>& ids) { benchmark::DoNotOptimize(ids.size()); });
    }
    return *slot;
}

void BM_Ingest(benchmark::State& state) {
    const unsigned dataPoints = static_cast<unsigned>(state.range(0));
    const bool templates = state.range(1) != 0;
    ValueStore& store = storeFor(dataPoints, templates);
    const unsigned sources = dataPoints * 4 / 9;
    std::vector<std::string> paths;
    for (unsigned i = 0; i < sources; ++i) paths.push_back(pathOf(i));
    static const std::string values[] = {"-6.0", "-12.5", "0.0"};
    unsigned n = static_cast<unsigned>(state.thread_index()) * 7919;
    for (auto _ : state) {
        n = n * 1103515245u + 12345u;
        benchmark::DoNotOptimize(store.ingest("node", "node-1", paths[(n >> 8) % sources], values[n % 3]));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Ingest)
    ->ArgNames({"dataPoints", "templates"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

} // namespace

// Heap bytes one imported entry keeps: 100,000 variables, each with its own source on one
// of 10,000 nodes, and 10,000 active 1:1 rules (the configuration of bench/config-import),
// so 210,000 entries with the derived subscriptions. Counters: "heap B/entry" over all
// entries; "import us/entry" the time of the imports.
void BM_EntryMemory(benchmark::State& state) {
    constexpr unsigned kNodes = 10000, kVariables = 100000, kRules = 10000;
    std::vector<std::string> nodes;
    for (unsigned i = 0; i < kNodes; ++i) nodes.push_back(idOf(7, i));
    double perEntry = 0;
    for (auto _ : state) {
        const int64_t heap0 = tvq::HeapAccounting::liveBytes();
        auto store = std::make_unique<ValueStore>();
        for (unsigned i = 0; i < kVariables; ++i) {
            tvq::DataPointEntry e;
            e.id = idOf(1, i);
            e.name = "level " + std::to_string(i);
            e.protocol = "node";
            e.ip = nodes[i % kNodes];
            e.path = "/UDP/level/" + std::to_string(i);
            e.value = std::to_string(i);
            char var[16];
            std::snprintf(var, sizeof var, "var%05u", i + 1);
            e.variable = var;
            store->importEntry(Kind::Store, e);
        }
        for (unsigned i = 0; i < kRules; ++i) {
            tvq::DataPointEntry e;
            e.id = idOf(0, i);
            e.name = "rule " + std::to_string(i);
            e.protocol = "node";
            e.ip = nodes[i % kNodes];
            e.path = "/UDP/in/" + std::to_string(i);
            e.destination = "node://" + nodes[(i + 1) % kNodes] + "/UDP/send";
            e.active = true;
            store->importEntry(Kind::Rule, e);
        }
        const std::size_t entries = store->subscribes().size() + kVariables + kRules;
        perEntry = static_cast<double>(tvq::HeapAccounting::liveBytes() - heap0) / static_cast<double>(entries);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["heap B/entry"] = perEntry;
}

BENCHMARK(BM_EntryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
