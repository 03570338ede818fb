/*
 * Divides what the limit leaves after reserve and use, testing first so that no subtraction wraps
 * below zero.
 */
#include "core/ProcessBudget.h"

#include <cstdint>

namespace tvq {

std::size_t ProcessBudget::roomFor(std::size_t perTaker) const {
    if (reserve >= limit || inUse >= limit - reserve) return 0;
    const std::size_t free = limit - reserve - inUse;
    return perTaker == 0 ? SIZE_MAX : free / perTaker;
}

} // namespace tvq
