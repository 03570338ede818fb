#pragma once
// Loading of the configuration files into the application's layered configuration. This runs
// before logging exists, so every problem is written to the error stream handed in.

#include <Poco/Util/LayeredConfiguration.h>

#include <ostream>
#include <string>
#include <vector>

namespace tvq {

// Priority of ".cfg" layers; lower numbers are consulted first.
constexpr int kCfgPriority = -100;

// Loads one file: ".cfg" (any letter case) as INI text at kCfgPriority, "properties", "ini",
// "json" and "xml" with their readers at priority 0; anything else is refused with a message.
// Never throws.
void loadConfigFile(Poco::Util::LayeredConfiguration& cfg, const std::string& path,
                    std::ostream& err);

// The default locations, in search order.
std::vector<std::string> defaultConfigCandidates(const std::string& dataRoot,
                                                 const std::string& exeDir);

// Loads the first default location that exists (also when loading it fails) and stops there.
// Its keys win over those of a ".cfg" file loaded before. Returns the path loaded, or "".
std::string loadDefaultConfig(Poco::Util::LayeredConfiguration& cfg, const std::string& dataRoot,
                              const std::string& exeDir, std::ostream& err);

}  // namespace tvq
