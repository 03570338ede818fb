// Fan-out of value updates to connected browsers: 1, 10 and 100 clients while values are
// ingested at 1k and 10k per second. Reports end-to-end latency from ValueStore::ingest
// to receipt (p50/p99), the slowest client's receive rate, and the longest ingest call
// (the rule path must not wait on browsers).
#include "core/ValueStore.h"
#include "poco-ws-fix/WsFrameBuffer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "service/live/WsHandler.h"
#include "service/live/WsRegistry.h"
#include "service/live/WsStoreSnapshot.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tvq::ValueStore;

// Sender and receivers live in one process and read the same steady clock, so their times can be
// subtracted, and a change of the system time does not disturb them.
int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Gives each request a new handler, which the Poco server deletes after use. The handlers share
// one registry, the one the store listener broadcasts to, and one snapshot source.
class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    Factory(std::shared_ptr<tvq::WsRegistry> registry, std::shared_ptr<ValueStore> store)
        : registry_(std::move(registry)), snapshot_(std::make_shared<tvq::WsStoreSnapshot>(std::move(store)))
    {
    }
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        return new tvq::WsHandler(registry_, snapshot_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  Poco::Logger::get("bench"));
    }

private:
    std::shared_ptr<tvq::WsRegistry> registry_;
    std::shared_ptr<tvq::WsStoreSnapshot> snapshot_;
};

// Filled by the client's own thread and read by the benchmark only after the join, so it needs no
// lock.
struct Client {
    std::thread thread;
    std::vector<int64_t> latencies;
    int64_t lastReceiptNs = 0;
};

