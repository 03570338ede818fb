// A routing group captured from live Dante subscriptions, edited, compared and applied by
// the scheduler, reaching a fake device announced by zeroconf in a private network.

#include "ApiTestEnv.h"

#include "automation/Scheduler.h"
#include "facility/DanteController.h"
#include "peers/FakeDanteDevice.h"
#include "support/DanteNetwork.h"
#include "support/Eventually.h"
#include "support/PythonPeer.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::DanteNetwork;
using test::FakeDanteDevice;

// Drives routing groups from discovery to the device: a script announces the fake device, the
// controller finds it and loads its channels, the API captures their subscriptions into a group,
// and the scheduler applies the edited group back to the fake. Each test builds the device and
// controller first, waits for discovery, and then opens an API environment on that same
// controller. Discovery and applying finish in their own time, so their results are polled for
// rather than asserted at once. A skip in SetUp keeps the test body from running, so no device is
// built without the private network.
class RoutingGroupDante : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DanteNetwork::get().ok) GTEST_SKIP() << "no private network: " << DanteNetwork::get().error;
    }
};

// The device announced under "Stage-Box" and a started controller that browses for it.
struct AnnouncedDevice {
    explicit AnnouncedDevice(std::vector<FakeDanteDevice::RxChannel> rx)
        : fake(DanteNetwork::kDeviceAddress, 4440),
          peer("dante_mdns_peer.py",
               {DanteNetwork::kDeviceAddress, "dante:Stage-Box:stagebox.local.:4440:8800:Maker:Box 16"}) {
        fake.setTxChannels({"out1", "out2", "out3"});
        fake.setRxChannels(std::move(rx));
        // The controller must not start browsing before the script has reported itself ready.
        // EXPECT is used because an ASSERT cannot return from a constructor.
        EXPECT_EQ(peer.readLine(), "ready");
        dante.setInterface(DanteNetwork::kLocalAdapter);
        EXPECT_TRUE(dante.start());
    }
    // Destruction runs in reverse order: the controller goes first, while the log, the announcing
    // script and the device still exist.
    FakeDanteDevice fake;
    test::PythonPeer peer;
    test::LogCapture log;
    DanteController dante{log.logger()};
};

// Compares by position, one (device, channel) pair per receive channel; a pair of empty strings
// stands for a channel with no subscription.
bool routedAs(const FakeDanteDevice& fake, const std::vector<std::pair<std::string, std::string>>& expected) {
    const auto rx = fake.rxChannels();
    if (rx.size() != expected.size()) return false;
    for (std::size_t i = 0; i < rx.size(); ++i)
        if (rx[i].txDevice != expected[i].first || rx[i].txChannel != expected[i].second) return false;
    return true;
}

TEST_F(RoutingGroupDante, CapturedEditedAndAppliedThroughTheScheduler) {
    AnnouncedDevice device({{"in1", "out1", "Other", 9}, {"in2", "out2", "Other", 9}, {"in3", "", "", 0}});
    auto& fake = device.fake;
    auto& dante = device.dante;
    // Capture takes what the controller has loaded, so being listed is not enough; the channels
    // must be there too.
    ASSERT_TRUE(test::eventually(
        [&] {
            auto list = dante.devices();
            return list.size() == 1 && list[0].channelsLoaded;
        },
        15));

    test::ApiTempDir dir;
    test::ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});
    // A command to a device the controller found is queued (in3 has no subscription to lose).
    EXPECT_EQ(env.call("POST", "/api/dante/unsubscribe", R"({"rxDevice":"Stage-Box","rxChannel":"in3"})").body,
              R"({"ok":true})");
    auto created = env.call("POST", "/api/routing-groups", R"({"name":"Show","captureFromCurrent":true})");
    ASSERT_EQ(created.status, 201) << created.body;
    auto group = test::jsonObject(created.body);
    const std::string id = group->getValue<std::string>("id");
    // in1 and in2 have a source and are captured; in3 has none and is left out.
    EXPECT_EQ(group->getValue<int>("subCount"), 2);
    EXPECT_NE(created.body.find(R"({"kind":"dante","rxChannel":"in2","rxDevice":"Stage-Box","txChannel":"out2","txDevice":"Other"})"),
              std::string::npos)
        << created.body;

    // The sent list replaces the captured one: in1 moves from out1 to out3, in2 is dropped and in3
    // is new.
    auto edited = env.call("PUT", "/api/routing-groups/" + id, R"({"subs":[
        {"rxDevice":"Stage-Box","rxChannel":"in1","txDevice":"Other","txChannel":"out3"},
        {"rxDevice":"Stage-Box","rxChannel":"in3","txDevice":"Other","txChannel":"out1"}]})");
    ASSERT_EQ(edited.status, 200) << edited.body;
    auto diff = test::jsonObject(env.call("GET", "/api/routing-groups/" + id + "/diff").body);
    // A changed source counts on both sides: in1 and in3 are to add, while the old sources of in1
    // and in2 are to remove.
    EXPECT_EQ(diff->getArray("toAdd")->size(), 2u);
    EXPECT_EQ(diff->getArray("toRemove")->size(), 2u);
    EXPECT_EQ(diff->getArray("unchanged")->size(), 0u);
    EXPECT_FALSE(diff->has("incomplete"));

    Scheduler scheduler(*env.database, &dante, nullptr, device.log.logger());
    ScheduledTask task;
    task.id = "t1";
    task.name = "apply show";
    task.action = TaskAction::RoutingGroup;
    task.targetId = id;
    // The payload carries the apply mode; strict also clears in2, which the group no longer lists.
    task.payload = "strict";
    task.cron = "0 0 5 * * *";
    ASSERT_TRUE(env.database->saveScheduledTask(task));
    // Fires the task directly, so the cron time plays no part.
    scheduler.fire(task);
    ASSERT_TRUE(test::eventually([&] { return routedAs(fake, {{"Other", "out3"}, {"", ""}, {"Other", "out1"}}); }));
    // The device changes before the controller's own view has to, so the diff is polled until both
    // entries read as unchanged.
    ASSERT_TRUE(test::eventually(
        [&] {
            auto d = test::jsonObject(env.call("GET", "/api/routing-groups/" + id + "/diff").body);
            return d->getArray("unchanged")->size() == 2 && d->getArray("toRemove")->size() == 0;
        },
        15));
    dante.stop();
}

TEST_F(RoutingGroupDante, CaptureSaysWhichDevicesAreIncomplete) {
    AnnouncedDevice device({{"in1", "out1", "Other", 9}, {"in2", "", "", 0}});
    device.fake.setSilentFromPage(0); // answers its channel counts, but no channel page
    auto& dante = device.dante;
    // Waits only for the device to be listed; with its channel pages silent, channelsLoaded would
    // never turn true.
    ASSERT_TRUE(test::eventually([&] { return dante.devices().size() == 1; }));
    EXPECT_FALSE(dante.devices()[0].channelsLoaded);
    test::ApiTempDir dir;
    test::ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});
    auto created = test::jsonObject(env.call("POST", "/api/routing-groups", R"({"name":"G"})").body);
    const std::string id = created->getValue<std::string>("id");
    // in1 is subscribed on the device, but the controller never learned it, so the capture
    // succeeds with nothing and names the device.
    EXPECT_EQ(env.call("POST", "/api/routing-groups/" + id + "/capture").body,
              R"({"incomplete":["Stage-Box"],"ok":true,"subCount":0})");
    dante.stop();
}

} // namespace
} // namespace tvq
