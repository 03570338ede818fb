/*
 * Words the errors for script runs that hit a time or memory bound, and shortens long error texts;
 * nothing is kept between calls.
 */
#include "automation/ScriptLimitText.h"

#include "core/Utf8Cut.h"

namespace tvq {

std::string timeLimitText(std::chrono::milliseconds limit) {
    return "script time limit exceeded (" + std::to_string(limit.count()) + " ms)";
}

std::string memoryLimitText(std::size_t limitBytes) {
    constexpr std::size_t mib = 1024 * 1024;
    // Only exact multiples are shown in MiB, so no rounding occurs: 16777216 gives "16 MiB",
    // 1000000 gives "1000000 bytes".
    const std::string amount = limitBytes % mib == 0 ? std::to_string(limitBytes / mib) + " MiB"
                                                     : std::to_string(limitBytes) + " bytes";
    return "script memory limit of " + amount + " reached";
}

std::string errorText(std::string_view text) {
    if (text.size() <= kErrorTextBytes) return std::string(text);
    std::string cut(text.substr(0, utf8CutLength(text, kErrorTextBytes)));
    cut += "...";
    return cut;
}

} // namespace tvq
