// Bytes from a vMix connection, cut into reads at arbitrary places: framing, the line
// handlers and the XML state reader must never crash, and a document handed on is never
// larger than announced.
#include "nodes/video/VmixApiImpl.h"
#include "nodes/video/VmixProtocol.h"

#include <Poco/Logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Poco::Logger& logger = [] () -> Poco::Logger& {
        Poco::Logger& l = Poco::Logger::get("fuzz.vmix");
        l.setLevel(Poco::Message::PRIO_FATAL);
        return l;
    }();
    static tvq::nodes::VmixApiImpl node("f", "fuzz", "127.0.0.1", 1, "", &logger);
    static bool subscribed = [] {
        for (const char* path : {"/vMix/inputs/1/tally", "/vMix/inputs/2/active", "/vMix/active", "/vMix/recording"})
            node.subscribe(path, [](const std::string&, const std::string&) {});
        return true;
    }();
    (void)subscribed;

    tvq::nodes::VmixFramer framer;
    const auto onLine = [](std::string& line) {
        if (line.size() > tvq::nodes::VmixFramer::kMaxLine) std::abort();
        node.handleLine(line);
    };
    const auto onDocument = [](std::string& document) {
        if (document.size() > tvq::nodes::VmixFramer::kMaxDocument) std::abort();
        node.parseXmlState(document);
    };
    // The first byte picks the read size, so documents and lines are split across reads.
    const std::size_t step = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += step) {
        const std::size_t n = std::min(step, size - at);
        framer.feed(reinterpret_cast<const char*>(data) + at, n, onLine, onDocument);
    }
    node.tree();
    return 0;
}
