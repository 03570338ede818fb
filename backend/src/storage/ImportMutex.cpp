/*
 * Creates the shared lock on first use, which C++ makes thread-safe.
 */
#include "storage/ImportMutex.h"

namespace tvq {

std::recursive_mutex& ImportMutex::get()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace tvq
