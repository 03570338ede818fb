/*
 * Checks an allocator that hands out aligned blocks one after another from a fixed region and
 * turns to the heap when a request does not fit. Only the last block can give its space back or
 * grow in place; an inner one has to move to grow. The region's contents can be kept as an image,
 * as long as no block is on the heap, and restoring it brings back the bytes and the fill level
 * and drops the heap blocks.
 */
#include "automation/LuaArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace tvq {
namespace {

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % LuaArena::kAlign == 0; }

TEST(LuaArena, HandsOutAlignedBlocksAndTakesTheLastOneBack) {
    LuaArena arena(1024);
    void* a = arena.allocate(10);
    void* b = arena.allocate(1);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(aligned(a) && aligned(b));
    // Requests of 10 and 1 bytes take 16 each once rounded up for alignment.
    EXPECT_EQ(arena.regionInUse(), 32u);
    arena.release(a, 10); // not the last: stays used until the reset
    EXPECT_EQ(arena.regionInUse(), 32u);
    arena.release(b, 1);
    EXPECT_EQ(arena.regionInUse(), 16u);
}

TEST(LuaArena, ResizeKeepsTheContents) {
    LuaArena arena(256);
    const struct {
        const char* what;
        bool last;       // the block is the last one handed out
        std::size_t to;  // new size
        bool overflows;  // the result lives on the heap
    } cases[] = {
        {"last grows in place", true, 100, false},
        {"last shrinks in place", true, 4, false},
        {"inner shrinks in place", false, 4, false},
        {"inner grows by moving", false, 64, false},
        {"last grows past the region", true, 1000, true},
        {"inner grows past the region", false, 1000, true},
    };
    for (const auto& c : cases) {
        arena.restoreImage(); // no image: empty region
        auto* block = static_cast<char*>(arena.allocate(16));
        std::memcpy(block, "0123456789abcdef", 16);
        // A second block behind the first makes it an inner one.
        if (!c.last) arena.allocate(16);
        auto* resized = static_cast<char*>(arena.resize(block, 16, c.to));
        ASSERT_NE(resized, nullptr) << c.what;
        // Only bytes that both sizes have can be compared: 4 after shrinking to 4, all 16 after
        // growing.
        EXPECT_EQ(std::memcmp(resized, "0123456789abcdef", c.to < 16 ? c.to : 16), 0) << c.what;
        EXPECT_EQ(!arena.inRegion(resized), c.overflows) << c.what;
        EXPECT_TRUE(aligned(resized)) << c.what;
        if (c.to <= 16) EXPECT_EQ(resized, block) << c.what;
    }
    // A heap block grows and shrinks on the heap and goes back there.
    void* big = arena.allocate(4096);
    ASSERT_FALSE(arena.inRegion(big));
    big = arena.resize(big, 4096, 8192);
    ASSERT_NE(big, nullptr);
    arena.release(big, 8192);
}

TEST(LuaArena, ImageComesBackAndHeapBlocksGo) {
    LuaArena arena(512);
    auto* kept = static_cast<char*>(arena.allocate(32));
    std::memcpy(kept, "kept", 5);
    ASSERT_TRUE(arena.keepImage());
    EXPECT_EQ(arena.imageSize(), 32u);

    std::memcpy(kept, "gone", 5);
    arena.allocate(100);
    arena.allocate(10000);
    arena.allocate(20000);
    // The 100 bytes still fit in the region of 512; the two larger requests do not.
    EXPECT_EQ(arena.overflowBlocks(), 2u);
    EXPECT_FALSE(arena.keepImage()) << "heap blocks would not come back with the region";

    arena.restoreImage();
    EXPECT_STREQ(kept, "kept");
    EXPECT_EQ(arena.regionInUse(), 32u);
    EXPECT_EQ(arena.overflowBlocks(), 0u);
    // The next block starts right behind the 32 bytes of the image, so the space used since then
    // is free again.
    EXPECT_EQ(arena.allocate(16), kept + 32);
}

} // namespace
} // namespace tvq
