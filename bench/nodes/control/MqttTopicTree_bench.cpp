// The MQTT node's tree of a full topic table: built as JSON objects and written as text, the
// way GET /api/nodes/<id>/tree serves it. Tables as a flood leaves them at the caps.
#include "nodes/control/MqttImpl.h"
#include "nodes/control/MqttTopicTree.h"

#include <Poco/JSON/Stringifier.h>
#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// Topics "site/room<i>/value" with payloads of `payload` bytes until a cap is reached.
std::map<std::string, std::string> fullTable(std::size_t payload) {
    tvq::CappedMap<std::string, std::string> table("bench", tvq::nodes::MqttImpl::defaultLimits(), nullptr,
                                                   tvq::CappedMap<std::string, std::string>::Overflow::DropNew,
                                                   tvq::nodes::mqttTopicWeight);
    for (std::size_t i = 0; table.drops() == 0; ++i)
        table.put("site/room" + std::to_string(i) + "/value", std::string(payload, 'v'));
    return table.items();
}

void treeOfFullTable(benchmark::State& state) {
    const auto table = fullTable(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        Poco::JSON::Stringifier::condense(tvq::nodes::mqttTopicTree(table), out);
        bytes = out.str().size();
    }
    state.counters["topics"] = static_cast<double>(table.size());
    state.counters["replyBytes"] = static_cast<double>(bytes);
}
BENCHMARK(treeOfFullTable)->Arg(1)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
