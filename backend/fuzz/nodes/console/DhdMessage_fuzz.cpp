// Messages from a DHD console: any text must be handled as a level push, a reply or a
// value update without crashing, and every level text must stay valid JSON.
#include "nodes/common/ParseJsonObject.h"
#include "nodes/console/DhdProtocol.h"
#include "nodes/console/DhdRpcSubscription.h"

#include <Poco/JSON/Parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Poco::JSON::Object::Ptr message = parseJsonObject(text);
    if (message.isNull()) return 0;

    isSuccessReply(message);
    replyErrorText(message);
    replyErrorCode(message);
    for (const auto& [channel, value] : levelChannels(levelsOfUpdate(message))) {
        const std::string level = formatLevelJson(channel, readChannel(value, ChannelLevel{}));
        try {
            Poco::JSON::Parser parser;
            parser.parse(level);
        } catch (...) {
            std::abort();
        }
    }

    static DhdRpcSubscription rpc("fuzz", "127.0.0.1", 1, "", nullptr);
    static bool subscribed = [] {
        rpc.subscribe("/audio/levels/1", "k", [](const std::string&, const std::string&) {});
        rpc.subscribe("/audio/", "k", [](const std::string&, const std::string&) {});
        return true;
    }();
    (void)subscribed;
    rpc.handleMessage(message);
    return 0;
}
