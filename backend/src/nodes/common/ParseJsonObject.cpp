#include "nodes/common/ParseJsonObject.h"

#include "core/OutsideJson.h"

#include <Poco/JSON/Array.h>

namespace tvq::nodes {

Poco::JSON::Object::Ptr parseJsonObject(const std::string& text) {
    if (text.empty()) return nullptr;
    try {
        const Poco::Dynamic::Var parsed = parseOutsideJson(text);
        if (parsed.type() == typeid(Poco::JSON::Object::Ptr)) return parsed.extract<Poco::JSON::Object::Ptr>();
    } catch (...) {
    }
    return nullptr;
}

} // namespace tvq::nodes

namespace tvq::nodes {

std::optional<Poco::Dynamic::Var> parseJsonValue(const std::string& text) {
    try {
        // Wrapped in an array: the parser rejects anything after the closing bracket, so
        // text such as 1],[2 cannot pass as one value.
        const Poco::Dynamic::Var parsed = parseOutsideJson("[" + text + "]");
        if (parsed.type() != typeid(Poco::JSON::Array::Ptr)) return std::nullopt;
        const auto array = parsed.extract<Poco::JSON::Array::Ptr>();
        if (array.isNull() || array->size() != 1) return std::nullopt;
        return array->get(0);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tvq::nodes
