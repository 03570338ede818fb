#pragma once
#include <cstddef>
#include <memory>

namespace tvq {

// The memory of one Lua state: a region at a fixed address, handed out from the front and
// given back as a whole, with ordinary heap blocks for whatever does not fit. A state built
// in it can be kept as an image (a copy of the region) and brought back to exactly that
// moment: the region at the same address holds the same bytes, so every pointer inside is
// valid again, and everything allocated since is gone.
//
// Blocks given back in the middle of the region stay used until the whole is reset; the
// region's size bounds that waste. Not thread-safe: one state, one user at a time.
class LuaArena {
public:
    static constexpr std::size_t kAlign = 16;

    explicit LuaArena(std::size_t capacity);
    ~LuaArena();
    LuaArena(const LuaArena&) = delete;
    LuaArena& operator=(const LuaArena&) = delete;

    // A block of `size` (> 0) bytes, aligned to kAlign; nullptr when out of memory.
    void* allocate(std::size_t size);
    // The block resized, its contents kept up to the smaller size; nullptr (the block
    // untouched) when out of memory. Shrinking never fails.
    void* resize(void* block, std::size_t oldSize, std::size_t newSize);
    void release(void* block, std::size_t size);

    // Keeps a copy of the region as it is now. False (and no image) while heap blocks are
    // in use: they would not come back with the region.
    bool keepImage();
    bool hasImage() const { return image_ != nullptr; }
    // Back to the kept image: heap blocks are freed, the region holds the image again.
    void restoreImage();
    // Frees the heap blocks; what they held must not be used again.
    void dropOverflow();

    std::size_t regionInUse() const { return top_; }
    std::size_t imageSize() const { return imageTop_; }
    std::size_t overflowBlocks() const { return overflowCount_; }
    bool inRegion(const void* block) const;

private:
    struct Overflow {
        Overflow* prev;
        Overflow* next;
    };
    static_assert(sizeof(Overflow) <= kAlign, "the heap block header keeps the payload aligned");

    void* allocateOverflow(std::size_t size);
    void link(Overflow* header);
    void unlink(Overflow* header);

    char* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t top_ = 0;
    std::unique_ptr<char[]> image_;
    std::size_t imageTop_ = 0;
    Overflow overflow_{&overflow_, &overflow_}; // ring of heap blocks
    std::size_t overflowCount_ = 0;
};

} // namespace tvq
