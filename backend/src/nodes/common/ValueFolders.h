#pragma once
#include <Poco/JSON/Array.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes {

// Appends {"name", "type": "folder", "children"} with one {"name": i, "type": "integer",
// "value", "path": path + "/" + i} per value, i counted from 0.
void addIntegerFolder(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                      const std::vector<uint16_t>& values);

// The same with {"type": "boolean", "value": bit != 0} leaves.
void addBooleanFolder(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                      const std::vector<uint8_t>& bits);

} // namespace tvq::nodes
