// The allocator keeps at most one arena per core and four in all, and never fewer than two.
#include "core/FreeMemory.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(FreeMemory, OneArenaPerCoreUpToFourAndAtLeastTwo) {
    const struct {
        unsigned cores, arenas;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {8, 4}, {64, 4}};
    for (const auto& c : cases) EXPECT_EQ(mallocArenasFor(c.cores), c.arenas) << c.cores << " cores";
}

}  // namespace
}  // namespace tvq
