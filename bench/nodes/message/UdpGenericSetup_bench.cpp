// What one connected UDP Generic node costs to set up and to keep: resident memory, heap
// and CPU time per node, for a batch of kNodes nodes created and connected one after the
// other (their receive threads idle). The figures are counters ("RSS KiB/node",
// "heap B/node", "CPU us/node"; "idle CPU us/node/s": what the idle nodes then cost per
// second, their receive loops waking once a second); compare them between builds.
//
// The process moves into a network namespace of its own before anything starts, so the
// nodes' sockets (bound to all addresses) exist only there.
#include "automation/HeapAccounting.h"
#include "nodes/message/UdpGenericImpl.h"
#include "support/NetNamespace.h"

#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tvq;

namespace {

constexpr int kNodes = 2000;

// Entered during static initialisation: before the benchmark library or any node starts a thread.
const std::string namespaceProblem = [] {
    test::NetNamespace space;
    return space.enter() ? std::string() : space.error();
}();

Poco::Logger& quietLogger() {
    static Poco::Logger& logger = []() -> Poco::Logger& {
        auto& l = Poco::Logger::get("bench.udp-setup");
        l.setChannel(new Poco::NullChannel);
        l.setLevel(Poco::Message::PRIO_ERROR);
        return l;
    }();
    return logger;
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ConnectIdleNodes(benchmark::State& state) {
    if (!namespaceProblem.empty()) {
        state.SkipWithError(("no private network: " + namespaceProblem).c_str());
        return;
    }
    double rssPerNode = 0, heapPerNode = 0, cpuPerNode = 0, idlePerNode = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<nodes::UdpGenericImpl>> nodes;
        nodes.reserve(kNodes);
        const long rss0 = residentKiB();
        const int64_t heap0 = HeapAccounting::liveBytes();
        const double cpu0 = cpuSeconds();
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(std::make_unique<nodes::UdpGenericImpl>("node-" + std::to_string(i), "device",
                                                                     "127.0.0.1", 20000 + i, "", &quietLogger()));
            if (!nodes.back()->connect()) {
                state.SkipWithError("a node did not connect (descriptor limit?)");
                return;
            }
        }
        // Let every receive thread reach its first wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cpuPerNode = (cpuSeconds() - cpu0) * 1e6 / kNodes;
        rssPerNode = static_cast<double>(residentKiB() - rss0) / kNodes;
        heapPerNode = static_cast<double>(HeapAccounting::liveBytes() - heap0) / kNodes;
        const double idle0 = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        idlePerNode = (cpuSeconds() - idle0) * 1e6 / kNodes / 3;
        state.PauseTiming();
        nodes.clear();
        state.ResumeTiming();
    }
    state.counters["RSS KiB/node"] = rssPerNode;
    state.counters["heap B/node"] = heapPerNode;
    state.counters["CPU us/node"] = cpuPerNode;
    state.counters["idle CPU us/node/s"] = idlePerNode;
}

} // namespace

BENCHMARK(BM_ConnectIdleNodes)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
