#pragma once

namespace tvq {

// Hands memory the allocator holds free back to the system, in every thread's arena. After a
// large table or reply is freed the pages would otherwise stay with the process, spread over
// the arenas of the threads that used them. Takes a few milliseconds; for after such frees.
void releaseFreedMemory();

} // namespace tvq
