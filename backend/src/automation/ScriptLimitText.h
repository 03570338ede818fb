#pragma once
#include <chrono>
#include <cstddef>
#include <string>

namespace tvq {

// The error texts of a run that hit one of its bounds; the same for both script engines.
std::string timeLimitText(std::chrono::milliseconds limit);
std::string memoryLimitText(std::size_t limitBytes);

} // namespace tvq
