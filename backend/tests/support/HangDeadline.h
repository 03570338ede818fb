#pragma once
#include "automation/SanitizerBuild.h"

#include <chrono>

namespace tvq::test {

// How long a test waits for an event before calling it lost. Only a hang should reach it: a loaded
// 2-core machine may take many seconds for what is instant alone, and a sanitizer build on a busy
// machine several times that (two thousand connections ending under the address checker beside
// other suites took over a minute).
inline constexpr std::chrono::seconds kHangDeadline{kSanitizerBuild ? 180 : 60};

} // namespace tvq::test
