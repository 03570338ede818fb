// MQTT messages per second through the hub, against a mosquitto broker on loopback:
//   floor      - mosquitto_sub receiving the same stream (the broker and client alone);
//   data point - broker -> MQTT node -> subscription -> store -> 1:1 rule firing;
//   round trip - the same, the rule's destination publishing back to the broker, counted by
//                a subscriber of the output topic.
// One stream of kMessages QoS 0 messages per run; rates are messages / wall time from the
// first publish to the last arrival. Compare the counters "msgs/s" of the three runs.
#include "automation/SubscriptionManager.h"
#include "core/NodeManager.h"
#include "core/StubNode.h"
#include "core/ValueStore.h"
#include "nodes/control/MqttImpl.h"
#include "peers/MosquittoBroker.h"

#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <Poco/Process.h>
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tvq;
using Clock = std::chrono::steady_clock;

namespace {

// Also the count the floor run hands to mosquitto_sub, and the base of the delivered percentage.
constexpr int kMessages = 20000;
constexpr auto kPatience = std::chrono::seconds(60);

Poco::Logger& quietLogger() {
    static Poco::Logger& logger = [] () -> Poco::Logger& {
        auto& l = Poco::Logger::get("bench.mqtt");
        l.setChannel(new Poco::NullChannel);
        l.setLevel(Poco::Message::PRIO_ERROR);
        return l;
    }();
    return logger;
}

// Created on first use and shared by all three benchmarks until the process exits, so every run
// meets the same broker.
test::MosquittoBroker& broker() {
    static test::MosquittoBroker instance;
    return instance;
}

// A libmosquitto client with the library's own network thread: publisher and counter.
class Client {
public:
    explicit Client(const char* subscribeTo = nullptr) {
        mosquitto_lib_init();
        handle_ = mosquitto_new(nullptr, true, this);
        // The library takes a plain C function, so the lambda captures nothing and gets its object
        // back through the user pointer given to mosquitto_new. It runs on the library's network
        // thread; relaxed order is enough because only the count itself matters.
        mosquitto_message_callback_set(handle_, [](mosquitto*, void* self, const mosquitto_message*) {
            static_cast<Client*>(self)->received.fetch_add(1, std::memory_order_relaxed);
        });
        mosquitto_connect(handle_, "127.0.0.1", broker().port(), 30);
        if (subscribeTo) mosquitto_subscribe(handle_, nullptr, subscribeTo, 0);
        mosquitto_loop_start(handle_);
        // Nothing here waits for the broker's acknowledgements; the pause gives the network thread
        // time to finish the connection and the subscription. It is spent in the constructor, so
        // clients have to be built before the clock starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~Client() {
        // The order matters: without force, loop_stop waits for the network thread, which ends
        // only after a disconnect, and the handle may be freed only once that thread is gone.
        mosquitto_disconnect(handle_);
        mosquitto_loop_stop(handle_, false);
        mosquitto_destroy(handle_);
    }
    void publish(const char* topic, const std::string& payload) {
        // The library queues without bound; wait while it is far ahead of the socket.
        while (mosquitto_publish(handle_, nullptr, topic, static_cast<int>(payload.size()), payload.data(), 0,
                                 false) == MOSQ_ERR_NOMEM)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::atomic<uint64_t> received{0};

private:
    mosquitto* handle_ = nullptr;
};

// The rule's destination: publishes every write to the broker (bench scaffolding only).
class PublishNode : public StubNode {
public:
    PublishNode(std::string id, const std::string& name, const std::string& host, uint16_t port,
                const std::string& password, Poco::Logger* logger)
        : StubNode(std::move(id), name, host, port, password, logger) {}
    std::string type() const override { return "mqtt-out"; }
    std::string displayName() const override { return "MQTT out"; }
    NodeTransport transport() const override { return Tcp; }
    // Counts first, then publishes if asked. The address is ignored: whatever the rule writes to
    // goes out on bench/out.
    bool set(const std::string&, const std::string& value) override {
        writes.fetch_add(1, std::memory_order_relaxed);
        if (publishBack) client.publish("bench/out", value);
        return true;
    }
    Client client;
    // Switched by the benchmark thread while writes may come from another, hence atomic.
    std::atomic<bool> publishBack{false};
    std::atomic<uint64_t> writes{0};
};

// Polls every 200 microseconds, which bounds how finely the end of a run is seen. After the
// deadline it checks once more. The callers here ignore the result and report whatever count was
// reached.
bool waitFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

// With 19,000 arrivals in 0.5 s this gives 38,000 msgs/s and 95 % delivered. After a time-out the
// waiting is part of the time, so the rate drops as well.
void report(benchmark::State& state, Clock::duration took, uint64_t arrived) {
    const double seconds = std::chrono::duration<double>(took).count();
    state.SetIterationTime(seconds);
    state.counters["msgs/s"] = static_cast<double>(arrived) / seconds;
    state.counters["delivered%"] = 100.0 * static_cast<double>(arrived) / kMessages;
}

void BM_Floor_MosquittoSub(benchmark::State& state) {
    for (auto _ : state) {
        // exec replaces the shell, so the process waited for below is mosquitto_sub itself. It
        // leaves after kMessages messages (-C) or after 60 s (-W).
        const std::string command = "exec mosquitto_sub -h 127.0.0.1 -p " + std::to_string(broker().port()) +
                                    " -t bench/in -C " + std::to_string(kMessages) + " -W 60 >/dev/null";
        Poco::ProcessHandle sub = Poco::Process::launch("/bin/sh", {"-c", command});
        // The subscriber must be in place before the first publish: the messages are neither
        // retained nor queued for a client that has yet to subscribe.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Client publisher;
        const auto start = Clock::now();
        for (int i = 0; i < kMessages; ++i) publisher.publish("bench/in", std::to_string(i));
        const int rc = sub.wait();
        // A failed or timed-out subscriber does not tell how many messages it got, so the run
        // counts as zero arrivals.
        report(state, Clock::now() - start, rc == 0 ? kMessages : 0);
    }
}

void runHub(benchmark::State& state, bool roundTrip) {
    for (auto _ : state) {
        // A plain pointer to a node that the manager owns; the factory below fills it in when
        // "out" is added. It is valid only while the node lives, and each iteration starts with a
        // fresh one.
        PublishNode* sink = nullptr;
        NodeManager::Kinds kinds;
        kinds.create = [&sink](const std::string& type, std::string id, const std::string& name,
                               const std::string& host, uint16_t port, const std::string& password,
                               Poco::Logger* logger) -> NodeManager::NodePtr {
            if (type == "mqtt") return std::make_shared<nodes::MqttImpl>(std::move(id), name, host, port, password, logger);
            // An empty pointer stands for a type this factory does not know.
            if (type != "mqtt-out") return {};
            auto node = std::make_shared<PublishNode>(std::move(id), name, host, port, password, logger);
            sink = node.get();
            return node;
        };
        auto nodes = std::make_shared<NodeManager>(quietLogger(), kinds);
        auto store = std::make_shared<ValueStore>();
        auto globals = std::make_shared<GlobalVars>();
        nodes->addNode("out", "mqtt-out", "out", "127.0.0.1", broker().port(), "", "");
        nodes->addNode("in", "mqtt", "in", "127.0.0.1", broker().port(), "", "");
        auto manager = std::make_unique<SubscriptionManager>(nodes, store, globals, quietLogger());
        // The rule takes its value from node "in" at the topic's path and writes it to node "out",
        // where PublishNode::set counts it.
        const std::string rule = store->upsert(ValueStore::Kind::Rule, "r", "node", "in", "/MQTT/bench/in",
                                               Poco::Dynamic::Var(), "node://out/out");
        store->setMode(ValueStore::Kind::Rule, rule, "1:1");
        // Activated last, when the 1:1 mode is already set.
        store->setActive(ValueStore::Kind::Rule, rule, true);
        // Nodes connect on their own time, so the stream must not start before the input is up;
        // the null check covers a node that cannot be found.
        waitFor([&] { return nodes->getNode("in") && nodes->getNode("in")->state() == Connected; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the node's "#" subscription
        sink->publishBack = roundTrip;

        // Both clients are built before the clock starts, which keeps their 300 ms pauses out of
        // the result.
        Client counter("bench/out");
        Client publisher;
        const auto start = Clock::now();
        for (int i = 0; i < kMessages; ++i) publisher.publish("bench/in", std::to_string(i));
        // The two runs end at different points: the round trip when the counter has received the
        // messages back from the broker, the other when the rule has written them to the sink.
        if (roundTrip) {
            waitFor([&] { return counter.received.load() >= kMessages; });
            report(state, Clock::now() - start, counter.received.load());
        } else {
            waitFor([&] { return sink->writes.load() >= kMessages; });
            report(state, Clock::now() - start, sink->writes.load());
        }
        // The subscriptions and rules go before the nodes they work on are disconnected.
        manager.reset();
        nodes->disconnectAll();
    }
}

void BM_Hub_ToDataPointAndRule(benchmark::State& state) { runHub(state, false); }
void BM_Hub_RoundTripToBroker(benchmark::State& state) { runHub(state, true); }

} // namespace

// Manual time takes the seconds set in report(), so starting processes, connecting and the
// settling pauses are left out. Three repetitions show the spread between runs.
BENCHMARK(BM_Floor_MosquittoSub)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hub_ToDataPointAndRule)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hub_RoundTripToBroker)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
