#pragma once
// Drives the load generator wrk (Debian package wrk) for the HTTP benchmarks: 4 threads,
// 64 connections, 4 seconds per run, reporting requests per second and p99 latency.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace tvq::bench {

struct WrkResult {
    double requestsPerSecond = 0;
    double p99Millis = 0;
};

inline bool wrkInstalled() { return std::system("command -v wrk >/dev/null 2>&1") == 0; }

inline double wrkMillis(double value, const std::string& unit) {
    if (unit == "us") return value / 1000.0;
    if (unit == "s") return value * 1000.0;
    return value;
}

// One wrk run against `url`, with a Lua request script when `script` is not empty.
inline bool runWrk(const std::string& url, const std::string& script, WrkResult& out) {
    std::string cmd = "wrk -t4 -c64 -d4s --latency ";
    if (!script.empty()) cmd += "-s " + script + " ";
    cmd += url + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) text += buf.data();
    if (pclose(pipe) != 0) return false;
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) return false;
    out.requestsPerSecond = std::stod(m[1]);
    if (std::regex_search(text, m, std::regex(R"(99%\s+([0-9.]+)(us|ms|s))")))
        out.p99Millis = wrkMillis(std::stod(m[1]), m[2]);
    return true;
}

// One wrk run per benchmark iteration (each counted as its 4 seconds); the last run's
// figures become the counters "req_per_s" and "p99_ms".
inline void measureWithWrk(benchmark::State& state, const std::string& url, const std::string& script) {
    WrkResult result;
    for (auto _ : state) {
        if (!runWrk(url, script, result)) {
            state.SkipWithError("wrk failed");
            break;
        }
        state.SetIterationTime(4.0);
    }
    state.counters["req_per_s"] = result.requestsPerSecond;
    state.counters["p99_ms"] = result.p99Millis;
}

} // namespace tvq::bench
