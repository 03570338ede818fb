// DHD level meters to browsers: a console on loopback pushes 64 channels every 50 ms; the
// real node (level worker) and the WebSocket hub carry them to 10 browsers. Reports the
// latency from the console's send to a browser's receipt (p50/p99) and how much arrived.
// Each channel's "_name" carries its send time.
#include "core/NodeManager.h"
#include "nodes/NodeFactory.h"
#include "nodes/common/WsJsonExchange.h"
#include "nodes/common/WsMessageBuffer.h"
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "service/live/WsHandler.h"
#include "service/live/WsRegistry.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The four counts fix the load: 64 channels times 100 pushes makes 6,400 samples expected per
// browser, and 64,000 over ten browsers. The length of the push phase is also worked out from
// them, so change them here only.
constexpr int kChannels = 64;
constexpr int kBrowsers = 10;
constexpr int kPushes = 100;
constexpr auto kPushEvery = std::chrono::milliseconds(50);
const std::string kNodeId = "0b5c1e7a-8f4d-4d6e-9a1b-2c3d4e5f6a7b";

// Send and receive stamps come from the same monotonic clock in the same process, so they can be
// subtracted across threads, and a change of the system time cannot bend a latency.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Builds one object keyed "1" to "64". The levels depend on the channel number alone: channel 8
// gets -20 - 1 = -21 on the left and -21 - 3 = -24 on the right, in every push. Only the stamp
// differs between pushes, and all channels of one push share it.
Poco::JSON::Object::Ptr levels(int64_t stamp) {
    Poco::JSON::Object::Ptr all = new Poco::JSON::Object;
    for (int c = 1; c <= kChannels; ++c) {
        Poco::JSON::Object::Ptr channel = new Poco::JSON::Object;
        channel->set("_left", -20.0 - c % 7);
        channel->set("_right", -21.0 - c % 5);
        channel->set("_name", std::to_string(stamp));
        all->set(std::to_string(c), channel);
    }
    return all;
}

// The console: answers auth, the level read and the subscription, then pushes while live.
struct Console {
    // Set and cleared by the benchmark thread and polled by the handler threads, hence atomic.
    std::atomic<bool> pushing{false};
    // Raised after a reply is sent on a connection that has subscribed. Later requests on that
    // connection raise it again, so it is only tested for being at least 1.
    std::atomic<int> live{0};

    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(Console& console) : console_(console) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
            std::unique_ptr<tvq::WsFrameSocket> ws;
            try {
                ws = tvq::WsHandshake::accept(request, response);
            } catch (...) {
                return;
            }
            // One thread both answers requests and pushes. A read gives up after 20 ms, the
            // time-out is swallowed below, and the loop goes on to see whether a push is due. A
            // longer time-out would delay pushes on a quiet connection.
            ws->setReceiveTimeout(Poco::Timespan(0, 20000));
            tvq::WsMessageBuffer buffer;
            bool subscribedLevels = false;
            auto next = Clock::now();
            while (true) {
                try {
                    const auto message = tvq::receiveJson(buffer, *ws, true);
                    if (message.isNull()) return;
                    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
                    reply->set("msgID", message->get("msgID"));
                    reply->set("success", true);
                    const std::string method = message->optValue<std::string>("method", "");
                    // The answer to the plain read carries stamp 0, which the browsers discard, so
                    // values from before the push phase never count as latencies.
                    if (method == "get" && message->optValue<std::string>("path", "") == "/audio/levels")
                        reply->set("payload", levels(0));
                    if (method == "subscribe") subscribedLevels = true;
                    tvq::sendJson(*ws, reply);
                    if (subscribedLevels) console_.live.fetch_add(1);
                } catch (const Poco::TimeoutException&) {
                } catch (...) {
                    return;
                }
                if (subscribedLevels && console_.pushing.load() && Clock::now() >= next) {
                    // The due time advances by a fixed 50 ms rather than from the present moment,
                    // so a push that goes out late does not slow the overall rate. The stamp is
                    // taken afterwards, at the real send, which keeps the lateness out of the
                    // latency.
                    next += kPushEvery;
                    Poco::JSON::Object::Ptr audio = new Poco::JSON::Object;
                    audio->set("levels", levels(nowNs()));
                    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
                    payload->set("audio", audio);
                    Poco::JSON::Object::Ptr push = new Poco::JSON::Object;
                    push->set("method", "update");
                    push->set("payload", payload);
                    try {
                        tvq::sendJson(*ws, push);
                    } catch (...) {
                        return;
                    }
                } else if (!console_.pushing.load()) {
                    // While idle the due time follows the clock. Without this, 500 ms of idling
                    // would leave ten pushes overdue, and they would go out back to back when
                    // pushing starts.
                    next = Clock::now();
                }
            }
        }

    private:
        Console& console_;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(Console& console) : console_(console) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
            // The Poco server takes ownership of the returned handler and deletes it after the
            // request. The console is only referenced, so it must outlive the server.
            return new Handler(console_);
        }

    private:
        Console& console_;
    };
};

class HubFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    HubFactory(std::shared_ptr<tvq::WsRegistry> registry, std::shared_ptr<tvq::NodeManager> nodes)
        : registry_(std::move(registry)), nodes_(std::move(nodes)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        // Every connection gets its own handler, but all of them share one registry and one node
        // manager, through which the console's levels can reach each browser.
        return new tvq::WsHandler(registry_, nullptr, nullptr, nullptr, nullptr, nodes_, nullptr, nullptr,
                                  Poco::Logger::get("bench"));
    }

private:
    std::shared_ptr<tvq::WsRegistry> registry_;
    std::shared_ptr<tvq::NodeManager> nodes_;
};