void BM_WsFanout(benchmark::State& state)
{
    const int clients = int(state.range(0));
    const int rate = int(state.range(1));
    auto& logger = Poco::Logger::get("bench");
    logger.setLevel(Poco::Message::PRIO_WARNING);
    auto registry = std::make_shared<tvq::WsRegistry>(logger);
    auto store = std::make_shared<ValueStore>();
    // Must name the same source as the ingest call below: "bench", "dev", "/level".
    store->loadEntry(ValueStore::Kind::Subscribe, "00000000-0000-4000-8000-000000000001", "s", "bench", "dev",
                     "/level", "0", "", "", "", "", false, false);
    // Stands in for the store-update bridge: one broadcast per updated data point.
    store->addListener([registry](const tvq::DataPoint& dp) {
        registry->broadcast(R"({"payload":{"path":")" + dp.path + R"(","value":")" + tvq::valueText(dp.value) +
                            R"("},"type":"tolvareen.store.update"})");
    });
    auto* params = new Poco::Net::HTTPServerParams;
    // Four threads serve up to 100 clients that connect at nearly the same time; the queue of 256
    // has room for all of them.
    params->setMaxThreads(4);
    params->setMaxQueued(256);
    Poco::Net::HTTPServer server(new Factory(registry, store),
                                 Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)), params);
    server.start();

    for (auto _ : state) {
        const int total = rate; // one second of updates
        std::vector<std::unique_ptr<Client>> list;
        std::atomic<int> ready{0};
        for (int c = 0; c < clients; ++c) {
            auto client = std::make_unique<Client>();
            Client* self = client.get();
            // Reserved up front so that no reallocation falls between two receipts and adds to a
            // latency.
            self->latencies.reserve(std::size_t(total));
            // The thread keeps a plain pointer to the client. It stays valid when the unique_ptr
            // moves into `list`, since the object itself does not move. `ready` is taken by
            // reference and outlives the thread because of the join below.
            client->thread = std::thread([self, total, &ready, port = server.port()] {
              try {
                Poco::Net::HTTPClientSession session("127.0.0.1", port);
                Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/ws", "HTTP/1.1");
                Poco::Net::HTTPResponse response;
                auto ws = tvq::WsHandshake::connect(session, request, response);
                // The thread stays in its loop until it has all its updates, and the benchmark
                // joins it, so a wait for a missing update must have an end.
                ws->setReceiveTimeout(Poco::Timespan(30, 0));
                tvq::WsFrameBuffer frames(1 << 20, 65536);
                int flags = 0;
                // The four opening messages are taken off before the client reports ready. Left
                // unread, they would reach the loop below, which treats any frame with a "value"
                // text as an update.
                frames.receiveFrame(*ws, flags); // welcome
                frames.receiveFrame(*ws, flags); // store snapshot
                frames.receiveFrame(*ws, flags); // discovery snapshot
                frames.receiveFrame(*ws, flags); // livewire snapshot
                ready.fetch_add(1);
                {
                    while (int(self->latencies.size()) < total) {
                        const int n = frames.receiveFrame(*ws, flags);
                        // Nothing more will come, so the client ends with the receipts it has,
                        // which lowers received_pct.
                        if (n <= 0)
                            break;
                        const std::string text(frames.data(), std::size_t(n));
                        const auto at = text.find("\"value\":\"");
                        if (at == std::string::npos)
                            continue;
                        // The marker is 9 characters long, so the number starts at at + 9, and
                        // stoll stops at the closing quote. The number is the send time that the
                        // ingest loop stored as the value.
                        const int64_t sent = std::stoll(text.substr(at + 9));
                        self->lastReceiptNs = nowNs();
                        self->latencies.push_back(self->lastReceiptNs - sent);
                    }
                }
              } catch (...) {
                  ready.fetch_add(1); // a client that could not connect counts as receiving nothing
              }
            });
            list.push_back(std::move(client));
        }
        // Updates start only when all clients are ready; one that joined late would miss some and
        // wait for them in vain. Failed clients count too, or this loop would not end.
        while (ready.load() < clients)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        const int64_t start = nowNs();
        // 1,000,000 ns between updates at 1,000 per second, 100,000 ns at 10,000.
        const auto step = std::chrono::nanoseconds(1000000000LL / rate);
        auto next = Clock::now();
        int64_t longestIngest = 0;
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_until(next);
            // Counted from the planned time and not from now, so after a late wake-up the next
            // updates follow without a pause and the average rate is kept.
            next += step;
            // Serves twice: as the value, from which the clients work out the latency, and as the
            // start of the ingest timing.
            const int64_t before = nowNs();
            store->ingest("bench", "dev", "/level", std::to_string(before));
            longestIngest = std::max(longestIngest, nowNs() - before);
        }
        std::vector<int64_t> all;
        double slowestRate = 1e18;
        for (auto& c : list) {
            c->thread.join();
            all.insert(all.end(), c->latencies.begin(), c->latencies.end());
            // A client without receipts still has lastReceiptNs 0, which would make the span
            // negative. The lower limit of 1 ns turns that into 0 receipts per 1e-9 s, a rate of
            // 0.
            const double seconds = double(std::max<int64_t>(c->lastReceiptNs - start, 1)) / 1e9;
            slowestRate = std::min(slowestRate, double(c->latencies.size()) / seconds);
        }
        std::sort(all.begin(), all.end());
        // Picks an element of the sorted list, rounding down: with 1,000 latencies p99 is element
        // 989 (0.99 * 999 = 989.01). Dividing by 1e3 turns nanoseconds into microseconds.
        auto pct = [&](double p) { return all.empty() ? 0.0 : double(all[std::size_t(p * double(all.size() - 1))]) / 1e3; };
        state.counters["p50_us"] = pct(0.50);
        state.counters["p99_us"] = pct(0.99);
        // Measured against what all clients together should get: 10 clients at 1,000 updates make
        // 10,000 receipts.
        state.counters["received_pct"] = 100.0 * double(all.size()) / double(total) / double(clients);
        state.counters["slowest_client_per_s"] = slowestRate;
        state.counters["longest_ingest_us"] = double(longestIngest) / 1e3;
    }
    registry->stop();
    // The argument true also aborts connections still being served, not just the acceptance of new
    // ones.
    server.stopAll(true);
}

// Six combinations of clients and rate. One iteration already holds a full second of paced
// updates, so it is not repeated.
BENCHMARK(BM_WsFanout)
    ->ArgsProduct({{1, 10, 100}, {1000, 10000}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
