// What a rule write to a device costs in the device call gate (core/GatedDeviceCalls): one
// iteration = one gated set on a healthy device that takes the write at once, beside the same
// set called directly. The node is a bare INode, so the figure is the gate's own cost.
#include "core/DeviceCallGate.h"
#include "core/GatedDeviceCalls.h"
#include "core/INode.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace tvq;

namespace {

class SinkNode : public INode {
public:
    explicit SinkNode(DeviceCallOrder order) : order_(order) {}
    std::string id() const override { return "sink"; }
    std::string type() const override { return "sink"; }
    std::string displayName() const override { return "Sink"; }
    std::string host() const override { return "127.0.0.1"; }
    uint16_t port() const override { return 1; }
    NodeTransport transport() const override { return Tcp; }
    NodeDirection direction() const override { return Out; }
    void setOptions(const std::string&) override {}
    std::string options() const override { return {}; }
    bool connect() override { return true; }
    void disconnect() override {}
    NodeState state() const override { return Connected; }
    void setStateCallback(StateCallback) override {}
    Poco::JSON::Object::Ptr toStatusJson() const override { return nullptr; }
    Poco::JSON::Array::Ptr tree() override { return nullptr; }
    Poco::JSON::Object::Ptr action(const std::string&, const std::string&) override { return nullptr; }
    bool subscribe(const std::string&, ValueCallback) override { return false; }
    bool unsubscribe(const std::string&) override { return false; }
    bool set(const std::string&, const std::string&) override {
        writes.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    DeviceCallGate* callGate() override { return &gate_; }
    DeviceCallOrder deviceCallOrder() const override { return order_; }

    std::atomic<uint64_t> writes{0};

private:
    const DeviceCallOrder order_;
    DeviceCallGate gate_;
};

const std::string kPath = "/out";
const std::string kValue = "1";

void BM_DirectSet(benchmark::State& state) {
    SinkNode node(DeviceCallOrder::SideBySide);
    INode& target = node;
    for (auto _ : state) benchmark::DoNotOptimize(target.set(kPath, kValue));
}
BENCHMARK(BM_DirectSet)->ThreadRange(1, 4);

void gatedSets(benchmark::State& state, SinkNode& node) {
    std::string refusal;
    for (auto _ : state) benchmark::DoNotOptimize(gatedSet(node, kPath, kValue, refusal));
    if (!refusal.empty()) state.SkipWithError(refusal.c_str());
}

void BM_GatedSetSideBySide(benchmark::State& state) {
    static SinkNode node(DeviceCallOrder::SideBySide); // one device for all threads
    gatedSets(state, node);
}
BENCHMARK(BM_GatedSetSideBySide)->ThreadRange(1, 4);

void BM_GatedSetOneAfterAnother(benchmark::State& state) {
    static SinkNode node(DeviceCallOrder::OneAfterAnother);
    gatedSets(state, node);
}
BENCHMARK(BM_GatedSetOneAfterAnother)->Threads(1);

} // namespace
