#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tvq {

// A monitor message to the browser: {"type": type, key: value...}, compact, all values texts.
std::string monitorMessage(const std::string& type, const std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace tvq
