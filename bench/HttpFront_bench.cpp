// Requests per second and p99 latency of the HTTP front under wrk (64 connections), for
// GET /health and GET /api/me, with the request log written to a file or switched off.
// Needs the Debian package wrk; without it the benchmarks are skipped.

#include "service/Logging.h"
#include "service/RequestHandlerFactory.h"
#include "service/SessionAuth.h"
#include "WrkDriver.h"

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

#include <memory>
#include <string>

namespace {

void frontUnderLoad(benchmark::State& state, const char* path, bool logRequests) {
    if (!tvq::bench::wrkInstalled()) {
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

    tvq::bench::measureWithWrk(state, url, "");
    server.stopAll(true);
    logger.setChannel(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(frontUnderLoad, health_logged, "/health", true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, health_quiet, "/health", false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, me_logged, "/api/me", true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, me_quiet, "/api/me", false)->Iterations(1)->UseManualTime();
