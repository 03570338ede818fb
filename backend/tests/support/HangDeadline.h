#pragma once
#include <chrono>

namespace tvq::test {

// How long a test waits for an event before calling it lost. Only a hang should reach it: a loaded
// 2-core machine (or a sanitizer build) may take many seconds for what is instant alone.
inline constexpr std::chrono::seconds kHangDeadline{60};

} // namespace tvq::test
