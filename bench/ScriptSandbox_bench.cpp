// One transform run per iteration: a fresh sandbox, the global "value" and the store
// variables, the script, the result text. The variables are either set one by one or
// handed over to be read on demand, as rule dispatch does it.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"

#include <Poco/Logger.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Holds what a sandbox needs from outside. It is built once per benchmark, before the loop, so
// that the iterations time only sandbox work.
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
            // Every third variable is text, the rest are numbers: var00000 is "text value",
            // var00001 is "1". The lazy scripts read var00043, and 43 % 3 is 1, so it holds "43".
            storeVars.emplace_back(name, i % 3 == 0 ? "text value" : std::to_string(i));
        }
    }
};

// The store variables of the scope, read on demand.
class ListVariables : public tvq::ScriptVariables {
public:
    // Maps each name to its position in the list, so a lookup needs no scan. If a name occurred
    // twice, the later entry would win.
    explicit ListVariables(const std::vector<std::pair<std::string, std::string>>& entries) : entries_(entries) {
        for (std::size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    }
    // On an unknown name the result is false and `text` is left as it was.
    bool find(const std::string& name, std::string& text) const override {
        auto it = index_.find(name);
        if (it == index_.end()) return false;
        text = entries_[it->second].second;
        return true;
    }
    std::vector<std::pair<std::string, std::string>> all() const override { return entries_; }

private:
    // Only a reference: the list must outlive this object and stay unchanged, because the index
    // holds positions in it.
    const std::vector<std::pair<std::string, std::string>>& entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Hands the sandbox one object for all variables, where transform() sets them one by one. `scope`
// is declared before `variables`, which refers to its list, and so is destroyed after it.
template <class Sandbox>
void lazyTransform(benchmark::State& state, const std::string& code) {
    Scope scope(static_cast<int>(state.range(0)));
    const ListVariables variables(scope.storeVars);
    std::string error, result;
    for (auto _ : state) {
        // Built anew in each pass, so no global of an earlier run remains and the cost of
        // construction is part of the figure.
        Sandbox sandbox(scope.globals, *scope.nodes, scope.logger);
        sandbox.setGlobal("value", "21");
        sandbox.setVariables(variables);
        if (!sandbox.run(code, error, &result)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

// Copies every variable into the new sandbox in each pass, so the time grows with the variable
// count even though the script reads only `value`.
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
void BM_LuaTransformLazy(benchmark::State& state) {
    lazyTransform<tvq::LuaSandbox>(state, "return value * 2 + var00043");
}
void BM_JsTransformLazy(benchmark::State& state) {
    lazyTransform<tvq::JsSandbox>(state, "return value * 2 + var00043");
}

} // namespace

// Zero variables gives the bare cost of sandbox and script, to be subtracted from the other
// figures.
BENCHMARK(BM_LuaTransform)->Arg(0)->Arg(100)->Arg(10000);
BENCHMARK(BM_JsTransform)->Arg(0)->Arg(100)->Arg(10000);
// There is no run with 0 here because the script needs var00043, which exists from 44 variables
// on.
BENCHMARK(BM_LuaTransformLazy)->Arg(100)->Arg(10000);
BENCHMARK(BM_JsTransformLazy)->Arg(100)->Arg(10000);
