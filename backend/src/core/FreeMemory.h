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

// Sets the two bounds above; called once at start-up, before other threads run.
void limitRetainedFreeMemory() noexcept;

// Hands every free page of the heap back to the system. Call it once a burst has been freed;
// it walks the free lists, so not on hot paths.
void releaseFreeMemory() noexcept;

} // namespace tvq
