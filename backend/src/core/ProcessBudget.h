#pragma once
#include <cstddef>

namespace tvq {

// One process-wide resource (open descriptors, threads) seen at one moment: how many are
// taken, the limit, and how many must stay free for what keeps the service reachable.
// Everything that takes such a resource in bulk asks it before it starts more.
struct ProcessBudget {
    std::size_t inUse = 0;
    std::size_t limit = 0; // SIZE_MAX: no limit (what is taken still counts)
    std::size_t reserve = 0;

    // How many more takers of `perTaker` each fit while the reserve stays free (0 when none
    // does; SIZE_MAX for a taker of nothing). Never wraps around.
    std::size_t roomFor(std::size_t perTaker) const;
};

} // namespace tvq
