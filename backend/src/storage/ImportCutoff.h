#pragma once
#include <chrono>

namespace tvq {

// The moment past which an import under way stores nothing more: the service's stop sets it so
// that an import that has not ended by then is rolled back and answered, and the stop keeps its
// bound however large the import. Process-wide, as the import lock is.
class ImportCutoff {
public:
    using Clock = std::chrono::steady_clock;
    // From now on an import still storing at `when` is rolled back. Any thread.
    static void at(Clock::time_point when);
    // No moment set (a stop that was called off; tests).
    static void clear();
    static bool passed();
    // Whether a moment is set: the service stops, and an import that has not begun to store
    // stores nothing.
    static bool set();
};

} // namespace tvq
