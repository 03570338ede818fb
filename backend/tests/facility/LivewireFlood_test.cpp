// The Livewire device table against a flood of advertisements from ever new senders (what
// spoofed senders on the facility network produce): it stops at its cap, the least recently
// heard devices make room, a device that keeps advertising stays, and the list's JSON text
// is the same as the per-device objects give.
#include "facility/LivewireController.h"

#include "AdvdBuilder.h"
#include "support/LogCapture.h"
#include "support/ResidentMemory.h"

#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tvq {
namespace {

using namespace test;

constexpr uint32_t kFirst = 0x0A000001; // 10.0.0.1
constexpr uint32_t kSteady = 0xC0A80114; // 192.168.1.20

// An advertisement of type 1 from `address` with eight named sources.
Bytes advertisement(uint32_t address) {
    std::vector<Bytes> items = {u8("ADVT", 1), term(address, 1, "dev " + std::to_string(address))};
    for (int s = 1; s <= 8; ++s) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "S%03d", s);
        items.push_back(source(tag, address + s, 0xEFC00100 + s, 2, "source " + std::to_string(s)));
    }
    return datagram(items);
}

bool feed(LivewireController& lw, uint32_t address) {
    const Bytes d = advertisement(address);
    return lw.parseAdvd(d.data(), d.size(), address);
}

std::string canonical(const Poco::Dynamic::Var& json) {
    std::ostringstream out;
    Poco::JSON::Stringifier::condense(json, out);
    return out.str();
}

} // namespace

TEST(LivewireFlood, TableStopsAtItsCapAndTheLeastRecentlyHeardMakeRoom) {
    LogCapture log;
    const std::size_t before = residentBytes();
    LivewireController lw(log.logger());
    constexpr uint32_t kSenders = 100000;
    ASSERT_TRUE(feed(lw, kSteady));
    for (uint32_t i = 0; i < kSenders; ++i) {
        feed(lw, kFirst + i);
        if (i % 1000 == 0) feed(lw, kSteady); // keeps advertising, so it is never the least recent
    }
    const auto list = lw.devices();
    ASSERT_EQ(list.size(), LivewireController::kMaxDevices);
    bool steadyKept = false, lastKept = false, firstKept = false;
    for (const auto& d : list) {
        steadyKept |= d.ip == "192.168.1.20";
        lastKept |= d.name == "dev " + std::to_string(kFirst + kSenders - 1);
        firstKept |= d.name == "dev " + std::to_string(kFirst);
    }
    EXPECT_TRUE(steadyKept) << "a device that keeps advertising is not evicted";
    EXPECT_TRUE(lastKept);
    EXPECT_FALSE(firstKept) << "the least recently heard made room";
    EXPECT_EQ(log.count("Livewire devices limit reached", Poco::Message::PRIO_WARNING), 1u);
    if (tvq::test::kResidentBoundsApply) {
        EXPECT_LT(residentBytes(), before + 60 * kMiB);
    }

    // The list route's text for a full table: every device, the same members as the objects.
    const std::string text = LivewireController::devicesJsonText(list, true);
    const auto parsed = Poco::JSON::Parser().parse(text).extract<Poco::JSON::Array::Ptr>();
    ASSERT_EQ(parsed->size(), list.size());
    for (std::size_t i : {std::size_t(0), list.size() / 2, list.size() - 1}) {
        EXPECT_EQ(canonical(parsed->get(static_cast<unsigned>(i))),
                  canonical(LivewireController::deviceToJson(list[i], true)));
    }
    const std::string forBrowsers = LivewireController::devicesJsonText({list[0]}, false);
    EXPECT_EQ(forBrowsers.find("sxxx"), std::string::npos);
    EXPECT_EQ(forBrowsers.find("advVersion"), std::string::npos);
}

TEST(LivewireFlood, AByteCapAlsoEvicts) {
    LogCapture log;
    LivewireController lw(log.logger(), {}, CapLimits{1000, 20 * 1024});
    for (uint32_t i = 0; i < 500; ++i) feed(lw, kFirst + i);
    const auto list = lw.devices();
    EXPECT_LT(list.size(), 500u);
    std::size_t weight = 0;
    for (const auto& d : list) weight += LivewireController::deviceWeight(0, d);
    EXPECT_LE(weight, 20u * 1024u);
    EXPECT_EQ(log.count("Livewire devices limit reached"), 1u);
}

} // namespace tvq
