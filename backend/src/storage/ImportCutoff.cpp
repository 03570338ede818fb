/*
 * Keeps one atomic steady-clock tick count for the whole process, with the largest Rep value
 * meaning that no cutoff is set.
 */
#include "storage/ImportCutoff.h"

#include <atomic>
#include <limits>

namespace tvq {

namespace {

using Rep = ImportCutoff::Clock::rep;

std::atomic<Rep>& cutoff()
{
    static std::atomic<Rep> at{std::numeric_limits<Rep>::max()};
    return at;
}

} // namespace

void ImportCutoff::at(Clock::time_point when)
{
    cutoff().store(when.time_since_epoch().count());
}

void ImportCutoff::clear()
{
    cutoff().store(std::numeric_limits<Rep>::max());
}

bool ImportCutoff::passed()
{
    const Rep at = cutoff().load();
    // Both tests use one loaded copy, so a concurrent clear() cannot fall between them.
    return at != std::numeric_limits<Rep>::max() && Clock::now().time_since_epoch().count() >= at;
}

bool ImportCutoff::set()
{
    return cutoff().load() != std::numeric_limits<Rep>::max();
}

} // namespace tvq
