/*
 * Parses a JSON text and flattens the result into path and text pairs in a FileContent.
 * parseJsonDocument turns parser exceptions into an error text; jsonToFields walks the parsed
 * value recursively, joining member names and array positions with slashes. The walk stops as soon
 * as the content is full and marks it truncated.
 */
#include "nodes/file/JsonReader.h"

#include "core/OutsideJson.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

namespace tvq::nodes {

bool parseJsonDocument(const std::string& text, Poco::Dynamic::Var& value, std::string& error) {
    try {
        value = parseOutsideJson(text, {.keepMemberOrder = true, .ownDepth = kJsonParserDepth});
        return true;
    } catch (const Poco::Exception& e) {
        error = e.displayText();
    }
    return false;
}

// With plain names, {"a":[5,{"b":null}]} and an empty starting path give a/0 with the text 5 and
// a/1/b with empty text. Empty objects and arrays add no field.
void jsonToFields(const Poco::Dynamic::Var& value, const std::string& path, FileContent& content, int depth) {
    if (fieldsFull(content)) {
        content.truncated = true;
        return;
    }
    if (value.type() == typeid(Poco::JSON::Object::Ptr)) {
        // Bounds the recursion: a container met at depth 48 is left out with all it holds, while a
        // scalar there still becomes a field.
        if (depth >= kJsonWalkDepth) return;
        const auto object = value.extract<Poco::JSON::Object::Ptr>();
        if (!object) return;
        // Fresh for each object, so names are only told apart from others in the same object.
        std::unordered_map<std::string, int> counters;
        for (const std::string& name : object->getNames()) {
            const std::string key = uniqueName(counters, fieldKey(name));
            jsonToFields(object->get(name), path.empty() ? key : path + "/" + key, content, depth + 1);
            if (fieldsFull(content)) {
                content.truncated = true;
                return;
            }
        }
        return;
    }
    if (value.type() == typeid(Poco::JSON::Array::Ptr)) {
        if (depth >= kJsonWalkDepth) return;
        const auto array = value.extract<Poco::JSON::Array::Ptr>();
        if (!array) return;
        for (std::size_t i = 0; i < array->size(); ++i) {
            const std::string number = std::to_string(i);
            jsonToFields(array->get(static_cast<unsigned int>(i)), path.empty() ? number : path + "/" + number,
                         content, depth + 1);
            if (fieldsFull(content)) {
                content.truncated = true;
                return;
            }
        }
        return;
    }
    std::string text;
    if (value.isEmpty()) {
    } else if (value.type() == typeid(bool)) {
        text = value.extract<bool>() ? "true" : "false";
    } else {
        text = value.convert<std::string>();
    }
    addField(content, path, text);
}

} // namespace tvq::nodes
