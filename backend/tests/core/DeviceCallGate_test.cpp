#include "core/DeviceCallGate.h"
#include "core/GatedDeviceCalls.h"
#include "core/StubNode.h"
#include "support/HangDeadline.h"

#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

using namespace tvq;

namespace {

// A node whose set and action wait until the test lets them go, like an exchange with a
// device that does not answer.
class HeldNode : public StubNode {
public:
    HeldNode() : StubNode("held", "held", "127.0.0.1", 1, "", &Poco::Logger::get("DeviceCallGateTest")) {}
    std::string type() const override { return "held"; }
    std::string displayName() const override { return "Held"; }
    NodeTransport transport() const override { return Tcp; }

    bool set(const std::string&, const std::string&) override {
        hold();
        return true;
    }
    Poco::JSON::Object::Ptr action(const std::string&, const std::string&) override {
        hold();
        Poco::JSON::Object::Ptr answer = new Poco::JSON::Object;
        answer->set("ok", true);
        return answer;
    }

    std::promise<void> entered;
    std::promise<void> release;

private:
    void hold() {
        if (holding_.exchange(false)) {
            entered.set_value();
            release.get_future().wait();
        }
    }
    std::atomic<bool> holding_{true};
};

} // namespace

TEST(DeviceCallGate, SaysWhyItTurnsACallerAway) {
    EXPECT_EQ(DeviceCallGate::busyText(), "the device is busy with another exchange (waited 0.2 s for its end)");
}

// The one caller at the device keeps it; the others are turned away with the reason, and the
// turn is free again once the first one is done.
TEST(DeviceCallGate, OneCallAtATimeTheOthersAreTurnedAway) {
    auto node = std::make_shared<HeldNode>();
    auto entered = node->entered.get_future();
    std::thread holder([&] {
        std::string refusal;
        EXPECT_TRUE(setWithinTurn(*node, "/x", "1", refusal));
        EXPECT_EQ(refusal, "");
    });
    ASSERT_EQ(entered.wait_for(test::kHangDeadline), std::future_status::ready);

    std::string refusal;
    EXPECT_FALSE(setWithinTurn(*node, "/x", "2", refusal));
    EXPECT_EQ(refusal, DeviceCallGate::busyText());
    bool refused = false;
    const auto answer = actionWithinTurn(*node, "/x", "3", &refused);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(answer->getValue<bool>("ok"));
    EXPECT_EQ(answer->getValue<std::string>("error"), DeviceCallGate::busyText());

    node->release.set_value();
    holder.join();
    EXPECT_TRUE(setWithinTurn(*node, "/x", "4", refusal));
    EXPECT_EQ(refusal, "");
    const auto later = actionWithinTurn(*node, "/x", "5", &refused);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(later->getValue<bool>("ok"));
}

TEST(DeviceCallGate, TheTurnComesBackWhenTheCallThrows) {
    DeviceCallGate gate;
    EXPECT_THROW(gate.run([] { throw std::runtime_error("device gone"); }), std::runtime_error);
    bool ran = false;
    EXPECT_TRUE(gate.run([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

// Kinds that write locally have no gate: their calls go straight through, side by side.
TEST(DeviceCallGate, ANodeWithoutAGateIsCalledDirectly) {
    class LocalNode : public HeldNode {
    public:
        DeviceCallGate* callGate() override { return nullptr; }
    };
    auto node = std::make_shared<LocalNode>();
    auto entered = node->entered.get_future();
    std::thread holder([&] {
        std::string refusal;
        EXPECT_TRUE(setWithinTurn(*node, "/x", "1", refusal));
    });
    ASSERT_EQ(entered.wait_for(test::kHangDeadline), std::future_status::ready);
    std::string refusal;
    EXPECT_TRUE(setWithinTurn(*node, "/x", "2", refusal));
    EXPECT_EQ(refusal, "");
    node->release.set_value();
    holder.join();
}
