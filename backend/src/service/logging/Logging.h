#pragma once
// The service's one log: a rotating file under the data root, copied to the console when the
// program runs interactively. Lines are written by a writer thread of their own (see
// AsyncLogChannel), so a log call never waits for the disk.

#include <Poco/Util/AbstractConfiguration.h>

#include <chrono>
#include <string>

namespace tvq {

constexpr const char* kLogPattern = "%Y-%m-%d %H:%M:%S [%p] %s: %t";

// The log file: "log.file" (a relative path is taken under dataRoot), default
// dataRoot + "data/tolvareen.log".
std::string logFilePath(const Poco::Util::AbstractConfiguration& cfg, const std::string& dataRoot);

// Builds the channels and configures the root logger (channel and "log.level"). Problems go to
// the error stream; never throws.
void setupLogging(const Poco::Util::AbstractConfiguration& cfg, const std::string& dataRoot,
                  bool interactive);

// Waits (at most `wait`) until every line logged so far is in the file.
bool flushLogging(std::chrono::milliseconds wait = std::chrono::seconds(5));

// Writes out every queued line and stops the writer thread; later lines are written by their
// callers. Runs at exit as well; call it before the process ends in any other way.
void shutdownLogging();

}  // namespace tvq
