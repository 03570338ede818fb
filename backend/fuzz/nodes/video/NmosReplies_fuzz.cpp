// Replies of an NMOS registry or node: version lists and resource lists must never crash
// the readers, and a set path or id never builds a URL with a control byte in it.
#include "nodes/video/NmosModel.h"

#include <Poco/JSON/Parser.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    using namespace tvq::nodes::nmos;
    parseVersionList(text);
    try {
        Poco::Dynamic::Var root = Poco::JSON::Parser().parse(text);
        if (root.type() == typeid(Poco::JSON::Array::Ptr)) {
            const auto list = root.extract<Poco::JSON::Array::Ptr>();
            const NodeMap nodes = readNodes(list);
            readDevices(list, nodes);
            readSenders(list);
            readReceivers(list);
        } else if (root.type() == typeid(Poco::JSON::Object::Ptr)) {
            readNode(root.extract<Poco::JSON::Object::Ptr>());
        }
    } catch (const Poco::Exception&) {
    }
    std::string kind, id, leaf, url, error;
    if (splitResourcePath(text, kind, id, leaf) && buildStagedUrl("http://h/", "senders", id, url, error)) {
        for (const char c : url)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    }
    senderIdBody(text);
    return 0;
}
