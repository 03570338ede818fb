#pragma once
// Tolerant readers for members of JSON objects that arrive from browsers.

#include <Poco/JSON/Object.h>

#include <string>

namespace tvq {

// The member's value as text (numbers and booleans in their text form); the default when the
// object is null, the member is missing or null, or its value cannot be converted. Never throws.
std::string jsonStringOr(const Poco::JSON::Object::Ptr& obj, const std::string& key,
                         const std::string& def);

// The member's value as an integer (a number, or a text holding one); the default in the same
// cases as jsonStringOr. Never throws.
long long jsonIntOr(const Poco::JSON::Object::Ptr& obj, const std::string& key, long long def);

}  // namespace tvq
