// Messages from an OBS server: the handshake reader, events and read answers applied to
// the node's state, and the name rules on the raw bytes must never crash.
#include "nodes/common/ParseJsonObject.h"
#include "nodes/video/ObsProtocol.h"
#include "nodes/video/ObsStudioImpl.h"

#include <Poco/Logger.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The raw text goes through the name helpers first, so input that is not JSON still tests them. A
// JSON object then goes through the handshake and op readers, and its "d" object feeds one node as
// both an event and a response.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Poco::Logger& logger = []() -> Poco::Logger& {
        Poco::Logger& l = Poco::Logger::get("fuzz.obs");
        l.setLevel(Poco::Message::PRIO_FATAL);
        return l;
    }();
    // The node outlives each input, so state from earlier inputs is still there and a finding may
    // need them to reproduce.
    static tvq::nodes::ObsStudioImpl node("f", "fuzz", "127.0.0.1", 1, "pw", &logger);
    static bool subscribed = [] {
        for (const char* path : {"/OBS/currentScene", "/OBS/inputs/Mic-Aux/muted", "/OBS/recordingPaused"})
            node.subscribe(path, [](const std::string&, const std::string&) {});
        return true;
    }();
    (void)subscribed;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string dashed = tvq::nodes::dashedSegment(text);
    std::string name;
    tvq::nodes::resolveSegment({text, dashed, "a b"}, dashed, name);
    tvq::nodes::alternateSegment({text, "x"}, text);

    const auto message = tvq::nodes::parseJsonObject(text);
    if (!message) return 0;
    try {
        tvq::nodes::obsIdentify(message, "pw", tvq::nodes::kObsEventSubscriptions);
    } catch (...) {
    }
    tvq::nodes::readObsOp(message);
    Poco::JSON::Object::Ptr d;
    try {
        d = message->getObject("d");
    } catch (...) {
    }
    if (!d) return 0;
    std::string eventType;
    Poco::JSON::Object::Ptr eventData;
    try {
        eventType = d->optValue<std::string>("eventType", "");
        eventData = d->getObject("eventData");
    } catch (...) {
    }
    // A message without event fields still gets here, with an empty type and null data.
    try {
        node.handleEvent(eventType, eventData);
    } catch (...) {
    }
    Poco::JSON::Object::Ptr responseData;
    try {
        responseData = d->getObject("responseData");
    } catch (...) {
    }
    // Every kind from 0 to 5 gets the same data, null when absent, so a shape meant for one also
    // meets the others.
    for (int kind = 0; kind <= 5; ++kind) {
        std::vector<std::string> names;
        node.applyResponse(kind, "Mic Aux", responseData, names);
    }
    node.tree();
    return 0;
}
