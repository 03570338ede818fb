// The allocator keeps at most one arena per core, and never fewer than two.
#include "core/FreeMemory.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(FreeMemory, OneArenaPerCoreAndAtLeastTwo) {
    const struct {
        unsigned cores, arenas;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {8, 8}, {64, 64}};
    for (const auto& c : cases) EXPECT_EQ(mallocArenasFor(c.cores), c.arenas) << c.cores << " cores";
}

}  // namespace
}  // namespace tvq
