#pragma once
#include <mutex>

namespace tvq {

// The one process-wide lock shared by configuration export and import, so that no export
// overlaps an import. Recursive: the import exports the current configuration for its
// safety copy while it holds the lock.
class ImportMutex {
public:
    static std::recursive_mutex& get();
};

} // namespace tvq
