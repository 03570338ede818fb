// HTTP workers that wait on devices park: their place goes back to the server for the wait, a
// caller is refused only for its own sake (its wait ran out, the stop) or a flood (a device's
// share, the ceiling), never because others wait on another device.
#include "core/ClientDeviceWait.h"
#include "core/DeadlineRecord.h"
#include "core/DeviceCallGate.h"
#include "core/DeviceExchanges.h"
#include "core/DeviceWaitBound.h"
#include "core/WorkerPlace.h"
#include "support/CountingPlace.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace tvq;

namespace {

using namespace std::chrono_literals;

using test::CountingPlace;

// Waits for a state other threads bring about; false only on a hang.
template <class Reached>
bool waitUntil(Reached reached) {
    const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

DeviceWaitBound::Limits limits(std::size_t parked, std::size_t perDevice) {
    DeviceWaitBound::Limits l;
    l.parked = parked;
    l.perDevice = perDevice;
    return l;
}

const int kDeviceA = 0;
const int kDeviceB = 0;
const int kDeviceC = 0;

} // namespace

TEST(DeviceWaitBound, EachDeviceParksUpToItsShareAndAllTogetherUpToTheCeiling) {
    EXPECT_EQ(DeviceWaitBound().limits().parked, 256u);
    EXPECT_EQ(DeviceWaitBound().limits().perDevice, 64u);

    DeviceWaitBound::Limits l = limits(3, 2);
    l.shareFloor = 1;
    DeviceWaitBound bound(l);
    std::vector<DeviceWaitBound::Parking> held;
    const struct {
        const void* device;
        bool parks;
        const char* refusal;
    } steps[] = {
        {&kDeviceA, true, ""},
        {&kDeviceA, true, ""},
        {&kDeviceA, false, "busy: 2 requests wait on this device already (at most 2); try again shortly"},
        {&kDeviceB, true, ""}, // another device keeps its own share
        {&kDeviceC, true, ""}, // the ceiling is full, but C holds less than its share
        {&kDeviceC, false, "busy: 4 requests wait on devices already (at most 3; 1 on this device, its share while "
                           "3 devices wait is 1); try again shortly"},
    };
    for (const auto& step : steps) {
        std::string refusal;
        DeviceWaitBound::Parking parking = bound.park(step.device, refusal);
        EXPECT_EQ(static_cast<bool>(parking), step.parks) << step.refusal;
        EXPECT_EQ(refusal, step.refusal);
        if (parking) held.push_back(std::move(parking));
    }
    EXPECT_EQ(bound.parked(), 4u);
    EXPECT_EQ(bound.parkedOn(&kDeviceA), 2u);
    EXPECT_EQ(bound.parkedOn(&kDeviceC), 1u);

    held.erase(held.begin()); // one of device A's callers is done: the ceiling is still full
    std::string refusal;
    EXPECT_FALSE(bound.park(&kDeviceA, refusal));
    held.pop_back(); // and device C's
    EXPECT_TRUE(bound.park(&kDeviceA, refusal));
    EXPECT_EQ(bound.parked(), 2u); // the parking above went with its statement
}

namespace {

// Callers of each device in `devices` ask in turn, one at a time, until every one of them is
// refused; the places taken stay held in `held`. Gives each device's count of places.
std::vector<std::size_t> floodInTurn(DeviceWaitBound& bound, const std::vector<const void*>& devices,
                                     std::size_t callersEach, std::vector<DeviceWaitBound::Parking>& held) {
    std::vector<std::size_t> asked(devices.size(), 0), taken(devices.size(), 0);
    for (bool anyAsked = true; anyAsked;) {
        anyAsked = false;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (asked[i] == callersEach) continue;
            ++asked[i];
            anyAsked = true;
            std::string refusal;
            DeviceWaitBound::Parking parking = bound.park(devices[i], refusal);
            if (!parking) continue;
            ++taken[i];
            held.push_back(std::move(parking));
        }
    }
    return taken;
}

} // namespace

