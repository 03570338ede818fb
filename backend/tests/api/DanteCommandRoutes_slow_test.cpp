// Dante subscribe and unsubscribe through the REST routes, queued while the controller is
// stopped and carried out at its next start: a receiving device by address, one announced
// only later, and one that never appears. A fake device and its zeroconf announcement live
// in a private network.

#include "ApiTestEnv.h"

#include "facility/DanteController.h"
#include "peers/FakeDanteDevice.h"
#include "support/DanteNetwork.h"
#include "support/Eventually.h"
#include "support/PythonPeer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tvq {
namespace {

using test::DanteNetwork;
using test::FakeDanteDevice;

struct Results {
    std::mutex mutex;
    std::vector<DanteController::SubscribeResult> list;
    void add(const DanteController::SubscribeResult& r) {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(r);
    }
    std::vector<DanteController::SubscribeResult> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
};

class DanteCommandRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DanteNetwork::get().ok) GTEST_SKIP() << "no private network: " << DanteNetwork::get().error;
    }
};

TEST_F(DanteCommandRoutes, CommandsQueuedWhileStoppedRunAtTheNextStartByNameOrAddress) {
    FakeDanteDevice fake(DanteNetwork::kDeviceAddress, 4440);
    fake.setTxChannels({"out1", "out2", "out3"});
    fake.setRxChannels({{"in1", "out1", "Other", 9}, {"in2", "", "", 0}});
    test::LogCapture log;
    Results results;
    DanteController dante(log.logger());
    dante.addResultListener([&results](const DanteController::SubscribeResult& r) { results.add(r); });
    dante.setInterface(DanteNetwork::kLocalAdapter);
    test::ApiTempDir dir;
    test::ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});

    // The controller is stopped and has found nothing: every command is queued all the same.
    struct Call {
        const char* route;
        std::string body;
    };
    const Call calls[] = {
        {"/api/dante/subscribe", std::string(R"({"rxDevice":")") + DanteNetwork::kDeviceAddress +
                                     R"(","rxChannel":"in2","txDevice":"Other","txChannel":"out3"})"},
        {"/api/dante/unsubscribe", R"({"rxDevice":"Stage-Box","rxChannel":"in1"})"},
        {"/api/dante/subscribe", R"({"rxDevice":"Gone-Box","rxChannel":"1","txDevice":"Other","txChannel":"out1"})"},
    };
    for (const Call& c : calls) {
        const auto reply = env.call("POST", c.route, c.body);
        EXPECT_EQ(reply.status, 200) << c.body;
        EXPECT_EQ(reply.body, R"({"ok":true})") << c.body;
    }
    EXPECT_TRUE(results.copy().empty()) << "a stopped controller carries out nothing";
    EXPECT_TRUE(dante.devices().empty());

    // The device announces itself only now; the commands wait for the start.
    test::PythonPeer peer("dante_mdns_peer.py",
                          {DanteNetwork::kDeviceAddress, "dante:Stage-Box:stagebox.local.:4440:8800:Maker:Box 16"});
    ASSERT_EQ(peer.readLine(), "ready");
    ASSERT_TRUE(dante.start());
    ASSERT_TRUE(test::eventually([&] { return results.copy().size() == 3; }));
    const auto got = results.copy();
    struct Expect {
        const char* rxDevice;
        bool ok;
        int rcCode;
        const char* status;
    };
    const Expect expected[] = {{DanteNetwork::kDeviceAddress, true, 0, "ok"},
                               {"Stage-Box", true, 0, "ok"},
                               {"Gone-Box", false, -2, "rx_device_open_failed"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].rxDevice, expected[i].rxDevice) << i;
        EXPECT_EQ(got[i].ok, expected[i].ok) << i;
        EXPECT_EQ(got[i].rcCode, expected[i].rcCode) << i;
        EXPECT_EQ(got[i].status, expected[i].status) << i;
    }
    EXPECT_EQ(got[1].txDevice, "") << "an unsubscribe carries empty transmit texts";
    const auto rx = fake.rxChannels();
    ASSERT_EQ(rx.size(), 2u);
    EXPECT_EQ(rx[0].txDevice, "");
    EXPECT_EQ(rx[1].txDevice, "Other");
    EXPECT_EQ(rx[1].txChannel, "out3");
    EXPECT_TRUE(log.contains(std::string("libdante: subscribe ") + DanteNetwork::kDeviceAddress +
                             ":in2 \u21E8 Other:out3"));
    EXPECT_TRUE(log.contains("libdante: unsubscribe Stage-Box:in1"));
    dante.stop();
}

} // namespace
} // namespace tvq
