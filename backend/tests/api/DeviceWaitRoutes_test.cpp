// Routes that wait on devices share one bound of the HTTP workers: past it they answer 503 with
// the reason and Retry-After, while values arriving on a node's own thread still fire their
// rules and reach the device.
#include "ApiTestEnv.h"

#include "core/DeviceWaitBound.h"
#include "core/GatedDeviceCalls.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

TEST(DeviceWaitRoutes, PastTheBoundWorkersAreRefusedWhileNodeThreadsStillWrite) {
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

    // Every pass taken, as by workers that wait on slow devices.
    DeviceWaitBound& bound = DeviceWaitBound::httpWorkers();
    std::vector<DeviceWaitBound::Pass> waiting;
    std::string refusal;
    for (std::size_t i = 0; i < bound.size(); ++i) waiting.push_back(bound.enter(refusal));
    const std::string busy = "busy: " + std::to_string(bound.size()) + " requests wait on devices already (at most " +
                             std::to_string(bound.size()) + " at once); try again shortly";
    const struct {
        const char* method;
        std::string uri;
        const char* body;
    } routes[] = {
        {"GET", "/api/nodes/" + id + "/tree", ""},
        {"POST", "/api/store/rule/run", R"({"name":"R"})"},
        {"POST", "/api/store/value", R"({"protocol":"osc","ip":"h","path":"/v","value":1})"},
    };
    for (const auto& route : routes) {
        auto reply = env.call(route.method, route.uri, route.body);
        EXPECT_EQ(reply.status, 503) << route.uri;
        EXPECT_EQ(reply.header("Retry-After"), "1") << route.uri;
        EXPECT_EQ(jsonObject(reply.body)->getValue<std::string>("error"), busy) << route.uri;
    }
    EXPECT_TRUE(env.fakes.node(id)->writes().empty());

    // A value that a node's own thread brings fires the rule and writes, bound or not.
    EXPECT_TRUE(env.valueStore->ingest("osc", "h", "/v", 2));
    ASSERT_EQ(env.fakes.node(id)->writes().size(), 1u);

    // Once the workers are back, the routes go through.
    waiting.clear();
    for (const auto& route : routes) EXPECT_EQ(env.call(route.method, route.uri, route.body).status, 200) << route.uri;
    EXPECT_EQ(env.fakes.node(id)->writes().size(), 3u);
}

} // namespace
} // namespace tvq
