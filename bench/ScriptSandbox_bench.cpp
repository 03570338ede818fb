// One transform run per iteration, as rule dispatch does it: a fresh sandbox, the global
// "value" and one global per store variable, the script, the result text.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"

#include <Poco/Logger.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Scope {
    tvq::GlobalVars globals;
    std::unique_ptr<tvq::NodeManager> nodes;
    Poco::Logger& logger = Poco::Logger::get("bench.scripts");
    std::vector<std::pair<std::string, std::string>> storeVars;

    explicit Scope(int variables) {
        nodes = std::make_unique<tvq::NodeManager>(logger, tvq::NodeManager::Kinds());
        for (int i = 0; i < variables; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "var%05d", i);
            storeVars.emplace_back(name, i % 3 == 0 ? "text value" : std::to_string(i));
        }
    }
};

template <class Sandbox>
void transform(benchmark::State& state, const std::string& code) {
    Scope scope(static_cast<int>(state.range(0)));
    std::string error, result;
    for (auto _ : state) {
        Sandbox sandbox(scope.globals, *scope.nodes, scope.logger);
        sandbox.setGlobal("value", "21");
        for (const auto& [name, value] : scope.storeVars) sandbox.setGlobal(name, value);
        if (!sandbox.run(code, error, &result)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LuaTransform(benchmark::State& state) { transform<tvq::LuaSandbox>(state, "return value * 2"); }
void BM_JsTransform(benchmark::State& state) { transform<tvq::JsSandbox>(state, "return value * 2"); }

} // namespace

BENCHMARK(BM_LuaTransform)->Arg(0)->Arg(100)->Arg(10000);
BENCHMARK(BM_JsTransform)->Arg(0)->Arg(100)->Arg(10000);
