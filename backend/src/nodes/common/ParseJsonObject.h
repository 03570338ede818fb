#pragma once
#include <Poco/JSON/Object.h>

#include <string>

namespace tvq::nodes {

// The text as a JSON object; null for the empty text, invalid JSON or another top-level
// value. Never throws.
Poco::JSON::Object::Ptr parseJsonObject(const std::string& text);

} // namespace tvq::nodes
