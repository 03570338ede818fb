#pragma once
#include <Poco/JSON/Object.h>

#include <optional>
#include <string>

namespace tvq::nodes {

// The text as a JSON object; null for the empty text, invalid JSON or another top-level
// value. Never throws.
Poco::JSON::Object::Ptr parseJsonObject(const std::string& text);

// Any JSON text, scalars included (the POCO parser takes only objects and arrays at the
// top level); nothing when it is not exactly one JSON value. Never throws.
std::optional<Poco::Dynamic::Var> parseJsonValue(const std::string& text);

} // namespace tvq::nodes
