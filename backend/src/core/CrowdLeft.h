#pragma once
// When a crowd has left, the memory it freed is handed back to the system (releaseFreeMemory):
// the allocator keeps it otherwise, and the process stays as large as at the crowd's peak. Told
// how many are held after each change, it answers true once half of the most held at once since
// the last time are gone (all of them included), and only after at least `many` were held: a few
// times for a crowd leaving, never per connection. Not thread-safe: its owner's lock or thread.

#include <algorithm>
#include <cstddef>

namespace tvq {

class CrowdLeft {
public:
    explicit CrowdLeft(std::size_t many) : many_(many) {}

    // `now` are held: true when memory is to be given back now.
    bool held(std::size_t now)
    {
        most_ = std::max(most_, now);
        if (most_ < many_ || now * 2 > most_)
            return false;
        most_ = now;
        return true;
    }

private:
    const std::size_t many_;
    std::size_t most_ = 0; // the most held at once since memory was last given back
};

} // namespace tvq
