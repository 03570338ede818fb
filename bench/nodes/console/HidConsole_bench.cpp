// D&R USB consoles: how long a disconnect waits for the device loop (target: about 300 ms at
// most, one 200 ms read or one 100 ms wait step plus the join), and how fast input reports
// decode (the Airlite sends metering continuously).
#include "nodes/console/AirliteReports.h"
#include "nodes/console/DrAirenceImpl.h"
#include "nodes/console/hid/HidBackend.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace tvq::nodes;

// A console that is present and never speaks: every read waits its full time-out.
class SilentHandle : public hid::HidHandle {
public:
    int read(uint8_t*, std::size_t, int timeoutMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    int write(const uint8_t*, std::size_t length) override { return static_cast<int>(length); }
};

class SilentBackend : public hid::HidBackend {
public:
    explicit SilentBackend(bool present) : present_(present) {}
    int init() override { return 0; }
    std::vector<hid::HidDeviceRecord> enumerate(uint16_t, uint16_t) override {
        if (!present_) return {};
        hid::HidDeviceRecord record;
        record.path = "silent";
        record.vendorId = hid::kAtmelVendorId;
        record.productId = hid::kAirenceProductId;
        return {record};
    }
    std::unique_ptr<hid::HidHandle> open(const std::string&) override { return std::make_unique<SilentHandle>(); }

private:
    const bool present_;
};

Poco::Logger& quietLogger() {
    Poco::Logger& logger = Poco::Logger::get("bench.hid");
    logger.setChannel(Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel));
    return logger;
}

// Arg 0: the console is open and silent (the loop sits in a read); 1: no console (the loop
// sits in its wait between searches). The stop comes at a spread of moments in the cycle.
void BM_AirenceDisconnect(benchmark::State& state) {
    SilentBackend backend(state.range(0) == 0);
    int round = 0;
    double worst = 0;
    for (auto _ : state) {
        DrAirenceImpl node("b", "bench", "", 0, "", &quietLogger(), backend);
        node.connect();
        std::this_thread::sleep_for(std::chrono::milliseconds(250 + 37 * (round++ % 6)));
        const auto start = std::chrono::steady_clock::now();
        node.disconnect();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_AirenceDisconnect)->Arg(0)->Arg(1)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_AirliteMeteringDecode(benchmark::State& state) {
    const uint8_t report[] = {0x08, 0xF0, 0x3F, 0xC0, 0x0A, 0x4A, 0x32, 0x00};
    for (auto _ : state) {
        auto decoded = airlite::decodeInputReport(report, sizeof report);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AirliteMeteringDecode);

} // namespace
