// Dante discovery and control inside a private network: devices announced by zeroconf, a
// fake device answering on the announced address, the library and the controller on top.

#include "facility/DanteController.h"
#include "facility/rixa/rixa.h"
#include "peers/FakeDanteDevice.h"
#include "support/DanteNetwork.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

using namespace tvq;
using tvq::test::DanteNetwork;
using tvq::test::FakeDanteDevice;
using tvq::test::PythonPeer;

namespace {

// The same string is announced, browsed for and expected back as the service type, so the three
// must stay identical.
const char* const kRavennaType = "_ravenna_session._sub._rtsp._tcp.local.";

// Returns only after the script has printed "ready", so a browse started afterwards has something
// to find. The device argument is split at colons into name, host, control port, second port,
// maker and model. Callers hold the peer until their test ends.
std::unique_ptr<PythonPeer> announce() {
    auto peer = std::make_unique<PythonPeer>(
        "dante_mdns_peer.py",
        std::vector<std::string>{DanteNetwork::kDeviceAddress, "dante:Stage-Box:stagebox.local.:4440:8800:Maker:Box 16",
                                 std::string("ravenna:") + kRavennaType + ":Mic 1:node.local.:554"});
    EXPECT_EQ(peer->readLine(), "ready");
    return peer;
}

// Covers the cases the controller must display differently: an unnamed channel on each side, a
// receive channel with a subscription in status 9 (shown as "dynamic"), one without any, and one
// in status 6 (shown as "fault").
void prepareDevice(FakeDanteDevice& fake) {
    fake.setTxChannels({"out1", "", "out3"});
    fake.setRxChannels({{"in1", "out1", "Other", 9}, {"in2", "", "", 0}, {"", "x", "Far", 6}});
}

// Collects results from a listener while the test polls size, hence the lock around each access.
// It must be declared before the controller, whose destructor can still deliver results.
struct Results {
    std::mutex mutex;
    std::vector<DanteController::SubscribeResult> list;
    void add(const DanteController::SubscribeResult& r) {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(r);
    }
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return list.size();
    }
    // Returns a copy, so the caller can examine it after the lock is released.
    DanteController::SubscribeResult at(std::size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return list.at(i);
    }
};

class DanteDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without the private
        // network reports skipped tests, not failures.
        if (!DanteNetwork::get().ok) GTEST_SKIP() << "no private network: " << DanteNetwork::get().error;
    }
};

} // namespace

TEST_F(DanteDiscovery, AnnouncedDeviceIsListedWithMakerAndModelAndOpensByName) {
    FakeDanteDevice fake(DanteNetwork::kDeviceAddress, 4440);
    prepareDevice(fake);
    auto peer = announce();
    rixa_context* ctx = nullptr;
    ASSERT_EQ(rixa_context_create(&ctx), RIXA_OK);
    ASSERT_EQ(rixa_set_interface(ctx, "TVQ-Dante-A"), RIXA_OK); // adapter names match without regard to case
    ASSERT_EQ(rixa_browse_add_type(ctx, kRavennaType), RIXA_OK);
    rixa_browse* browse = nullptr;
    ASSERT_EQ(rixa_browse_open(ctx, &browse), RIXA_OK);
    ASSERT_EQ(rixa_browse_poll(browse, 1, static_cast<uint32_t>(test::kHangDeadline.count() * 1000)), RIXA_OK);
    rixa_device_info items[4];
    std::size_t count = 0;
    // The TXT records and the second service may follow the address by a moment.
    ASSERT_TRUE(test::eventually(
        [&] {
            // The array has room for four, so a count of 1 also shows that the device is not
            // listed twice.
            return rixa_list_devices(browse, items, 4, &count) == RIXA_OK && count == 1 &&
                   std::string(items[0].model) == "Box 16" && items[0].cmcPort != 0;
        },
        3));
    EXPECT_STREQ(items[0].name, "Stage-Box");
    EXPECT_STREQ(items[0].manufacturer, "Maker");
    EXPECT_STREQ(items[0].fqdn, "stagebox.local.");
    char ip[16];
    // The address goes to inet_ntop unconverted, so ipv4 has to be in network byte order. Sixteen
    // bytes hold the longest dotted address with its terminator.
    inet_ntop(AF_INET, &items[0].ipv4, ip, sizeof ip);
    EXPECT_STREQ(ip, DanteNetwork::kDeviceAddress);
    EXPECT_EQ(items[0].controlPort, 4440);
    EXPECT_EQ(items[0].cmcPort, 8800);

    rixa_service_info services[2];
    ASSERT_TRUE(test::eventually(
        [&] {
            return rixa_list_services(browse, kRavennaType, services, 2, &count) == RIXA_OK && count == 1 &&
                   services[0].ipv4 != 0;
        },
        5));
    // The browse used the subtype, yet the instance name carries only the base type.
    EXPECT_STREQ(services[0].instance, "Mic 1._rtsp._tcp.local.");
    EXPECT_EQ(services[0].port, 554);
    EXPECT_STREQ(services[0].txt, "ver=1");

    rixa_device* device = nullptr;
    // The spelling differs from the announced "Stage-Box" on purpose: names are looked up without
    // regard to case.
    ASSERT_EQ(rixa_device_open(ctx, "STAGE-BOX", &device), RIXA_OK);
    rixa_channel_info channels[4];
    ASSERT_EQ(rixa_get_channels(device, 0, channels, 4, &count), RIXA_OK);
    // The fake has three channels in each direction, so this count does not depend on which one is
    // asked for.
    EXPECT_EQ(count, 3u);
    rixa_device_close(device);

    const auto missing = std::chrono::steady_clock::now();
    EXPECT_EQ(rixa_device_open(ctx, "Nobody", &device), RIXA_ENOTFOUND);
    // It looked for the name for its 4 s (a busy machine can only make that longer).
    EXPECT_GE(std::chrono::steady_clock::now() - missing, std::chrono::seconds(4));

    // The browse was opened from the context, so it is closed first.
    rixa_browse_close(browse);
    rixa_context_free(ctx);
}