// The ceiling is shared fairly: a device's callers are refused for it only while the device holds
// its share (the ceiling over the devices holding places), so devices flooded by callers, whether
// they came together or one after another, leave a place to a device with few callers beside them;
// twice the ceiling is never passed.
TEST(DeviceWaitBound, FloodedDevicesLeaveTheirShareOfTheCeilingToOthers) {
    const int slow[5] = {};
    const int healthy = 0, another = 0;
    const struct {
        const char* what;
        std::size_t flooded;      // devices, each flooded by 64 callers
        bool oneAfterAnother;     // each device's callers come once the last device's are parked
        std::vector<std::size_t> floodedGet;
        std::size_t fewCallers;   // then this many callers of one more device
        std::size_t fewGetPlaces; // of them, this many park
    } cases[] = {
        {"one flooded device takes its whole bound of 64", 1, false, {64}, 20, 20},
        {"four flooded devices take 64 each", 4, false, {64, 64, 64, 64}, 20, 20},
        {"five devices flooded together, 20 callers of a healthy device beside them", 5, false,
         {52, 51, 51, 51, 51}, 20, 20},
        {"five devices flooded one after another, 20 callers of a healthy device", 5, true,
         {64, 64, 64, 64, 51}, 20, 20},
        {"five flooded devices, 64 callers of a sixth: it gets its share", 5, true, {64, 64, 64, 64, 51}, 64, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceWaitBound bound(limits(256, 64));
        std::vector<DeviceWaitBound::Parking> held;
        std::vector<const void*> flooded;
        for (std::size_t i = 0; i < c.flooded; ++i) flooded.push_back(&slow[i]);
        std::vector<std::size_t> taken;
        if (c.oneAfterAnother)
            for (const void* device : flooded) taken.push_back(floodInTurn(bound, {device}, 64, held)[0]);
        else
            taken = floodInTurn(bound, flooded, 64, held);
        EXPECT_EQ(taken, c.floodedGet);
        EXPECT_EQ(floodInTurn(bound, {&healthy}, c.fewCallers, held)[0], c.fewGetPlaces);
        // Yet one more device with a caller or two still finds a place.
        EXPECT_EQ(floodInTurn(bound, {&another}, 2, held)[0], 2u);
        EXPECT_LE(bound.parked(), 2 * 256u);
    }
}

// Refused for its share: the reason says how many wait, how many of them on this device and what
// its share is. A device below its share parks past the ceiling, never past twice the ceiling.
TEST(DeviceWaitBound, TheShareRefusalSaysWhatTheDeviceHolds) {
    DeviceWaitBound::Limits l = limits(12, 6);
    l.shareFloor = 1;
    DeviceWaitBound bound(l);
    EXPECT_EQ(DeviceWaitBound::fairShare(l, 1), 12u);
    EXPECT_EQ(DeviceWaitBound::fairShare(l, 3), 4u);
    EXPECT_EQ(DeviceWaitBound::fairShare(l, 20), 1u); // never below the floor
    std::vector<DeviceWaitBound::Parking> held;
    EXPECT_EQ(floodInTurn(bound, {&kDeviceA, &kDeviceB, &kDeviceC}, 6, held), (std::vector<std::size_t>{4, 4, 4}));
    std::string refusal;
    EXPECT_FALSE(bound.park(&kDeviceA, refusal));
    EXPECT_EQ(refusal, "busy: 12 requests wait on devices already (at most 12; 4 on this device, its share while 3 "
                       "devices wait is 4); try again shortly");
    const int others[20] = {};
    EXPECT_EQ(floodInTurn(bound, {&others[0]}, 6, held)[0], 3u); // 12 / 4, past the ceiling
    EXPECT_EQ(bound.parked(), 15u);
    std::vector<std::size_t> taken;
    for (const int& other : others) taken.push_back(floodInTurn(bound, {&other}, 6, held)[0]);
    EXPECT_EQ(bound.parked(), 24u);
    EXPECT_FALSE(bound.park(&others[19], refusal));
    EXPECT_EQ(refusal, "busy: 24 requests wait on devices already (at most 24 in all); try again shortly");

    held.clear();
    EXPECT_EQ(bound.parked(), 0u);
    EXPECT_EQ(floodInTurn(bound, {&kDeviceA}, 6, held)[0], 6u); // alone again: its whole bound
}

// A worker's place goes back to the server while it is parked and is taken again when it leaves;
// handing a parking on keeps it. A server out of threads keeps the place with its worker.
TEST(DeviceWaitBound, AParkedWorkerGivesItsPlaceBackUntilItLeaves) {
    DeviceWaitBound bound(limits(4, 4));
    std::string refusal;
    EXPECT_TRUE(bound.park(&kDeviceA, refusal)); // no worker place on this thread: counted only

    CountingPlace place;
    const WorkerPlace::Scope onAWorker(place);
    DeviceWaitBound::Parking parking = bound.park(&kDeviceA, refusal);
    ASSERT_TRUE(parking);
    EXPECT_EQ(place.released, 1);
    EXPECT_EQ(place.retaken, 0);
    DeviceWaitBound::Parking moved = std::move(parking);
    parking = DeviceWaitBound::Parking();
    EXPECT_EQ(place.retaken, 0);
    moved = DeviceWaitBound::Parking();
    EXPECT_EQ(place.retaken, 1);
    EXPECT_EQ(bound.parked(), 0u);

    // A parking inside another (a set whose path lookup reads the tree) counts on its device;
    // the place is given back once, with the outer one, and taken again once.
    {
        const DeviceWaitBound::Parking outer = bound.park(&kDeviceA, refusal);
        {
            const DeviceWaitBound::Parking inner = bound.park(&kDeviceB, refusal);
            EXPECT_TRUE(inner);
            EXPECT_EQ(bound.parked(), 2u);
            EXPECT_EQ(place.released, 2);
        }
        EXPECT_EQ(place.retaken, 1);
    }
    EXPECT_EQ(place.retaken, 2);

    place.canRelease = false;
    {
        const DeviceWaitBound::Parking kept = bound.park(&kDeviceA, refusal);
        EXPECT_TRUE(kept);
        EXPECT_EQ(place.released, 3);
    }
    EXPECT_EQ(place.retaken, 2); // nothing was given back, nothing is taken again
}

TEST(DeviceWaitBound, NothingParksWhileTheServiceStops) {
    std::atomic<bool> stopping{true};
    DeviceWaitBound bound(limits(4, 4), [&] { return stopping.load(); });
    std::string refusal;
    EXPECT_FALSE(bound.park(&kDeviceA, refusal));
    EXPECT_EQ(refusal, DeviceExchanges::stoppingText());
    stopping = false;
    EXPECT_TRUE(bound.park(&kDeviceA, refusal));
}

// A worker queued for its turn at a device waits parked, its place given back; the service's stop
// ends that wait at once, and the route hears why.
TEST(ClientDeviceWait, TheStopEndsAParkedWorkersWaitAndTheRouteHearsIt) {
    DeviceCallGate gate;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    std::string firstRefusal;
    auto first = std::async(std::launch::async, [&] {
        return runGateForCaller(gate, DeviceCallOrder::OneAfterAnother, [&] {
            entered.set_value();
            released.wait();
        }, firstRefusal);
    });
    entered.get_future().wait();

    CountingPlace place;
    auto queued = std::async(std::launch::async, [&] {
        const WorkerPlace::Scope onAWorker(place);
        const ClientDeviceWait wait;
        std::string refusal;
        bool ran = false;
        const bool sent = runGateForCaller(gate, DeviceCallOrder::OneAfterAnother, [&] { ran = true; }, refusal);
        EXPECT_FALSE(ran);
        EXPECT_EQ(refusal, DeviceExchanges::stoppingText());
        return std::make_pair(sent, wait.refusal());
    });
    ASSERT_TRUE(waitUntil([&] { return gate.queued() == 1; }));
    EXPECT_EQ(place.released, 1); // parked while it waits for its turn
    EXPECT_EQ(DeviceWaitBound::httpWorkers().parkedOn(&gate), 1u);
    DeviceExchanges::process().stopAll();
    const auto [sent, noted] = queued.get();
    DeviceExchanges::process().resume();
    EXPECT_FALSE(sent);
    EXPECT_EQ(noted, DeviceExchanges::stoppingText());
    EXPECT_EQ(place.retaken, 1);
    EXPECT_EQ(DeviceWaitBound::httpWorkers().parkedOn(&gate), 0u);
    release.set_value();
    EXPECT_TRUE(first.get()); // the call under way finishes
}

// A one-after-another call that holds the gate's turn until released.
class HeldTurn {
public:
    explicit HeldTurn(DeviceCallGate& gate) {
        holder_ = std::async(std::launch::async, [this, &gate] {
            std::string refusal;
            return gate.run(DeviceCallOrder::OneAfterAnother, [this] {
                entered_.set_value();
                released_.wait();
            }, refusal);
        });
        entered_.get_future().wait();
    }
    ~HeldTurn() {
        if (holder_.valid()) release();
    }
    // Lets the call end; whether it ran.
    bool release() {
        release_.set_value();
        return holder_.get();
    }

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::promise<void> entered_;
    std::future<bool> holder_;
};

// Only a refusal for the caller's own sake is the route's to answer: its wait for a turn ran out
// (or the stop, above). A write refused because its device is failing is the rule's outcome,
// however long the request has run by then: the route answers what the request did.
TEST(ClientDeviceWait, OnlyTheCallersOwnRefusalIsTheRoutes) {
    const std::string missed = "no complete reply within 0 s";
    DeviceCallGate failing;
    std::string refusal;
    // Missed, and missed again when asked while suspect: failing.
    for (int i = 0; i < 2; ++i)
        failing.run(DeviceCallOrder::SideBySide, [&] { noteMissedDeadline(missed); }, refusal);
    ASSERT_TRUE(failing.failing());

    DeviceCallGate busy; // one after another, its turn held throughout
    HeldTurn held(busy);

    const struct Case {
        const char* name;
        DeviceCallGate& gate;
        DeviceCallOrder order;
        std::chrono::milliseconds bound;
        std::string refusal;
        bool noted;
    } cases[] = {
        {"failing, the wait bound ahead", failing, DeviceCallOrder::SideBySide, ClientDeviceWait::kBound,
         DeviceCallGate::failingText(missed), false},
        {"failing, the wait bound passed", failing, DeviceCallOrder::SideBySide, 0ms,
         DeviceCallGate::failingText(missed), false},
        {"no turn within the wait bound", busy, DeviceCallOrder::OneAfterAnother, 50ms,
         DeviceCallGate::turnWaitText(50ms), true},
    };
    for (const Case& c : cases) {
        std::string noted;
        std::thread worker([&] {
            CountingPlace place;
            const WorkerPlace::Scope onAWorker(place);
            const ClientDeviceWait wait(c.bound);
            bool ran = false;
            EXPECT_FALSE(runGateForCaller(c.gate, c.order, [&] { ran = true; }, refusal));
            EXPECT_FALSE(ran);
            noted = wait.refusal();
            EXPECT_EQ(place.released, place.retaken);
        });
        worker.join();
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_EQ(noted, c.noted ? refusal : "") << c.name;
    }
    EXPECT_TRUE(held.release());
}

// The wait bound times each wait for a turn from its own start: time the request spent at an
// earlier device never shortens it.
TEST(ClientDeviceWait, EachWaitForATurnHasTheWholeBound) {
    DeviceCallGate busy;
    HeldTurn held(busy);
    const ClientDeviceWait wait(200ms);
    DeviceCallGate earlier;
    std::string refusal;
    // The case: an earlier device that takes longer than the bound to answer.
    EXPECT_TRUE(earlier.run(DeviceCallOrder::SideBySide, [] { std::this_thread::sleep_for(300ms); }, refusal));
    const auto queuedAt = std::chrono::steady_clock::now();
    EXPECT_FALSE(busy.run(DeviceCallOrder::OneAfterAnother, [] {}, refusal));
    EXPECT_GE(std::chrono::steady_clock::now() - queuedAt, 200ms);
    EXPECT_EQ(refusal, DeviceCallGate::turnWaitText(200ms));
    EXPECT_TRUE(held.release());
}

// Off the HTTP workers (a node's own thread dispatching rules) a call never parks.
TEST(ClientDeviceWait, ANodeThreadNeverParks) {
    DeviceCallGate gate;
    std::string refusal;
    std::size_t parkedDuringCall = 99;
    EXPECT_TRUE(runGateForCaller(gate, DeviceCallOrder::SideBySide, [&] {
        parkedDuringCall = DeviceWaitBound::httpWorkers().parked();
    }, refusal));
    EXPECT_EQ(parkedDuringCall, 0u);
}
