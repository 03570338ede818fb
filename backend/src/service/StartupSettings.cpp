/*
 * Turns configuration keys into start-up values, so that a bad entry costs a warning and a default
 * rather than the start. The HTTP values and connection limits are returned to the caller, while
 * the auth values go straight into process-wide setters. The database path is settled last, before
 * the database is opened, and settling it may create a folder and copy a file.
 */
#include "service/StartupSettings.h"

#include "service/live/BrowserBound.h"
#include "service/sessions/Roles.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

namespace tvq {

HttpSettings readHttpSettings(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger) {
    HttpSettings s;
    try {
        s.host = cfg.getString("http.host", s.host);
        // The mask wraps a port that is too large instead of refusing it: 70000 becomes 4464.
        s.port = static_cast<Poco::UInt16>(cfg.getUInt("http.port", s.port) & 0xFFFFu);
        s.threads = cfg.getInt("http.threads", s.threads);
        s.maxQueued = cfg.getInt("http.maxQueued", s.maxQueued);
    } catch (const Poco::Exception& e) {
        logger.warning("Read http.* failed: " + e.displayText());
    }
    return s;
}

void applyAuthSettings(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger) {
    try {
        setStandaloneAdmin(cfg.getBool("auth.standalone_admin", true));
    } catch (const Poco::Exception& e) {
        logger.warning("Read auth.standalone_admin failed: " + e.displayText());
    }
    // A separate try, so that an unreadable admin flag does not keep the proxy list from being
    // applied.
    try {
        setTrustedProxies(parseProxyList(cfg.getString("auth.trusted_proxies", "")));
    } catch (const Poco::Exception& e) {
        logger.warning("Read auth.trusted_proxies failed: " + e.displayText());
    }
}

namespace {

std::size_t readLiveConnections(const Poco::Util::AbstractConfiguration& cfg, const std::string& key,
                                std::size_t fallback, Poco::Logger& logger) {
    try {
        const Poco::UInt64 value = cfg.getUInt64(key, fallback);
        // A number out of range is not clamped to the nearest limit: 0 and kMaxBrowsers + 1 both
        // give the fallback.
        if (value >= 1 && value <= BrowserBound::kMaxBrowsers) return std::size_t(value);
        logger.warning(key + " must be 1 to " + std::to_string(BrowserBound::kMaxBrowsers) + ", not " +
                       std::to_string(value) + ": " + std::to_string(fallback) + " kept");
    } catch (const Poco::Exception& e) {
        logger.warning("Read " + key + " failed: " + e.displayText());
    }
    return fallback;
}

}  // namespace

std::size_t readLiveConnectionsPerUser(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger) {
    return readLiveConnections(cfg, "ws.max_per_user", BrowserBound::kDefaultPerUser, logger);
}

std::size_t readLiveConnectionsPerClient(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger) {
    return readLiveConnections(cfg, "ws.max_per_client", BrowserBound::kDefaultPerClient, logger);
}

std::string resolveDatabasePath(const Poco::Util::AbstractConfiguration& cfg,
                                const std::string& dataRoot, const std::string& exeDir,
                                Poco::Logger& logger) {
    std::string folder = "data";
    std::string file = "tolvareen.db";
    try {
        folder = cfg.getString("database.dir", folder);
        file = cfg.getString("database.path", file);
    } catch (...) {
    }
    try {
        if (Poco::Path(file).isAbsolute()) return file;
        try {
            // The parts are joined without a separator, so dataRoot and exeDir must end with one:
            // "/srv/x/" gives "/srv/x/data/tolvareen.db".
            Poco::File(dataRoot + folder).createDirectories();
        } catch (const Poco::Exception& e) {
            // Not fatal here: the path is still returned, and opening the database decides whether
            // the service can start.
            logger.warning("create data dir failed: " + e.displayText());
        }
        const std::string dbPath = dataRoot + folder + "/" + file;
        for (const std::string& candidate : {exeDir + folder + "/" + file, exeDir + file}) {
            // When both roots are the same folder, the first candidate is the target itself.
            if (candidate == dbPath) continue;
            try {
                // An existing target is never overwritten, and the first candidate copied ends the
                // search. The old file stays where it was.
                if (Poco::File(candidate).exists() && !Poco::File(dbPath).exists()) {
                    Poco::File(candidate).copyTo(dbPath);
                    logger.information("DB migrated: " + candidate + " -> " + dbPath);
                    break;
                }
            } catch (const Poco::Exception& e) {
                logger.warning("DB migration skipped (" + candidate + "): " + e.displayText());
            } catch (...) {
            }
        }
        return dbPath;
    } catch (...) {
        return exeDir + file;
    }
}

}  // namespace tvq
