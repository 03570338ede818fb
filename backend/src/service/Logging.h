#pragma once
// The service's one log: a rotating file under the data root, copied to the console when the
// program runs interactively.

#include <Poco/Util/AbstractConfiguration.h>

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

}  // namespace tvq
