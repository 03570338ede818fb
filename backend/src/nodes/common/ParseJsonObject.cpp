#include "nodes/common/ParseJsonObject.h"

#include <Poco/JSON/Parser.h>

namespace tvq::nodes {

Poco::JSON::Object::Ptr parseJsonObject(const std::string& text) {
    if (text.empty()) return nullptr;
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var parsed = parser.parse(text);
        if (parsed.type() == typeid(Poco::JSON::Object::Ptr)) return parsed.extract<Poco::JSON::Object::Ptr>();
    } catch (...) {
    }
    return nullptr;
}

} // namespace tvq::nodes
