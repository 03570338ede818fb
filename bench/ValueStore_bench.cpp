// Ingest rate and latency of the value store: 1k and 10k data points, 1 and 8 threads,
// with and without live templates that use the changed variables.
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
