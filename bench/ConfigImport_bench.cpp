// Append-import of many variables into an empty store, the same document again (all
// unchanged), and the export of the result, on a real database file; and the reading and
// checking of an import request's text with either JSON reader.
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/ValueStore.h"
#include "storage/CompactJson.h"
#include "storage/ConfigSource.h"
#include "storage/ConfigTransfer.h"
#include "storage/DataPointPersistence.h"
#include "storage/Database.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/UUIDGenerator.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace tvq;
namespace fs = std::filesystem;

namespace {

// A complete set of storage parts on its own database file in a new temporary folder. The random
// folder name keeps two stacks, or two runs at once, from sharing a file.
struct Stack {
    // Members are initialised in the order they are declared, and this relies on it: `folder` gets
    // its name, `made` creates it on disk, and then `db` is given a path inside it.
    Stack()
        : folder(fs::temp_directory_path() /
                 ("tvq-bench-" + Poco::UUIDGenerator::defaultGenerator().createRandom().toString())),
          made(fs::create_directories(folder)), logger(Poco::Logger::get("bench")),
          db(std::make_shared<Database>((folder / "t.db").string(), logger)), vars(std::make_shared<GlobalVars>()),
          store(std::make_shared<ValueStore>()),
          nodes(std::make_shared<NodeManager>(logger, NodeManager::Kinds{}))
    {
        db->open();
        // Connects the store to the database, so that the import benchmarks include writing to the
        // file.
        store->setPersistCallback(persistDataPointsTo(db));
    }
    ~Stack()
    {
        // Taking an error code keeps remove_all from throwing out of the destructor when the
        // folder can't be removed.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Gives a new ConfigTransfer per call; what was imported lives in the shared parts, so a later
    // call sees it.
    ConfigTransfer transfer() { return ConfigTransfer(db, vars, nodes, store, logger, folder.string()); }

    fs::path folder;
    // Holds the result of create_directories so that the call can run between the initialisation
    // of `folder` and `db`.
    bool made;
    Poco::Logger& logger;
    std::shared_ptr<Database> db;
    std::shared_ptr<GlobalVars> vars;
    std::shared_ptr<ValueStore> store;
    std::shared_ptr<NodeManager> nodes;
};

// Builds an import document with `count` variables that differ in id, name, path, value and
// variable. The ids are random, so two calls give different documents; a benchmark that needs the
// same one again must keep the pointer.
Poco::JSON::Object::Ptr document(int count)
{
    // True keeps the keys in the order they are set, and so in that order in the text too.
    Poco::JSON::Object::Ptr doc = new Poco::JSON::Object(true);
    doc->set("format", "norvelcom-tolvareen-config");
    doc->set("formatVersion", 1);
    Poco::JSON::Array::Ptr variables = new Poco::JSON::Array;
    auto& gen = Poco::UUIDGenerator::defaultGenerator();
    for (int i = 0; i < count; ++i) {
        char variable[16];
        // Numbers start at 1 and are padded to five digits: i = 0 gives var00001. At 100,000 the
        // last one grows to var100000, nine characters, which still fits the buffer.
        std::snprintf(variable, sizeof variable, "var%05d", i + 1);
        Poco::JSON::Object::Ptr v = new Poco::JSON::Object(true);
        v->set("id", gen.createRandom().toString());
        v->set("name", "level " + std::to_string(i));
        v->set("protocol", "udp");
        v->set("ip", "10.0.0.1:9000");
        v->set("path", "/level/" + std::to_string(i));
        v->set("value", std::to_string(i));
        v->set("variable", std::string(variable));
        variables->add(v);
    }
    doc->set("variables", variables);
    return doc;
}

// Times the import into an empty store. Each round gets a new Stack, built while the clock is
// paused, because a second import into the same one would find the variables already there.
void BM_ImportVariables(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto doc = document(count);
    for (auto _ : state) {
        state.PauseTiming();
        Stack stack;
        state.ResumeTiming();
        auto report = stack.transfer().importConfig(doc, ImportMode::Append);
        benchmark::DoNotOptimize(report);
        state.PauseTiming();
        // Checks the report, so that an import that left variables out can't pass as a fast one.
        if (report->getObject("variables")->getValue<int>("added") != count)
            state.SkipWithError("not every variable was added");
        state.ResumeTiming();
    }
}

// The first import, before the loop, fills the store. The timed ones bring the same document with
// the same ids, so they measure comparing and not adding, which the "unchanged" count confirms.
void BM_ReimportUnchanged(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto doc = document(count);
    Stack stack;
    stack.transfer().importConfig(doc, ImportMode::Append);
    for (auto _ : state) {
        auto report = stack.transfer().importConfig(doc, ImportMode::Append);
        benchmark::DoNotOptimize(report);
        state.PauseTiming();
        if (report->getObject("variables")->getValue<int>("unchanged") != count)
            state.SkipWithError("not every variable was unchanged");
        state.ResumeTiming();
    }
}

// Times building the export and writing it as text with an indent of 2; the import before the loop
// is not counted.
void BM_Export(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Stack stack;
    stack.transfer().importConfig(document(count), ImportMode::Append);
    for (auto _ : state) {
        std::ostringstream out;
        stack.transfer().exportConfig()->stringify(out, 2);
        benchmark::DoNotOptimize(out);
    }
}

// Text without indentation for the two reader benchmarks. Their ids differ but have equal length,
// so both read the same amount of text.
std::string documentText(int count)
{
    std::ostringstream out;
    document(count)->stringify(out);
    return out.str();
}

// Times parsing and validation together, as BM_ReadCompact does, so the two results can be set
// side by side. Making the text is left out.
void BM_ReadWithPoco(benchmark::State& state)
{
    const std::string text = documentText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Poco::JSON::Parser parser;
        const auto parsed = parser.parse(text).extract<Poco::JSON::Object::Ptr>();
        ImportDocument doc;
        ValidationErrors errors;
        // A rejected document might end the check early and make the time look too good, so a
        // failure is reported.
        if (!ConfigTransfer::validateDocument(*parsed, doc, errors))
            state.SkipWithError("the document did not pass");
        benchmark::DoNotOptimize(doc);
    }
}

void BM_ReadCompact(benchmark::State& state)
{
    const std::string text = documentText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new tree per round, since validation below moves it away.
        rapidjson::Document tree;
        if (!parseCompactJson(text, tree))
            state.SkipWithError("the text was not taken");
        ImportDocument doc;
        ValidationErrors errors;
        if (!ConfigTransfer::validateDocument(CompactConfigSource(std::move(tree)), doc, errors))
            state.SkipWithError("the document did not pass");
        benchmark::DoNotOptimize(doc);
    }
}

} // namespace

// Both readers get 100,000 variables, more than the import cases, as they touch no database.
BENCHMARK(BM_ReadWithPoco)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompact)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
// Two sizes, five times apart, show whether the cost per variable stays level as the count grows.
BENCHMARK(BM_ImportVariables)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReimportUnchanged)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