void BM_DhdLevelsToBrowsers(benchmark::State& state) {
    auto& logger = Poco::Logger::get("bench");
    logger.setLevel(Poco::Message::PRIO_WARNING);
    // Declared before the server, and so destroyed after it, because the handlers keep a reference
    // to it.
    Console console;
    Poco::Net::HTTPServer consoleServer(new Console::Factory(console),
                                       Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)),
                                       new Poco::Net::HTTPServerParams);
    consoleServer.start();

    auto registry = std::make_shared<tvq::WsRegistry>(logger);
    auto nodes = std::make_shared<tvq::NodeManager>(logger, tvq::nodes::nodeKinds());
    nodes->addNodeWithId(kNodeId, "dhd-api", "core", "127.0.0.1", consoleServer.port(), "token", "");
    auto* params = new Poco::Net::HTTPServerParams;
    // Twelve threads: one for each of the ten browser connections, and two to spare.
    params->setMaxThreads(kBrowsers + 2);
    Poco::Net::HTTPServer hub(new HubFactory(registry, nodes),
                              Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)), params);
    hub.start();
    while (console.live.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    for (auto _ : state) {
        const int expected = kPushes * kChannels;
        // Each browser thread appends only to its own inner vector, and the outer one is sized up
        // front and never grows. The results are read after the join, so no lock is needed.
        std::vector<std::vector<int64_t>> latencies(kBrowsers);
        std::vector<std::thread> browsers;
        std::atomic<int> ready{0};
        std::atomic<bool> done{false};
        for (int b = 0; b < kBrowsers; ++b) {
            // The index is captured by value because the loop variable moves on while the thread
            // runs; the rest is shared by reference and stays alive until the join below.
            browsers.emplace_back([&, b] {
                try {
                    Poco::Net::HTTPClientSession session("127.0.0.1", hub.port());
                    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/ws", "HTTP/1.1");
                    Poco::Net::HTTPResponse response;
                    auto ws = tvq::WsHandshake::connect(session, request, response);
                    // A browser that receives nothing wakes every 500 ms to look at the done flag;
                    // otherwise the join could wait on a silent connection.
                    ws->setReceiveTimeout(Poco::Timespan(0, 500000));
                    const std::string subscribe =
                        R"({"type":"tolvareen.dhd.levels.subscribe","nodeId":")" + kNodeId + R"("})";
                    ws->sendFrame(subscribe.data(), int(subscribe.size()));
                    tvq::WsFrameBuffer frames(1 << 20, 65536);
                    bool subscribed = false;
                    while (!done.load() && int(latencies[b].size()) < expected) {
                        int flags = 0;
                        int n = 0;
                        try {
                            n = frames.receiveFrame(*ws, flags);
                        } catch (const Poco::TimeoutException&) {
                            continue;
                        }
                        if (n <= 0) break;
                        const std::string text(frames.data(), std::size_t(n));
                        // A browser counts as ready once the hub has confirmed its subscription.
                        // Frames that arrive earlier are ignored, even if they hold a name.
                        if (!subscribed && text.find("levels.subscribed") != std::string::npos) {
                            subscribed = true;
                            ready.fetch_add(1);
                            continue;
                        }
                        // The opening quote is part of the search, so "_name" as the console
                        // writes it would not match. The pattern is 8 characters long, hence the
                        // offset below, and stoll stops at the closing quote. Only the first name
                        // in a frame is read: a frame yields at most one sample, however many
                        // channels it holds.
                        const auto at = text.find("\"name\":\"");
                        if (!subscribed || at == std::string::npos) continue;
                        const int64_t sent = std::stoll(text.substr(at + 8));
                        if (sent > 0) latencies[b].push_back(nowNs() - sent);
                    }
                } catch (...) {
                }
            });
        }
        // After 10 s the run goes ahead with the browsers it has; the browsers_ready counter then
        // shows how many took part.
        const auto waitUntil = Clock::now() + std::chrono::seconds(10);
        while (ready.load() < kBrowsers && Clock::now() < waitUntil)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        console.pushing.store(true);
        // 100 pushes at 50 ms take 5,000 ms; the extra 20 ms equals the console's read time-out,
        // the most that an idle read holds up a push.
        std::this_thread::sleep_for(kPushEvery * kPushes + std::chrono::milliseconds(20));
        console.pushing.store(false);
        // Frames still on their way get half a second to arrive before the browsers are told to
        // stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        done.store(true);
        for (auto& t : browsers) t.join();
        std::vector<int64_t> all;
        for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        // Picks the sample at the truncated rank of the sorted list and turns nanoseconds into
        // milliseconds. With 64,000 samples p99 is index 63,359 and p = 1.0 is the last one,
        // 63,999. An empty list gives 0 instead of an invalid index.
        auto pct = [&](double p) { return all.empty() ? 0.0 : double(all[std::size_t(p * double(all.size() - 1))]) / 1e6; };
        state.counters["p50_ms"] = pct(0.50);
        state.counters["p99_ms"] = pct(0.99);
        state.counters["max_ms"] = pct(1.0);
        state.counters["received_pct"] = 100.0 * double(all.size()) / double(expected) / double(kBrowsers);
        state.counters["browsers_ready"] = ready.load();
    }
    // The node's link to the console goes first, then the registry, and the two servers last, so
    // the source of levels ends before the parts that carry them.
    nodes->disconnectAll();
    registry->stop();
    hub.stopAll(true);
    consoleServer.stopAll(true);
}

// One iteration is a whole push phase of over five seconds. Real time is used because the
// benchmark thread mostly sleeps while others do the work.
BENCHMARK(BM_DhdLevelsToBrowsers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
