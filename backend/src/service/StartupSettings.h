#pragma once
// Reading of the start-up keys. A value that cannot be read as its type keeps the defaults of
// that key and of the keys read after it in the same step, with one warning in the log.

#include <Poco/Logger.h>
#include <Poco/Util/AbstractConfiguration.h>

#include <cstddef>
#include <string>

namespace tvq {

struct HttpSettings {
    std::string host = "0.0.0.0";
    Poco::UInt16 port = 9164;
    int threads = 16;
    // Read and kept for files that set it; requests waiting for a worker are not counted against
    // it: each is bounded by its own wait (HttpFrontLimits::readyWait), so a crowd of healthy
    // callers is served, not refused for being many.
    int maxQueued = 100;
};

// "http.host", "http.port" (low 16 bits), "http.threads", "http.maxQueued".
HttpSettings readHttpSettings(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger);

// "auth.standalone_admin" and the trusted proxies of the role headers ("auth.trusted_proxies",
// a comma-separated address list, empty by default); both take effect at once.
void applyAuthSettings(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger);

// "ws.max_per_user": live connections one user (a proxy's user, a browser that logged in, a
// session, this machine, an address) may hold at once; the default when missing, and when not a
// number of at least 1.
std::size_t readLiveConnectionsPerUser(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger);

// "ws.max_per_client": live connections one client (its network, or the client a trusted proxy
// forwards) may hold at once beyond the first few of each of its logins (BrowserBound::kOwnPerLogin);
// the default when missing or out of range.
std::size_t readLiveConnectionsPerClient(const Poco::Util::AbstractConfiguration& cfg, Poco::Logger& logger);

// "database.dir" (relative to the data root) and "database.path" (an absolute path is used
// unchanged). Creates the folder and copies a database from an older location beside the
// executable once, when there is none at the new place yet.
std::string resolveDatabasePath(const Poco::Util::AbstractConfiguration& cfg,
                                const std::string& dataRoot, const std::string& exeDir,
                                Poco::Logger& logger);

}  // namespace tvq
