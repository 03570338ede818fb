// Routes that wait on devices for their clients park their worker for the wait; a write refused
// for the caller's own sake (here the flood guard: the device's share of parked workers is full)
// answers 503 with the reason and Retry-After, while values arriving on a node's own thread still
// fire their rules and reach the device.
#include "ApiTestEnv.h"

#include "core/DeviceWaitBound.h"
#include "core/GatedDeviceCalls.h"
#include "core/WorkerPlace.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

// The place of the API's workers: counted, never really given away.
class CountingPlace : public WorkerPlace {
public:
    bool release() override {
        ++released;
        return true;
    }
    void retake() override { ++retaken; }
    std::atomic<int> released{0};
    std::atomic<int> retaken{0};
};

TEST(DeviceWaitRoutes, AFullShareRefusesTheRouteWhileNodeThreadsStillWrite) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    auto added = env.call("POST", "/api/nodes", R"({"type":"fake","name":"Desk","ip":"10.0.0.5","port":8080})");
    ASSERT_EQ(added.status, 201) << added.body;
    const std::string id = jsonObject(added.body)->getValue<std::string>("id");
    ASSERT_TRUE(env.fakes.node(id));
    // Firings write through the node's gate, as rule dispatch does.
    env.valueStore->setRuleTrigger([&](const DataPoint& rule) {
        std::string refusal;
        gatedSet(*env.fakes.node(id), "/level", rule.name, refusal);
    });
    auto rule = env.call("POST", "/api/store/rule",
                         R"({"name":"R","protocol":"osc","ip":"h","path":"/v","destination":"node://x/level"})");
    ASSERT_EQ(rule.status, 200) << rule.body;
    ASSERT_TRUE(env.valueStore->setActive(ValueStore::Kind::Rule, jsonObject(rule.body)->getValue<std::string>("id"), true));

    // The device's whole share taken, as by a flood of callers waiting on it.
    DeviceWaitBound& bound = DeviceWaitBound::httpWorkers();
    const DeviceWaitBound::Limits before = bound.limits();
    DeviceWaitBound::Limits limits = before;
    limits.perDevice = 1;
    bound.setLimits(limits);
    std::string refusal;
    DeviceWaitBound::Parking flood = bound.park(env.fakes.node(id)->callGate(), refusal);
    ASSERT_TRUE(flood);
    const std::string busy = "busy: 1 requests wait on this device already (at most 1); try again shortly";
    const struct {
        const char* method;
        std::string uri;
        const char* body;
    } routes[] = {
        {"POST", "/api/store/rule/run", R"({"name":"R"})"},
        {"POST", "/api/store/value", R"({"protocol":"osc","ip":"h","path":"/v","value":1})"},
    };
    CountingPlace place;
    env.workerPlace = &place;
    for (const auto& route : routes) {
        auto reply = env.call(route.method, route.uri, route.body);
        EXPECT_EQ(reply.status, 503) << route.uri;
        EXPECT_EQ(reply.header("Retry-After"), "1") << route.uri;
        EXPECT_EQ(jsonObject(reply.body)->getValue<std::string>("error"), busy) << route.uri;
    }
    EXPECT_TRUE(env.fakes.node(id)->writes().empty());
    EXPECT_EQ(place.released, 0); // refused before it parked

    // A value that a node's own thread brings fires the rule and writes, share or not.
    EXPECT_TRUE(env.valueStore->ingest("osc", "h", "/v", 2));
    ASSERT_EQ(env.fakes.node(id)->writes().size(), 1u);

    // With the share free again, the routes go through, each parked for its write.
    flood = DeviceWaitBound::Parking();
    for (const auto& route : routes) EXPECT_EQ(env.call(route.method, route.uri, route.body).status, 200) << route.uri;
    env.workerPlace = nullptr;
    EXPECT_EQ(env.fakes.node(id)->writes().size(), 3u);
    EXPECT_EQ(place.released, 2);
    EXPECT_EQ(place.retaken, 2);
    bound.setLimits(before);
}

} // namespace
} // namespace tvq
