#pragma once
#include <cstddef>

namespace tvq {

// Entries of a directory other than "." and ".." (and other dot names); 0 when it cannot be read.
std::size_t directoryEntryCount(const char* path);

} // namespace tvq
