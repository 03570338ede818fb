/*
 * Has glibc trim its free heap memory, keeping no padding at the top.
 */
#include "core/ReleaseFreedMemory.h"

#include <malloc.h>

namespace tvq {

void releaseFreedMemory() { ::malloc_trim(0); }

} // namespace tvq
