/*
 * Counts a directory's entries in one readdir pass without descending, so a subdirectory counts as
 * one entry.
 */
#include "core/DirectoryEntries.h"

#include <dirent.h>

namespace tvq {

std::size_t directoryEntryCount(const char* path) {
    DIR* dir = opendir(path);
    if (!dir) return 0;
    std::size_t count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count;
}

} // namespace tvq
