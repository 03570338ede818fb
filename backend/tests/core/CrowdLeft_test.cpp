// Memory goes back a few times while a crowd leaves, never per connection, and never for a few.

#include "core/CrowdLeft.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(CrowdLeft, GivesBackOnceHalfOfTheMostAreGone) {
    CrowdLeft left(16);
    int releases = 0;
    for (std::size_t n = 1; n <= 1000; ++n)
        releases += left.held(n);
    EXPECT_EQ(releases, 0) << "a crowd coming";
    for (std::size_t n = 1000; n-- > 0;)
        releases += left.held(n);
    // At 500, 250, 125, 62, 31 and 15 left: a few times for the whole crowd; what the last
    // fifteen hold is little.
    EXPECT_EQ(releases, 6);

    CrowdLeft few(16);
    int fewReleases = 0;
    for (int round = 0; round < 100; ++round)
        for (std::size_t n : {1, 8, 15, 3, 0})
            fewReleases += few.held(n);
    EXPECT_EQ(fewReleases, 0) << "a few coming and going hold little";
}

} // namespace
} // namespace tvq
