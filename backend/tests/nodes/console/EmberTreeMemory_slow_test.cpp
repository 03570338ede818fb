#include "core/FreeMemory.h"
#include "nodes/console/EmberPlusImpl.h"
#include "peers/EmberTreeFlood.h"
#include "support/LogCapture.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

using namespace tvq;
using tvq::nodes::EmberPlusImpl;
using tvq::test::EmberTreeFlood;

namespace {

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
long statusMb(const std::string& key) { return static_cast<long>(tvq::test::statusBytes(key) / tvq::test::kMiB); }

} // namespace

// A provider with 1,000,000 parameters and four tree requests at once: one walk of the
// device, cut at the entry bound, memory bounded while it runs and handed back afterwards.
TEST(EmberTreeMemory, MillionParameterProviderCostsBoundedMemory) {
    limitRetainedFreeMemory();
    tvq::test::LogCapture log;
    EmberTreeFlood flood({1000, 1000});
    const long before = statusMb("VmRSS");
    {
        std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM starts again from here
    }
    auto node = std::make_unique<EmberPlusImpl>("e1", "huge", "127.0.0.1", flood.port(), "", &log.logger());
    std::vector<std::future<std::size_t>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(std::async(std::launch::async, [&] { return node->tree()->getObject(0)->getArray("children")->size(); }));
    for (auto& c : callers) EXPECT_EQ(c.get(), 1001u) << "the root's 1,000 nodes and the cut entry";
    EXPECT_LE(flood.connections(), 4);
    EXPECT_LT(flood.requests(), 4 * 60) << "each walk stops at the entry bound";
    const long peak = statusMb("VmHWM");
    if (tvq::test::kResidentBoundsApply) {
        EXPECT_LT(peak - before, 150) << "peak " << peak << " MB, before " << before << " MB";
    }
    node.reset();
    const long after = statusMb("VmRSS");
    if (tvq::test::kResidentBoundsApply) {
        EXPECT_LT(after - before, 30) << "after " << after << " MB, before " << before << " MB";
    }
    RecordProperty("before_mb", static_cast<int>(before));
    RecordProperty("peak_mb", static_cast<int>(peak));
    RecordProperty("after_mb", static_cast<int>(after));
}
