/*
 * Turns configuration files into layers of one Poco configuration. loadDefaultConfig picks a file
 * and hands it to loadConfigFile, which chooses the reader by extension and adds the result as a
 * layer. For ".cfg" files the order of calls matters, as each one loaded is consulted ahead of
 * those before it. The only record of this order is the layer labels, which the next load
 * searches.
 */
#include "service/ConfigFiles.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/Util/IniFileConfiguration.h>
#include <Poco/Util/JSONConfiguration.h>
#include <Poco/Util/PropertyFileConfiguration.h>
#include <Poco/Util/XMLConfiguration.h>

namespace tvq {

namespace {

using Poco::Util::AbstractConfiguration;

// A later ".cfg" layer must be consulted before an earlier one of the same priority; the
// layered configuration keeps equal priorities in the order they were added, so each later
// ".cfg" file gets a slightly lower number.
int nextCfgPriority(const Poco::Util::LayeredConfiguration& cfg) {
    // The first file finds no label and becomes "tvq.cfg.layer.100" at -100; the second finds that
    // one taken and becomes "tvq.cfg.layer.101" at -101.
    int prio = kCfgPriority;
    // Walk down until a free slot is found; a handful of files at most.
    while (!cfg.find("tvq.cfg.layer." + std::to_string(-prio)).isNull()) --prio;
    return prio;
}

std::string lowerExtension(const std::string& path) {
    return Poco::toLower(Poco::Path(path).getExtension());
}

AbstractConfiguration::Ptr readOther(const std::string& ext, const std::string& path) {
    if (ext == "properties") return new Poco::Util::PropertyFileConfiguration(path);
    if (ext == "ini") return new Poco::Util::IniFileConfiguration(path);
    if (ext == "json") return new Poco::Util::JSONConfiguration(path);
    if (ext == "xml") return new Poco::Util::XMLConfiguration(path);
    throw Poco::NotFoundException("Unknown configuration file type", path);
}

}  // namespace

void loadConfigFile(Poco::Util::LayeredConfiguration& cfg, const std::string& path,
                    std::ostream& err) {
    std::string ext;
    try {
        ext = lowerExtension(path);
    } catch (...) {
        return;
    }
    // A path without an extension is passed over without a message, whereas an unknown one such as
    // "yaml" makes readOther throw and is reported below.
    if (ext.empty()) return;
    if (ext == "cfg") {
        try {
            // Parsed before a priority is picked: a file that cannot be read throws here, adds no
            // layer and uses up no number.
            AbstractConfiguration::Ptr ini = new Poco::Util::IniFileConfiguration(path);
            int prio = nextCfgPriority(cfg);
            // The label must be spelled as nextCfgPriority searches for it, or the next file would
            // be given the same priority.
            cfg.add(ini, "tvq.cfg.layer." + std::to_string(-prio), prio, false);
        } catch (const Poco::Exception& e) {
            err << "IniFileConfiguration(" << path << ") failed: " << e.displayText() << '\n';
        } catch (...) {
            err << "IniFileConfiguration(" << path << ") failed (unknown)." << '\n';
        }
        return;
    }
    try {
        cfg.add(readOther(ext, path), 0, false);
    } catch (const Poco::Exception& e) {
        err << "loadConfiguration(" << path << ") failed: " << e.displayText() << '\n';
    } catch (...) {
        err << "loadConfiguration(" << path << ") failed (unknown)." << '\n';
    }
}

std::vector<std::string> defaultConfigCandidates(const std::string& dataRoot,
                                                 const std::string& exeDir) {
    return {dataRoot + "config/tolvareen.cfg", exeDir + "config/tolvareen.cfg",
            exeDir + "tolvareen.cfg"};
}

std::string loadDefaultConfig(Poco::Util::LayeredConfiguration& cfg, const std::string& dataRoot,
                              const std::string& exeDir, std::ostream& err) {
    try {
        for (const std::string& candidate : defaultConfigCandidates(dataRoot, exeDir)) {
            bool exists = false;
            try {
                exists = Poco::File(candidate).exists();
            } catch (...) {
                // A location that cannot be checked counts as absent, so the search goes on.
                continue;
            }
            if (exists) {
                loadConfigFile(cfg, candidate, err);
                // loadConfigFile reports its own failures and does not throw, so a broken file
                // still ends the search here.
                return candidate;
            }
        }
    } catch (const Poco::Exception& e) {
        err << "loadConfiguration failed: " << e.displayText() << '\n';
    } catch (...) {
        err << "loadConfiguration failed (unknown)." << '\n';
    }
    return {};
}

}  // namespace tvq
