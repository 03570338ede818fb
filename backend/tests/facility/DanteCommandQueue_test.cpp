// The Dante controller's command queue without a network: commands wait while it is
// stopped, the queue has a bound, and every command that never runs still gets a result.

#include "facility/DanteController.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace tvq;

TEST(DanteCommandQueue, StoppedControllerQueuesUpToItsBoundAndRefusesTheFlood) {
    test::LogCapture log;
    std::vector<DanteController::SubscribeResult> results;
    {
        DanteController dante(log.logger());
        dante.addResultListener([&results](const DanteController::SubscribeResult& r) { results.push_back(r); });
        // Empty receiving texts are never queued; an empty transmitting device makes an unsubscribe.
        EXPECT_FALSE(dante.subscribe("", "1", "Tx", "out1"));
        EXPECT_FALSE(dante.subscribe("Rx", "", "Tx", "out1"));
        EXPECT_FALSE(dante.unsubscribe("Rx", ""));
        ASSERT_TRUE(dante.subscribe("192.168.0.30", "1", "", ""));
        for (std::size_t i = 1; i < DanteController::kMaxQueuedCommands; ++i)
            ASSERT_TRUE(dante.subscribe("Not-Found-Yet", std::to_string(i), "Tx", "out1")) << i;
        // A client that keeps sending gets a refusal each time, and the log one warning.
        for (int i = 0; i < 1000; ++i) {
            EXPECT_FALSE(dante.subscribe("Flood", "1", "Tx", "out1"));
            EXPECT_FALSE(dante.unsubscribe("Flood", "1"));
        }
        EXPECT_EQ(log.count("libdante: command queue full"), 1u);
        EXPECT_TRUE(results.empty());
    }
    // None ran; each gets a result of its own, in queue order, and none of the flood is among them.
    ASSERT_EQ(results.size(), DanteController::kMaxQueuedCommands);
    EXPECT_EQ(results.front().rxDevice, "192.168.0.30");
    EXPECT_EQ(results.front().txDevice, "");
    EXPECT_EQ(results.back().rxChannel, std::to_string(DanteController::kMaxQueuedCommands - 1));
    for (const auto& r : results) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.rcCode, DanteController::kStoppedCode);
        EXPECT_EQ(r.status, "controller_stopped");
        EXPECT_NE(r.rxDevice, "Flood");
    }
}
