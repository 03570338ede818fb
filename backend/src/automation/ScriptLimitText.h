#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tvq {

// The error texts of a run that hit one of its bounds; the same for both script engines.
std::string timeLimitText(std::chrono::milliseconds limit);
std::string memoryLimitText(std::size_t limitBytes);

// Longest error text a run hands back. A script can throw a text of any length, and the
// error goes on to the log, the live log feed and a hand-run's reply: it is cut once, where
// the engine gives it, so no copy of the whole text is ever made or kept.
constexpr std::size_t kErrorTextBytes = 2000;

// `text` cut to kErrorTextBytes on a character boundary, with "..." where it was cut.
std::string errorText(std::string_view text);

} // namespace tvq
