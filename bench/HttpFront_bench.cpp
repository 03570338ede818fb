// Requests per second and p99 latency of the HTTP front under wrk (64 connections), for
// GET /health and GET /api/me, with the request log written to a file or switched off
// (needs the Debian package wrk; without it those are skipped). And the latency of /health
// for one client while another loopback address (127.0.0.2) holds idle and half-sent
// connections: the target is under 100 ms beside 1,000 of them.

#include "service/front/HttpFront.h"
#include "service/logging/Logging.h"
#include "service/RequestHandlerFactory.h"
#include "service/sessions/SessionAuth.h"
#include "WrkDriver.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/PatternFormatter.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Util/MapConfiguration.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// Starts a front on loopback with its own password file, log file and configuration, lets
// measureWithWrk load `path` on it, then stops it. The wrk check comes before any set-up, so a
// machine without wrk creates no directory and opens no port.
void frontUnderLoad(benchmark::State& state, const char* path, bool logRequests) {
    if (!tvq::bench::wrkInstalled()) {
        state.SkipWithError("wrk not installed");
        return;
    }
    Poco::TemporaryFile dir;
    dir.createDirectories();
    // The password file lies in the temporary directory. `dir` is declared before the server and
    // so is destroyed after it.
    tvq::SessionAuth::init(dir.path() + "/ui_password.dat");

    Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter(tvq::kLogPattern));
    Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(dir.path() + "/bench.log"));
    Poco::AutoPtr<Poco::FormattingChannel> channel(new Poco::FormattingChannel(formatter, file));
    // Poco keeps loggers by name for the whole process, so the logged and the quiet run use two
    // names and do not share a channel or level.
    Poco::Logger& logger = Poco::Logger::get(logRequests ? "BenchFrontLogged" : "BenchFront");
    logger.setChannel(channel);
    logger.setLevel(Poco::Message::PRIO_INFORMATION);

    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
    cfg->setBool("http.logRequests", logRequests);
    // Port 0 lets the system pick a free port, which is read back below for the URL. The backlog
    // of 64 matches wrk's 64 connections, which arrive together.
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64);
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setKeepAlive(true);
    tvq::HttpFront server(new tvq::RequestHandlerFactory(*cfg, logger, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                          socket, params, tvq::HttpFrontLimits{}, logger);
    server.start();
    const std::string url = "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;

    // The empty script makes runWrk leave out the -s option.
    tvq::bench::measureWithWrk(state, url, "");
    server.stop();
    // The logger outlives this function and holds a reference to the channel. Dropping it here
    // lets the file channel go before the temporary directory is removed.
    logger.setChannel(nullptr);
}

// /health, one request per connection, from 127.0.0.1 while 127.0.0.2 holds `idle`
// connections: a third silent, a third with half a request head, a third with a head whose
// body never comes. Reports p50, p99 and the slowest of 300 requests in milliseconds.
void healthBesideIdleConnections(benchmark::State& state) {
    Poco::TemporaryFile dir;
    dir.createDirectories();
    tvq::SessionAuth::init(dir.path() + "/ui_password.dat");
    Poco::Logger& logger = Poco::Logger::get("BenchFrontIdle");
    logger.setLevel(Poco::Message::PRIO_WARNING);
    Poco::AutoPtr<Poco::Util::MapConfiguration> cfg(new Poco::Util::MapConfiguration);
    cfg->setBool("http.logRequests", false);
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64);
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setKeepAlive(true);
    tvq::HttpFrontLimits limits;
    limits.headTimeout = Poco::Timespan(60, 0); // the idle ones stay for the whole run
    // The connection timeout is raised together with the head timeout, so both are 60 seconds.
    params->setTimeout(limits.headTimeout);
    tvq::HttpFront server(new tvq::RequestHandlerFactory(*cfg, logger, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                          socket, params, limits, logger);
    server.start();
    const Poco::Net::SocketAddress target("127.0.0.1", socket.address().port());

    // A Poco socket is a counted handle: the copy in this vector keeps the connection open after
    // `s` leaves its scope. Without it each connection would close at the end of its loop pass.
    std::vector<Poco::Net::StreamSocket> idle;
    const std::string partial = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string slowBody = "POST /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n{";
    // With an argument of 1000, i runs from 0 to 999 and gives 334 silent, 333 half-head and 333
    // half-body connections. With 0 the loop does nothing and the run is the baseline.
    for (int i = 0; i < state.range(0); ++i) {
        Poco::Net::StreamSocket s(Poco::Net::SocketAddress::IPv4);
        // The bind must come before connect, since it fixes the source address. Port 0 again
        // leaves the port to the system.
        s.impl()->bind(Poco::Net::SocketAddress("127.0.0.2", 0), false);
        s.connect(target, Poco::Timespan(10, 0));
        if (i % 3 == 1) s.sendBytes(partial.data(), int(partial.size()));
        if (i % 3 == 2) s.sendBytes(slowBody.data(), int(slowBody.size()));
        idle.push_back(s);
    }

    std::vector<double> millis;
    for (auto _ : state) {
        millis.clear();
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < 300; ++i) {
            // The clock starts before the session exists. The session connects when the request is
            // sent, so each sample includes setting up a new connection.
            const auto t0 = std::chrono::steady_clock::now();
            Poco::Net::HTTPClientSession session(target);
            session.setTimeout(Poco::Timespan(30, 0));
            Poco::Net::HTTPRequest request("GET", "/health", Poco::Net::HTTPMessage::HTTP_1_1);
            session.sendRequest(request);
            Poco::Net::HTTPResponse response;
            std::string body;
            // The body is read to its end, so a sample covers the whole reply and not just its
            // head.
            Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
            millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // Only the 300 requests count as iteration time; opening the idle connections does not.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(millis.begin(), millis.end());
    // The indexes need the sorted order: of 300 samples, p50 is element 150, p99 is element 297
    // (300 * 99 / 100) and the maximum is element 299.
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
    state.counters["max_ms"] = millis.back();
    // Read before the stop, while `idle` still holds its sockets.
    state.counters["open"] = double(server.openConnections());
    server.stop();
}

}  // namespace

// Manual time is required here because the function reports its own time through SetIterationTime.
BENCHMARK(healthBesideIdleConnections)->Arg(0)->Arg(1000)->Arg(2000)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, health_logged, "/health", true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, health_quiet, "/health", false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, me_logged, "/api/me", true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(frontUnderLoad, me_quiet, "/api/me", false)->Iterations(1)->UseManualTime();