TEST_F(DanteDiscovery, ControllerListsChannelsAndCarriesOutRouting) {
    FakeDanteDevice fake(DanteNetwork::kDeviceAddress, 4440);
    prepareDevice(fake);
    auto peer = announce();
    test::LogCapture log;
    Results results;
    {
        DanteController dante(log.logger());
        // Registered ahead of the collecting listener: the five results below arrive only if an
        // exception in one listener neither stops the controller nor keeps the result from the
        // next.
        dante.addResultListener([](const DanteController::SubscribeResult&) { throw std::runtime_error("x"); });
        dante.addResultListener([&results](const DanteController::SubscribeResult& r) { results.add(r); });
        dante.setInterface(DanteNetwork::kLocalAdapter);
        ASSERT_TRUE(dante.start());
        // Starting a running controller again reports success.
        EXPECT_TRUE(dante.start());
        ASSERT_TRUE(test::eventually(
            [&] {
                auto list = dante.devices();
                return list.size() == 1 && list[0].channelsLoaded;
            },
            15));
        const DanteController::Device d = dante.devices()[0];
        EXPECT_EQ(d.name, "Stage-Box");
        EXPECT_EQ(d.ip, DanteNetwork::kDeviceAddress);
        EXPECT_EQ(d.manufacturer, "Maker");
        EXPECT_EQ(d.model, "Box 16");
        EXPECT_TRUE(d.resolved);
        ASSERT_EQ(d.numTxChannels, 3);
        EXPECT_EQ(d.txChannels[1].name, "2"); // unnamed channels show their number
        ASSERT_EQ(d.numRxChannels, 3);
        EXPECT_EQ(d.rxChannels[0].subDevice, "Other");
        EXPECT_EQ(d.rxChannels[0].subChannel, "out1");
        EXPECT_EQ(d.rxChannels[0].subStatus, "dynamic");
        EXPECT_EQ(d.rxChannels[1].subStatus, "");
        EXPECT_EQ(d.rxChannels[2].name, "3");
        EXPECT_EQ(d.rxChannels[2].subStatus, "fault");
        EXPECT_TRUE(log.contains("libdante: pinned to interface tvq-dante-a"));
        EXPECT_TRUE(log.contains("libdante: Dante control-plane gestartet (OSS)"));

        ASSERT_TRUE(test::eventually([&] { return dante.ravennaDevices().size() == 1; }));
        EXPECT_EQ(dante.ravennaDevices()[0].name, "Mic 1");
        EXPECT_EQ(dante.ravennaDevices()[0].serviceType, kRavennaType);

        // These two are refused on the spot and produce no result, which is why five accepted
        // commands below must give exactly five results.
        EXPECT_FALSE(dante.subscribe("", "1", "a", "b"));
        EXPECT_FALSE(dante.unsubscribe("Stage-Box", ""));
        ASSERT_TRUE(dante.subscribe("Stage-Box", "in2", "Other", "out3"));
        ASSERT_TRUE(dante.subscribe("stage-box", "3", "", "")); // unnamed channel by number: unsubscribe
        // A text that is neither a channel name nor a number fails the lookup, whereas "300"
        // counts as a number and is turned down as an invalid argument.
        ASSERT_TRUE(dante.subscribe("Stage-Box", "nope", "Other", "out1"));
        ASSERT_TRUE(dante.subscribe("Stage-Box", "300", "Other", "out1"));
        // The device may be given by address too. What fails here is the transmitting channel's
        // name of 32 characters.
        ASSERT_TRUE(dante.subscribe(DanteNetwork::kDeviceAddress, "in1", "Other", std::string(32, 'c')));
        ASSERT_TRUE(test::eventually([&] { return results.size() == 5; }));
        struct Expect {
            bool ok;
            int rc;
            const char* status;
        };
        // Listed in the order of the subscribe calls, since results come back in queue order.
        const Expect expected[] = {{true, 0, "ok"},
                                   {true, 0, "ok"},
                                   {false, -3, "rx_channel_unresolved"},
                                   {false, -1, "invalid argument"},
                                   {false, -1, "invalid argument"}};
        for (std::size_t i = 0; i < 5; ++i) {
            const auto r = results.at(i);
            EXPECT_EQ(r.ok, expected[i].ok) << i;
            EXPECT_EQ(r.rcCode, expected[i].rc) << i;
            EXPECT_EQ(r.status, expected[i].status) << i;
            // The device answered each time: an unresolved channel is its own fault.
            EXPECT_TRUE(r.rxAnswered) << i;
            EXPECT_EQ(r.origin, DanteController::Origin::User) << i;
            EXPECT_GT(r.time, 0) << i;
        }
        EXPECT_EQ(results.at(1).txDevice, "");
        // Looks at the device itself, not just the reported result: in2 had no subscription
        // before, and channel 3 started out subscribed to "Far", so both commands must have
        // changed it.
        EXPECT_EQ(fake.rxChannels()[1].txDevice, "Other");
        EXPECT_EQ(fake.rxChannels()[1].txChannel, "out3");
        EXPECT_EQ(fake.rxChannels()[2].txDevice, "");
        EXPECT_TRUE(log.contains("libdante: subscribe Stage-Box:in2 \u21E8 Other:out3"));
        // The log repeats the device name as the caller wrote it, not as it was announced.
        EXPECT_TRUE(log.contains("libdante: unsubscribe stage-box:3"));
        EXPECT_TRUE(log.contains("libdante: routing failed (invalid argument)"));
        // The next pass shows the new subscription.
        ASSERT_TRUE(test::eventually(
            [&] {
                auto list = dante.devices();
                return list.size() == 1 && list[0].rxChannels.size() == 3 && list[0].rxChannels[1].subDevice == "Other";
            },
            10));
        dante.stop();
        EXPECT_TRUE(dante.devices().empty());
        EXPECT_TRUE(log.contains("libdante: Dante control-plane gestoppt"));
    }
}

