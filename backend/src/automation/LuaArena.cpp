/*
 * Hands out blocks by advancing top_ through one aligned region and turns to malloc when the rest
 * is too small. Blocks of both kinds are told apart by address alone, and heap blocks hang in a
 * ring so they can be freed together. Callers must pass a block's current size, because the last
 * block in the region is recognised by its rounded end meeting top_.
 */
#include "automation/LuaArena.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tvq {

namespace {

// Rounds up to a multiple of kAlign, which must be a power of two: 17 becomes 32, 16 stays 16.
std::size_t rounded(std::size_t size) { return (size + LuaArena::kAlign - 1) & ~(LuaArena::kAlign - 1); }

} // namespace

LuaArena::LuaArena(std::size_t capacity) : capacity_(rounded(capacity)) {
    base_ = static_cast<char*>(std::aligned_alloc(kAlign, capacity_));
    // With no capacity, blocks of any size above 0 come from the heap.
    if (!base_) capacity_ = 0;
}

LuaArena::~LuaArena() {
    dropOverflow();
    std::free(base_);
}

bool LuaArena::inRegion(const void* block) const {
    const char* p = static_cast<const char*>(block);
    return base_ && p >= base_ && p < base_ + capacity_;
}

// overflow_ is the ring's fixed head, so neither linking nor unlinking needs a null check.
void LuaArena::link(Overflow* header) {
    header->prev = &overflow_;
    header->next = overflow_.next;
    overflow_.next->prev = header;
    overflow_.next = header;
    ++overflowCount_;
}

void LuaArena::unlink(Overflow* header) {
    header->prev->next = header->next;
    header->next->prev = header->prev;
    --overflowCount_;
}

void* LuaArena::allocateOverflow(std::size_t size) {
    auto* header = static_cast<Overflow*>(std::malloc(kAlign + size));
    if (!header) return nullptr;
    link(header);
    // The header takes a full kAlign bytes, so the payload stays aligned, and subtracting kAlign
    // leads back to the header.
    return reinterpret_cast<char*>(header) + kAlign;
}

void* LuaArena::allocate(std::size_t size) {
    const std::size_t need = rounded(size);
    if (need <= capacity_ - top_) {
        void* block = base_ + top_;
        top_ += need;
        return block;
    }
    return allocateOverflow(size);
}

void* LuaArena::resize(void* block, std::size_t oldSize, std::size_t newSize) {
    if (!block) return allocate(newSize);
    if (inRegion(block)) {
        const std::size_t start = static_cast<std::size_t>(static_cast<char*>(block) - base_);
        // A block at 32 with old size 20 ends at 64. If top_ is 64, growing it to 40 bytes just
        // moves top_ to 80.
        if (start + rounded(oldSize) == top_) {
            // The last block grows or shrinks where it is.
            if (rounded(newSize) <= capacity_ - start) {
                top_ = start + rounded(newSize);
                return block;
            }
        } else if (newSize <= oldSize) {
            return block;
        }
        // Reached by a middle block that grows or a last block that outgrows the region. The old
        // block is released only after the copy, so a failure leaves it intact.
        void* moved = allocate(newSize);
        if (!moved) return nullptr;
        std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
        release(block, oldSize);
        return moved;
    }
    auto* header = reinterpret_cast<Overflow*>(static_cast<char*>(block) - kAlign);
    // Unlinked first, because realloc may free the header while its neighbours still point to it.
    // On failure the old block survives and is linked again.
    unlink(header);
    auto* grown = static_cast<Overflow*>(std::realloc(header, kAlign + newSize));
    if (!grown) {
        link(header);
        return nullptr;
    }
    link(grown);
    return reinterpret_cast<char*>(grown) + kAlign;
}

void LuaArena::release(void* block, std::size_t size) {
    if (!block) return;
    if (inRegion(block)) {
        const std::size_t start = static_cast<std::size_t>(static_cast<char*>(block) - base_);
        // Only the last block lowers top_.
        if (start + rounded(size) == top_) top_ = start;
        return;
    }
    auto* header = reinterpret_cast<Overflow*>(static_cast<char*>(block) - kAlign);
    unlink(header);
    std::free(header);
}

bool LuaArena::keepImage() {
    if (overflowCount_ != 0 || !base_) return false;
    // Replaces an earlier image even when this allocation fails.
    image_.reset(new (std::nothrow) char[top_ ? top_ : 1]);
    if (!image_) return false;
    std::memcpy(image_.get(), base_, top_);
    imageTop_ = top_;
    return true;
}

void LuaArena::restoreImage() {
    dropOverflow();
    if (!image_) {
        top_ = 0;
        return;
    }
    // Only the used part is copied; bytes beyond top_ count as unallocated.
    std::memcpy(base_, image_.get(), imageTop_);
    top_ = imageTop_;
}

void LuaArena::dropOverflow() {
    while (overflow_.next != &overflow_) {
        Overflow* header = overflow_.next;
        unlink(header);
        std::free(header);
    }
}

} // namespace tvq
