// Requests per second and p99 latency of the HTTP front under wrk (64 connections), for
// GET /health and GET /api/me, with the request log written to a file or switched off.
// Needs the Debian package wrk; without it the benchmarks are skipped.

#include "service/Logging.h"
#include "service/RequestHandlerFactory.h"
#include "service/SessionAuth.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/PatternFormatter.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Util/MapConfiguration.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

struct WrkResult {
    double requestsPerSecond = 0;
    double p99Millis = 0;
};

double toMillis(double value, const std::string& unit) {
    if (unit == "us") return value / 1000.0;
    if (unit == "s") return value * 1000.0;
    return value;
}

bool runWrk(const std::string& url, WrkResult& out) {
    const std::string cmd = "wrk -t4 -c64 -d4s --latency " + url + " 2>/dev/null";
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
        out.p99Millis = toMillis(std::stod(m[1]), m[2]);
    return true;
}

void frontUnderLoad(benchmark::State& state, const char* path, bool logRequests) {
    if (std::system("command -v wrk >/dev/null 2>&1") != 0) {
        state.SkipWithError("wrk not installed");
        return;
    }
    Poco::TemporaryFile dir;
    dir.createDirectories();
    tvq::SessionAuth::init(dir.path() + "/ui_password.dat");

    Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter(tvq::kLogPattern));
    Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(dir.path() + "/bench.log"));
    Poco::AutoPtr<Poco::FormattingChannel> channel(new Poco::FormattingChannel(formatter, file));
    Poco::Logger& logger = Poco::Logger::get(logRequests ? "BenchFrontLogged" : "BenchFront");
    logger.setChannel(channel);
    logger.setLevel(Poco::Message::PRIO_INFORMATION);

    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
    cfg->setBool("http.logRequests", logRequests);
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64);
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(16);
    params->setMaxQueued(100);
    params->setKeepAlive(true);
    Poco::Net::HTTPServer server(
        new tvq::RequestHandlerFactory(*cfg, logger, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        socket, params);
    server.start();
    const std::string url = "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;

    WrkResult result;
    for (auto _ : state) {
        if (!runWrk(url, result)) {
            state.SkipWithError("wrk failed");
            break;
        }
        state.SetIterationTime(4.0);
    }
    state.counters["req_per_s"] = result.requestsPerSecond;
    state.counters["p99_ms"] = result.p99Millis;
    server.stopAll(true);
    logger.setChannel(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(frontUnderLoad, health_logged, "/health", true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, health_quiet, "/health", false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, me_logged, "/api/me", true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, me_quiet, "/api/me", false)->Iterations(1)->UseManualTime();