// The commands are queued before start and the device never answers, so the first ones fail one by
// one while the rest are still waiting when stop is called. Nothing is announced here; the device
// is reached by its address alone.
TEST_F(DanteDiscovery, RoutingCommandsLeftAtStopGetAFailureEach) {
    FakeDanteDevice fake(DanteNetwork::kDeviceAddress, 4440);
    fake.setMode(FakeDanteDevice::Mode::Silent);
    test::LogCapture log;
    Results results;
    {
        DanteController dante(log.logger());
        dante.addResultListener([&results](const DanteController::SubscribeResult& r) { results.add(r); });
        dante.setInterface(DanteNetwork::kLocalAddress);
        // A task's command by name: the silent device is what failed, not the channel.
        ASSERT_TRUE(dante.subscribe(DanteNetwork::kDeviceAddress, "in1", "Tx", "out", DanteController::Origin::Task));
        // Numbers need no lookup on the device, so these get as far as the routing request and
        // fail with "timeout" instead of "rx_channel_unresolved".
        for (const char* channel : {"1", "2", "3"})
            ASSERT_TRUE(dante.subscribe(DanteNetwork::kDeviceAddress, channel, "Tx", "out"));
        ASSERT_TRUE(dante.start());
        ASSERT_TRUE(test::eventually([&] { return results.size() >= 1; }));
        // A second wait gives the second command a full time limit of its own, as each one has to
        // run into its own timeout.
        ASSERT_TRUE(test::eventually([&] { return results.size() >= 2; }));
        dante.stop();
        // All four results must be in as soon as stop returns. The third is not examined further,
        // because it may have been running or still queued at that moment.
        ASSERT_EQ(results.size(), 4u);
        EXPECT_EQ(results.at(0).status, "rx_channel_unresolved");
        EXPECT_FALSE(results.at(0).rxAnswered);
        EXPECT_EQ(results.at(0).origin, DanteController::Origin::Task);
        EXPECT_EQ(results.at(1).rcCode, -3);
        EXPECT_EQ(results.at(1).status, "timeout");
        EXPECT_FALSE(results.at(1).rxAnswered);
        EXPECT_EQ(results.at(1).origin, DanteController::Origin::User);
        EXPECT_EQ(results.at(3).rcCode, DanteController::kStoppedCode);
        EXPECT_EQ(results.at(3).status, "controller_stopped");
        EXPECT_EQ(results.at(3).rxChannel, "3");
        // A stopped controller still accepts commands. This one never runs, and its result comes
        // when the controller is destroyed at the end of the block, so it is checked after that.
        ASSERT_TRUE(dante.unsubscribe(DanteNetwork::kDeviceAddress, "4"));
    }
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results.at(4).rxChannel, "4");
    EXPECT_EQ(results.at(4).status, "controller_stopped");
}
