// Routes that wait on devices for their clients park their worker for the wait; a write refused
// for the caller's own sake (here the flood guard: the device's share of parked workers is full)
// answers 503 with the reason and Retry-After, while values arriving on a node's own thread still
// fire their rules and reach the device.
#include "ApiTestEnv.h"

#include "automation/SubscriptionManager.h"
#include "core/DeviceExchanges.h"
#include "core/DeviceWaitBound.h"
#include "core/GatedDeviceCalls.h"
#include "core/WorkerPlace.h"
#include "support/CountingPlace.h"
#include "support/DeviceFlood.h"
#include "support/Eventually.h"
#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

using test::CountingPlace; // the place of the API's workers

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
    auto flood = std::make_optional<test::DeviceFlood>(env.fakes.node(id)->callGate());
    ASSERT_TRUE(*flood);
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
    flood.reset();
    for (const auto& route : routes) EXPECT_EQ(env.call(route.method, route.uri, route.body).status, 200) << route.uri;
    env.workerPlace = nullptr;
    EXPECT_EQ(env.fakes.node(id)->writes().size(), 3u);
    EXPECT_EQ(place.released, 2);
    EXPECT_EQ(place.retaken, 2);
}

// A data point subscribe waits on the node's subscribe (a console reading its tree first): the
// worker parks on the node for it, and for the unsubscribe of its removal. With the node's share
// of parked workers full (a flood), the request is answered 503 at once, keeping no worker, and
// the data point stays stored: the subscription manager subscribes it on a thread of its own (a
// stored source is never left unsubscribed), and unsubscribes a removed one likewise.
TEST(DeviceWaitRoutes, ASubscribeParksItsWorkerWhileTheNodeSubscribes) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    SubscriptionManager subscriptions(env.nodeManager, env.valueStore, env.globalVars, env.log.logger());
    auto added = env.call("POST", "/api/nodes", R"({"type":"fake","name":"Desk","ip":"10.0.0.5","port":8080})");
    ASSERT_EQ(added.status, 201) << added.body;
    const std::string id = jsonObject(added.body)->getValue<std::string>("id");
    const std::shared_ptr<test::FakeNode> node = env.fakes.node(id);
    ASSERT_TRUE(node);
    const auto subscribeBody = [&](const std::string& path) {
        return R"({"protocol":"node","ip":")" + id + R"(","path":")" + path + R"("})";
    };
    CountingPlace place;
    env.workerPlace = &place;
    DeviceWaitBound& bound = DeviceWaitBound::httpWorkers();

    node->holdSubscribes();
    auto waiting = std::async(std::launch::async, [&] { return env.call("POST", "/api/store/subscribe", subscribeBody("/gain")); });
    ASSERT_TRUE(node->waitForHeldSubscribes(1, test::kHangDeadline));
    EXPECT_EQ(place.released - place.retaken, 1); // parked while the node subscribes
    EXPECT_EQ(bound.parkedOn(node.get()), 1u);
    node->releaseSubscribes();
    const auto subscribed = waiting.get();
    ASSERT_EQ(subscribed.status, 200) << subscribed.body;
    EXPECT_EQ(place.released, 1);
    EXPECT_EQ(place.retaken, 1);
    EXPECT_EQ(bound.parkedOn(node.get()), 0u);

    const std::string entry = jsonObject(subscribed.body)->getValue<std::string>("id");
    EXPECT_EQ(env.call("DELETE", "/api/store/subscribe/" + entry).status, 200);
    EXPECT_EQ(node->unsubscribeCalls(), std::vector<std::string>{"/gain"});
    EXPECT_EQ(place.released, 2);
    EXPECT_EQ(place.retaken, 2);

    const test::DeviceFlood flood(node.get());
    ASSERT_TRUE(flood);
    const auto deferred = env.call("POST", "/api/store/subscribe", subscribeBody("/fader"));
    EXPECT_EQ(deferred.status, 503) << deferred.body;
    EXPECT_EQ(deferred.header("Retry-After"), "1");
    const auto answer = jsonObject(deferred.body);
    EXPECT_EQ(answer->getValue<std::string>("error"),
              "busy: 1 requests wait on this device already (at most 1); try again shortly - the data point is "
              "stored and is subscribed once the device has room");
    EXPECT_TRUE(answer->optValue("stored", false)); // the app tells it as stored, not as a refusal
    const std::string fader = answer->getValue<std::string>("id");
    DataPoint stored;
    EXPECT_TRUE(env.valueStore->find(ValueStore::Kind::Subscribe, fader, stored));
    EXPECT_TRUE(test::eventually([&] { return node->subscribeCalls().size() == 2; }));
    EXPECT_EQ(node->subscribeCalls(), (std::vector<std::string>{"/gain", "/fader"}));
    EXPECT_TRUE(test::eventually([&] { return env.valueStore->subscribeError("node", id, "/fader").empty(); }));
    // Asked again: the stored entry, subscribed already.
    const auto again = env.call("POST", "/api/store/subscribe", subscribeBody("/fader"));
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(jsonObject(again.body)->getValue<std::string>("id"), fader);

    EXPECT_EQ(env.call("DELETE", "/api/store/subscribe/" + fader).status, 200);
    EXPECT_TRUE(test::eventually([&] { return node->unsubscribeCalls().size() == 2; }));
    EXPECT_EQ(node->unsubscribeCalls(), (std::vector<std::string>{"/gain", "/fader"}));
    EXPECT_EQ(place.released, 2); // not given back for either
    env.workerPlace = nullptr;
}

// A tree read when the service stops (its exchanges ended) is answered 503 with Retry-After, not
// with what the ended read left.
TEST(DeviceWaitRoutes, ATreeReadTheStopMetIsAnsweredBusy) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    auto added = env.call("POST", "/api/nodes", R"({"type":"fake","name":"Desk","ip":"10.0.0.5","port":8080})");
    ASSERT_EQ(added.status, 201) << added.body;
    const std::string tree = "/api/nodes/" + jsonObject(added.body)->getValue<std::string>("id") + "/tree";
    EXPECT_EQ(env.call("GET", tree).status, 200);
    DeviceExchanges::process().stopAll();
    const auto stopped = env.call("GET", tree);
    DeviceExchanges::process().resume();
    EXPECT_EQ(stopped.status, 503) << stopped.body;
    EXPECT_EQ(stopped.header("Retry-After"), "1");
    EXPECT_EQ(jsonObject(stopped.body)->getValue<std::string>("error"), "the service is stopping; the tree was not read");
    EXPECT_EQ(env.call("GET", tree).status, 200);
}

} // namespace
} // namespace tvq
