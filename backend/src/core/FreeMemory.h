#pragma once
#include <cstddef>

namespace tvq {

// The allocator keeps freed memory for reuse: after a burst of allocations (a huge parameter
// tree, a flood of device values) the process would stay about as large as at its peak.

// Largest free memory an arena keeps at its top, and the size from which a block gets its own
// mapping (returned to the system as soon as it is freed). Fixed, so that one large reply
// does not raise them for the rest of the process's life.
constexpr std::size_t kFreeMemoryKeptPerArena = 4u * 1024u * 1024u;
constexpr std::size_t kOwnMappingFrom = 1024u * 1024u;

// Malloc arenas: one per core up to four (at least 2), where the allocator's default is eight per
// core. Every thread that ever allocated (a crowd of browsers has one each) is spread over the
// arenas, and what stays in use after a crowd leaves pins pages in each of them; the free top of
// each arena (up to kFreeMemoryKeptPerArena) is not given back by releaseFreeMemory either. So
// the memory a crowd leaves behind grows with the arenas, and with the cores where they follow
// them: 2,496 browsers beside ~900 KB errors left +36 MB over idle with eight arenas, +20 MB with
// four and +17 MB with two, at the same pace of work.
constexpr unsigned kMostMallocArenas = 4;
unsigned mallocArenasFor(unsigned cores) noexcept;

// Sets the bounds above; called once at start-up, before other threads run.
void limitRetainedFreeMemory() noexcept;

// Hands every free page of the heap back to the system. Call it once a burst has been freed;
// it walks the free lists, so not on hot paths.
void releaseFreeMemory() noexcept;

} // namespace tvq
