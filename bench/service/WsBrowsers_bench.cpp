// The WebSocket hub under browsers that do not behave: how big the log snapshot is and how
// long it takes to reach a new browser with thousands of failing rules; the process's memory
// while browsers connect and never read during a flood of failures, and after they close;
// and memory after one connection names thousands of large level topics.
// Run one case per process (--benchmark_filter), since the log feed is the process's own.
#include "core/LogSubject.h"
#include "core/ValueStore.h"
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "service/logging/LogFeed.h"
#include "service/live/WsHandler.h"
#include "service/live/WsRegistry.h"
#include "service/live/WsStoreSnapshot.h"

#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs a real HTTP server with the WebSocket handler on loopback and drives it with in-process
// clients, measuring delay and resident memory. Hub owns the server and the registry of
// connections, and Browser performs the upgrade in its constructor and reads only when asked.
// Failures recorded in the process-wide log feed supply the load, from a thread that repeats
// rounds until a flag is cleared. Since clients and server share the process, the memory figures
// include both sides.
double rssMb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
    return 0;
}

// The server asks for a handler per request; all of them share one registry and one snapshot
// source, so every connection lands in the same hub.
class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit Factory(std::shared_ptr<tvq::WsRegistry> registry) : registry_(std::move(registry)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        // The server deletes the handler when the request is done, hence the plain new.
        return new tvq::WsHandler(registry_, snapshot_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  Poco::Logger::get("bench"));
    }

private:
    std::shared_ptr<tvq::WsRegistry> registry_;
    std::shared_ptr<tvq::WsStoreSnapshot> snapshot_ =
        std::make_shared<tvq::WsStoreSnapshot>(std::make_shared<tvq::ValueStore>());
};

struct Hub {
    Hub()
    {
        Poco::Logger::get("bench").setLevel(Poco::Message::PRIO_WARNING);
        // The server shares ownership of the parameters by reference count, so they are not
        // deleted here.
        auto* params = new Poco::Net::HTTPServerParams;
        params->setMaxThreads(8);
        params->setMaxQueued(1024);
        // Port 0 takes a free port, which clients read back through server->port(). The backlog of
        // 1024 leaves room for the largest case, 396 browsers.
        server = std::make_unique<Poco::Net::HTTPServer>(
            new Factory(registry), Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0), 1024), params);
        server->start();
    }
    ~Hub()
    {
        registry->stop();
        server->stop();
    }
    // Declared before the server, so it exists when the constructor hands it to the factory and is
    // released after the server.
    std::shared_ptr<tvq::WsRegistry> registry = std::make_shared<tvq::WsRegistry>(Poco::Logger::get("bench"));
    std::unique_ptr<Poco::Net::HTTPServer> server;
};

struct Browser {
    explicit Browser(uint16_t port) : session("127.0.0.1", port)
    {
        // Two minutes, so that a reply delayed by the flood is waited for and not taken as a lost
        // connection.
        session.setTimeout(Poco::Timespan(120, 0));
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/ws", "HTTP/1.1");
        Poco::Net::HTTPResponse response;
        ws = tvq::WsHandshake::connect(session, request, response);
        ws->setReceiveTimeout(Poco::Timespan(120, 0));
    }
    // Returns the next frame as a copy, or an empty string when nothing was received. Callers take
    // the empty string as the end of the connection.
    std::string frame()
    {
        int flags = 0;
        const int n = frames.receiveFrame(*ws, flags);
        return n > 0 ? std::string(frames.data(), std::size_t(n)) : std::string();
    }
    // The session is declared before the socket made from it, so the socket is destroyed first.
    Poco::Net::HTTPClientSession session;
    std::unique_ptr<tvq::WsFrameSocket> ws;
    tvq::WsFrameBuffer frames{64 << 20, 65536};
};

// Gives each index a distinct id in UUID form: 42 ends in 000000000042. The result has 24 + 12 =
// 36 characters and fits the buffer with its terminator.
std::string ruleId(int i)
{
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    return id;
}

// One failure per rule, about 1.1 KB each as a script's error would be.
void failRules(int rules, int round)
{
    const std::string reason(1050, 'e');
    for (int i = 0; i < rules; ++i) {
        // record takes no rule id; the subject, in scope for one pass of the loop, is the only
        // place where the id is given.
        tvq::LogSubject subject(tvq::LogSubject::Kind::Rule, ruleId(i));
        tvq::LogFeed::process().record(Poco::Message::PRIO_ERROR,
                                       "Rule js: round " + std::to_string(round) + ": " + reason);
    }
}

