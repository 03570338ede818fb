#pragma once
// The folder of spool files: where a request body's bytes beyond what is held in memory go. It
// lives in the data root and is made again whenever it has gone missing (removed while the
// service runs), so one removal never refuses every large body until a restart.

#include <cstdint>
#include <optional>
#include <string>

namespace tvq {

// A file only this process can reach: unnamed where the file system allows it, else made and
// unlinked at once. -1 (errno set) when none could be made. An empty folder is /tmp.
int openSpoolFile(const std::string& folder);

// Bytes the service may still write on the folder's file system; nothing when unknown.
std::optional<std::uint64_t> spoolFolderFreeBytes(const std::string& folder);

} // namespace tvq
