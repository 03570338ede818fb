// Ember+: decode rate of a 10,000-parameter tree (S101 frames of 1 KiB through the Glow reader,
// and on to the JSON tree), and values delivered per second from one live connection.
#include "nodes/console/EmberPlusSubscription.h"
#include "nodes/console/EmberTreeJson.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"
#include "nodes/console/ember/S101.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tvq::nodes;
namespace glow = ember::glow;

namespace {

constexpr int kNodes = 100;
constexpr int kParametersPerNode = 100;

// Builds root, nodes and parameters in three levels. Children are moved into their parent once
// complete, so no subtree is copied.
ember::GlowElement tree10k() {
    ember::GlowElement root;
    root.type = glow::RootElementCollection;
    for (int n = 0; n < kNodes; ++n) {
        ember::GlowElement node;
        node.type = glow::Node;
        node.number = n;
        node.identifier = "Channel " + std::to_string(n);
        node.hasChildren = true;
        for (int p = 0; p < kParametersPerNode; ++p) {
            ember::GlowElement parameter;
            parameter.type = glow::Parameter;
            parameter.number = p;
            parameter.identifier = "Parameter " + std::to_string(p);
            parameter.description = "Gain of the input";
            parameter.access = 3;
            // Odd parameters are integers and even ones reals, so both encodings are decoded:
            // parameter 3 holds -3 and parameter 4 holds 2.0.
            parameter.value = p % 2 ? ember::GlowValue::ofInteger(-p) : ember::GlowValue::ofReal(p * 0.5);
            node.children.push_back(std::move(parameter));
        }
        root.children.push_back(std::move(node));
    }
    return root;
}

// The tree as a provider sends it: one Glow message split into packets of 1 KiB.
std::vector<uint8_t> framedTree() {
    const std::vector<uint8_t> payload = ember::encodeGlow(tree10k());
    std::vector<uint8_t> stream;
    // The cuts ignore element boundaries. A payload of 2,500 bytes would become packets of 1,024,
    // 1,024 and 452 bytes, and an element may begin in one and end in the next.
    for (std::size_t pos = 0; pos < payload.size(); pos += 1024) {
        const auto frame = ember::encodeS101Frame(payload.data() + pos, std::min<std::size_t>(1024, payload.size() - pos));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void BM_DecodeTree10k(benchmark::State& state) {
    // Encoded once, outside the timed loop, so only decoding is measured.
    const std::vector<uint8_t> stream = framedTree();
    const bool toJson = state.range(0) != 0;
    for (auto _ : state) {
        std::size_t parameters = 0;
        // Reader and decoder are new in each iteration, so nothing half-read carries over. The
        // callback receives the decoded root, turns it into JSON if asked, and counts the
        // parameters two levels down.
        ember::GlowReader reader([&](ember::GlowElement&& root) {
            if (toJson) {
                Poco::JSON::Array::Ptr array = new Poco::JSON::Array;
                appendChildNodes(array, &root, {});
                benchmark::DoNotOptimize(array);
            }
            for (const auto& node : root.children) parameters += node.children.size();
        });
        // The stream is fed in pieces of 4,096 bytes that take no account of frame bounds, so a
        // frame can span two calls and the decoder has to keep its first part.
        ember::S101Decoder decoder;
        for (std::size_t pos = 0; pos < stream.size(); pos += 4096)
            decoder.feed(stream.data() + pos, std::min<std::size_t>(4096, stream.size() - pos),
                         [&](const uint8_t* m, std::size_t n) { ember::handleS101Message(m, n, reader, {}); });
        // The count must come to 100 * 100 = 10,000; otherwise the run is marked as an error
        // instead of reporting a rate for a tree that was not fully read.
        if (parameters != kNodes * kParametersPerNode) state.SkipWithError("tree not decoded");
    }
    state.SetItemsProcessed(state.iterations() * kNodes * kParametersPerNode);
    // Counts the framed stream, so the byte rate includes the S101 overhead.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeTree10k)->Arg(0)->Arg(1)->ArgNames({"json"})->Unit(benchmark::kMillisecond);

// One provider connection pushing changes of 100 watched parameters, 100 values per message.
void BM_ValuesDeliveredFromOneConnection(benchmark::State& state) {
    Poco::Net::ServerSocket server(Poco::Net::SocketAddress("127.0.0.1", 0));
    // The subscription is the connecting side and the benchmark plays the provider, so the
    // listening socket has to exist first to supply the port.
    auto sub = std::make_shared<EmberPlusSubscription>("bench-node", "127.0.0.1", server.address().port(), nullptr);
    // These three are shared with the value callbacks, which hold references to them. They are
    // destroyed before sub, being declared after it, so the subscription is stopped explicitly at
    // the end of the function.
    std::mutex mutex;
    std::condition_variable cv;
    std::size_t delivered = 0;
    for (int p = 0; p < 100; ++p)
        sub->subscribe({1, p}, "/Ember+/p" + std::to_string(p), [&](const std::string&, const std::string&) {
            std::lock_guard<std::mutex> lock(mutex);
            ++delivered;
            cv.notify_one();
        });
    sub->start();
    // Blocks until the subscription started above has connected.
    Poco::Net::StreamSocket provider = server.acceptConnection();
    // Frames carrying alternating values, so every value is a change.
    std::vector<std::vector<uint8_t>> batches(2);
    for (int b = 0; b < 2; ++b) {
        for (int message = 0; message < 100; ++message) {
            ember::GlowElement root;
            root.type = glow::RootElementCollection;
            for (int p = 0; p < 100; ++p) {
                ember::GlowElement qp;
                qp.type = glow::QualifiedParameter;
                qp.path = {1, static_cast<uint32_t>(p)};
                // Even messages carry -p - 1 and odd ones p: parameter 5 goes -6, 5, -6 and so on.
                // The extra -1 matters for parameter 0, where 0 and -0 would be no change. A batch
                // ends on an odd message and the next starts on an even one, so values also change
                // across batches.
                qp.value = ember::GlowValue::ofInteger((b * 100 + message) % 2 ? p : -p - 1);
                root.children.push_back(std::move(qp));
            }
            const auto payload = ember::encodeGlow(root);
            const auto frame = ember::encodeS101Frame(payload.data(), payload.size());
            batches[b].insert(batches[b].end(), frame.begin(), frame.end());
        }
    }
    std::size_t expected = 0;
    int round = 0;
    for (auto _ : state) {
        // Both totals run on over all iterations and are never reset; each batch adds 100 messages
        // of 100 values.
        expected += 100 * 100;
        const auto& bytes = batches[static_cast<std::size_t>(round++ % 2)];
        // sendBytes may take only part of the buffer, so the loop goes on from where it stopped.
        std::size_t sent = 0;
        while (sent < bytes.size()) sent += static_cast<std::size_t>(provider.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent)));
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked under the lock before any waiting, so values that arrived
        // during the send are not missed. A shortfall ends the run after 10 s.
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return delivered >= expected; })) {
            state.SkipWithError("values not delivered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 100 * 100);
    sub->stop();
}
// Real time, because the decoding and delivery need not run on the benchmark thread, whose CPU
// time would miss them.
BENCHMARK(BM_ValuesDeliveredFromOneConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