// Second argument 1: the rules keep failing meanwhile.
void BM_LogSnapshotToNewBrowser(benchmark::State& state)
{
    const int rules = int(state.range(0));
    // Fills the feed before the server starts. In round 0 each message has 18 + 1050 = 1068
    // characters, so 16,500 rules record about 17.6 MB of text.
    failRules(rules, 0);
    std::atomic<bool> flooding{state.range(1) != 0};
    // With the flag false from the start, the thread ends without recording anything. The flag is
    // read between rounds, so the later join waits for a started round to finish.
    std::thread flood([&] {
        for (int round = 1; flooding.load(); ++round)
            failRules(rules, round);
    });
    Hub hub;
    double ms = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The clock starts before the connection is made, so the figure includes the upgrade as
        // well as the snapshot's delivery.
        const auto start = Clock::now();
        Browser b(hub.server->port());
        // Other frames may come first and are skipped. If the connection ends before a snapshot,
        // bytes stays 0.
        for (std::string text = b.frame(); !text.empty(); text = b.frame())
            if (text.find("\"type\":\"tolvareen.log.snapshot\"") != std::string::npos) {
                bytes = text.size();
                break;
            }
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    flooding.store(false);
    flood.join();
    state.counters["snapshot_MB"] = double(bytes) / 1e6;
    state.counters["to_browser_ms"] = ms;
}
// The second argument compares a quiet feed with a flooded one. Real time is used because the work
// happens largely on other threads, which the main thread's CPU time leaves out.
BENCHMARK(BM_LogSnapshotToNewBrowser)->Args({16500, 0})->Args({16500, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Browsers that complete the upgrade and never read, while every rule keeps failing.
void BM_NonReadingBrowsers(benchmark::State& state)
{
    const int browsers = int(state.range(0));
    const int rules = int(state.range(1));
    failRules(rules, 0);
    Hub hub;
    // The callback holds its own reference to the registry, so it does not depend on the Hub
    // object's lifetime.
    tvq::LogFeed::process().startPublishing([registry = hub.registry](std::string text) { registry->broadcast(text); });
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (int round = 1; flooding.load(); ++round)
            failRules(rules, round);
    });
    // Taken with the feed filled and the flood thread started, so the baseline already contains
    // the first round of failures.
    const double before = rssMb();
    double peak = before;
    double after = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Browser>> stuck;
        for (int i = 0; i < browsers; ++i) {
            // A browser that fails to connect is left out and the run goes on; still_connected
            // shows how many the registry holds at the end of the wait.
            try {
                stuck.push_back(std::make_unique<Browser>(hub.server->port()));
            } catch (...) {
            }
            peak = std::max(peak, rssMb());
        }
        const auto until = Clock::now() + std::chrono::seconds(5);
        // Memory is sampled every 50 ms for five seconds, so the peak is the highest sample and a
        // shorter spike can be missed.
        while (Clock::now() < until) {
            peak = std::max(peak, rssMb());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        state.counters["still_connected"] = double(hub.registry->size());
        stuck.clear();
        // The flood continues while the registry lets go of the closed connections, so their
        // removal is exercised under load.
        while (hub.registry->size() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The flood thread is joined inside the loop, which relies on the single iteration set at
        // registration: a thread can be joined only once.
        flooding.store(false);
        flood.join();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        after = rssMb();
    }
    // Publishing stops before the hub is destroyed at the end of the function.
    tvq::LogFeed::process().stop();
    state.counters["rss_before_MB"] = before;
    state.counters["rss_peak_MB"] = peak;
    state.counters["rss_after_close_MB"] = after;
}
// Few browsers with a large rule table, then many browsers with a smaller one.
BENCHMARK(BM_NonReadingBrowsers)->Args({57, 16500})->Args({396, 3000})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One connection subscribes the levels of 3,000 distinct ids of 200 KB each.
void BM_LevelsSubscribeMany(benchmark::State& state)
{
    const int ids = int(state.range(0));
    Hub hub;
    const double before = rssMb();
    double after = 0;
    for (auto _ : state) {
        Browser b(hub.server->port());
        std::atomic<bool> ponged{false};
        // Reading on a second thread keeps replies from piling up while this one is still sending.
        // It ends at the pong or at an empty frame, so a dropped connection also releases the
        // join.
        std::thread reader([&] {
            for (std::string text = b.frame(); !text.empty(); text = b.frame())
                if (text == R"({"type":"tolvareen.pong"})") {
                    ponged.store(true);
                    return;
                }
        });
        // The index in front of the padding makes each id distinct. At 204,800 characters of
        // padding, 3000 ids add up to about 614 MB sent.
        const std::string pad(200 * 1024, 'i');
        for (int i = 0; i < ids; ++i) {
            const std::string msg =
                R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":")" + std::to_string(i) + pad + R"("})";
            b.ws->sendFrame(msg.data(), int(msg.size()));
        }
        // Sent last on the same connection, so the reader goes on draining until all subscriptions
        // have been written.
        const std::string ping = R"({"type":"tolvareen.ping"})";
        b.ws->sendFrame(ping.data(), int(ping.size()));
        reader.join();
        // Measured while the browser is still connected, so whatever the server keeps for this
        // connection is counted.
        after = rssMb();
        state.counters["answered"] = ponged.load() ? 1 : 0;
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = after;
}
BENCHMARK(BM_LevelsSubscribeMany)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
