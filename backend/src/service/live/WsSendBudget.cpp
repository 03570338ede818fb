/*
 * Computes the allowance admits() falls back on.
 */
#include "service/live/WsSendBudget.h"

#include <algorithm>

namespace tvq {

std::size_t WsSendBudget::share() const
{
    // With zero subscribers, dividing by 1 yields the whole limit.
    return limit_ / std::max<std::size_t>(1, subscribers_.load(std::memory_order_relaxed));
}

} // namespace tvq
