// File node: parse time of 1 MiB documents, latency from a write on disk to the subscriber,
// and append throughput.
#include "nodes/file/FileImpl.h"
#include "nodes/file/FileContent.h"
#include "nodes/file/FileReader.h"
#include "nodes/file/FilesFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace tvq::nodes;
namespace fs = std::filesystem;

namespace {

// Builds XML, CSV and JSON documents in memory and times the parser on them, then runs a reader
// and a node against real files under a temporary directory. The parse cases touch no disk and
// make their document before the timed loop. The two file cases first call makeRoot, because the
// data root has to be set before a path is resolved, and they stop the reader or node before
// deleting the directory.
std::string xmlDocument() {
    std::string s = "<list>";
    for (int i = 0; s.size() < 1048000; ++i)
        s += "<item id='" + std::to_string(i) + "'><title>Song " + std::to_string(i) + "</title></item>";
    return s + "</list>";
}

// The quoted field holds a comma while the separator is a semicolon, so the parser has to handle
// both quotes and separator choice on each row.
std::string csvDocument() {
    std::string s = "Artist;Title;Year\r\n";
    for (int i = 0; s.size() < 1048000; ++i) s += "\"Band, " + std::to_string(i) + "\";Song;2020\r\n";
    return s;
}

std::string jsonDocument() {
    std::string s = "{\"items\":[";
    // The comma goes before each item except the first: i = 0 adds {"id":0,...} and i = 1 adds
    // ,{"id":1,...}, which leaves no trailing comma before the closing bracket.
    for (int i = 0; s.size() < 1048000; ++i)
        s += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"title\":\"Song\"}";
    return s + "]}";
}

// Callers pass a temporary document, which lives until this call returns, so the reference stays
// valid for the whole loop and building it is not timed.
void parseBench(benchmark::State& state, const std::string& bytes, FileFormat format) {
    for (auto _ : state) {
        auto r = parseFileContent(bytes, format, FileOptions{});
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ParseXml1MiB(benchmark::State& state) { parseBench(state, xmlDocument(), kFormatXml); }
void BM_ParseCsv1MiB(benchmark::State& state) { parseBench(state, csvDocument(), kFormatCsv); }
void BM_ParseJson1MiB(benchmark::State& state) { parseBench(state, jsonDocument(), kFormatJson); }

fs::path makeRoot() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tvq-file-bench-XXXXXX";
    const fs::path root = fs::canonical(::mkdtemp(pattern));
    fs::create_directories(root / "files");
    setFilesDataRoot(root.string() + "/");
    setFilesDirectory("");
    return root;
}

// Writes the file 100 times and measures until the subscriber hears each new value.
void BM_WriteToSubscriber(benchmark::State& state) {
    const fs::path root = makeRoot();
    Poco::Logger& logger = Poco::Logger::get("bench");
    std::mutex mutex;
    std::condition_variable changed;
    std::string last;
    FileReader reader("bench-node", "a.txt", logger, FileOptions{},
                      [](fs::path& p, std::string& e) { return resolveFilePath("a.txt", p, e); },
                      [](bool, const std::string&) {});
    std::ofstream(root / "files" / "a.txt") << "start";
    // The callback changes last under the mutex that the measuring loop holds when it checks its
    // predicate.
    reader.subscribe("c", "/content", [&](const std::string&, const std::string& v) {
        std::lock_guard<std::mutex> lock(mutex);
        last = v;
        changed.notify_all();
    });
    std::vector<double> ms;
    int counter = 0;
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < 100; ++i) {
            // The counter never restarts, so each value is new and an earlier notification cannot
            // satisfy the wait.
            const std::string value = "value " + std::to_string(++counter);
            const auto start = std::chrono::steady_clock::now();
            // The temporary stream closes at the end of the statement, so the text is written out
            // before the wait begins.
            std::ofstream(root / "files" / "a.txt", std::ios::trunc) << value;
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate is checked before sleeping, so a value heard before the lock was taken
            // is not missed. After 10 s without it, the sample is recorded at about 10,000 ms.
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return last == value; });
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 100 sorted samples the indices are 50 and 99, so the p99 figure is the largest sample.
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    reader.stop();
    fs::remove_all(root);
}

void BM_AppendThroughput(benchmark::State& state) {
    const fs::path root = makeRoot();
    setFileNodeConfig("", 0);
    FileImpl node("b1", "File", "log.txt", 0, "", &Poco::Logger::get("bench"));
    node.connect();
    const std::string line(100, 'x');
    for (auto _ : state) node.set("/append", line);
    state.SetItemsProcessed(state.iterations());
    node.disconnect();
    fs::remove_all(root);
}

} // namespace

BENCHMARK(BM_ParseXml1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCsv1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseJson1MiB)->Unit(benchmark::kMillisecond);
// One iteration already makes 100 writes, so the reported time is for all of them; the counters
// hold the time per write.
BENCHMARK(BM_WriteToSubscriber)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendThroughput)->Unit(benchmark::kMicrosecond);
