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

// A provider with 1,000,000 parameters: each read of the device is cut at the entry bound and
// costs bounded memory, whether or not an earlier tree is kept; tree requests that come while a
// read runs share the tree that was read last instead of reading or copying it; everything is
// handed back when the node goes.
TEST(EmberTreeMemory, MillionParameterProviderCostsBoundedMemory) {
    limitRetainedFreeMemory();
    tvq::test::LogCapture log;
    EmberTreeFlood flood({1000, 1000});
    const long before = statusMb("VmRSS");
    auto node = std::make_unique<EmberPlusImpl>("e1", "huge", "127.0.0.1", flood.port(), "", &log.logger());
    auto fourAtOnce = [&] {
        std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM starts again from here
        const long start = statusMb("VmRSS");
        std::vector<std::future<std::size_t>> callers;
        for (int i = 0; i < 4; ++i)
            callers.push_back(std::async(std::launch::async, [&] { return node->tree()->getObject(0)->getArray("children")->size(); }));
        std::size_t full = 0;
        for (auto& c : callers) {
            const std::size_t children = c.get();
            // A caller during a read gets the last tree, opened by the note of that earlier read.
            EXPECT_TRUE(children == 1001u || children == 1002u || children == 1u)
                << children << ": the tree read, the last one, or \"being read\"";
            if (children == 1001u) ++full;
        }
        EXPECT_GE(full, 1u) << "the root's 1,000 nodes and the cut entry";
        const long peak = statusMb("VmHWM");
        if (tvq::test::kResidentBoundsApply) {
            EXPECT_LT(peak - start, 150) << "peak " << peak << " MB, at the start " << start << " MB";
        }
        return peak;
    };
    const long firstPeak = fourAtOnce();   // nothing kept yet
    const long secondPeak = fourAtOnce();  // the first tree kept meanwhile
    EXPECT_LE(flood.connections(), 8);
    EXPECT_LT(flood.requests(), 8 * 60) << "each read stops at the entry bound";
    node.reset();
    const long after = statusMb("VmRSS");
    if (tvq::test::kResidentBoundsApply) {
        EXPECT_LT(after - before, 30) << "after " << after << " MB, before " << before << " MB";
    }
    RecordProperty("before_mb", static_cast<int>(before));
    RecordProperty("peak_mb", static_cast<int>(std::max(firstPeak, secondPeak)));
    RecordProperty("after_mb", static_cast<int>(after));
}
