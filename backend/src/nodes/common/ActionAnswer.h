#pragma once
#include <Poco/JSON/Object.h>

#include <string>

namespace tvq::nodes {

// The answer of a node action: {"ok": true} or {"ok": false, "error": error}.
Poco::JSON::Object::Ptr actionAnswer(bool ok, const std::string& error);

// {"ok": false, "error": error}.
Poco::JSON::Object::Ptr actionFailure(const std::string& error);

} // namespace tvq::nodes
