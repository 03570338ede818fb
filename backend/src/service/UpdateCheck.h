#pragma once
// Finding and fetching a newer release: a three-line manifest (version, installer URL,
// SHA-256) read over HTTPS with full certificate checks, and the download and verification of
// the installer into its own folder under the data root. The service has no interactive
// desktop session, so a verified installer is left in place for an operator to run.

#include <Poco/Util/AbstractConfiguration.h>

#include <cstdint>
#include <string>

namespace tvq {

struct UpdateInfo {
    bool available = false;
    std::string current;
    std::string latest;
    std::string url;
    std::string sha256;
    std::string error;
};

struct FetchResult {
    bool ok = false;
    std::string body;
    std::string error;
};

struct DownloadResult {
    bool ok = false;
    std::uint64_t bytes = 0;
    std::string error;
};

// Where the manifest lives and whom to trust. An empty caFile means the system's CA store.
struct UpdateSettings {
    std::string manifestUrl;
    std::string caFile;
};

constexpr const char* kRunningVersion = "35.1106";
constexpr const char* kInstallerPrefix = "norvelcom_tolvareen_update_";
constexpr std::size_t kManifestLimit = 1048576;
constexpr std::uint64_t kInstallerLimit = 134217728;
constexpr const char* kNoSessionText =
    "no interactive user session found to launch the installer in (log in on the console or via "
    "Remote Desktop, then retry)";

// Process-wide settings; "update.manifest_url" and "update.ca_file", both empty by default.
void setUpdateSettings(const UpdateSettings& settings);
UpdateSettings updateSettings();
void applyUpdateSettings(const Poco::Util::AbstractConfiguration& cfg);

UpdateInfo checkForUpdate();
// Takes version, URL and digest from the three manifest lines into info; false with
// info.error set (and those fields untouched) when the manifest is incomplete or unusable.
bool readManifest(const std::string& body, UpdateInfo& info);
// Downloads into the installer folder, verifies the digest and tries to start the installer;
// empty text on success, otherwise the reason.
std::string installUpdate(const std::string& url, const std::string& sha256);

// The folder the installers go to: "<data root>updates".
std::string installerFolder();

std::int64_t versionNumber(const std::string& version);
// True for exactly 64 hexadecimal characters (any case).
bool isSha256Text(const std::string& text);
FetchResult fetchText(const std::string& url, int timeoutMs);
DownloadResult downloadToFile(const std::string& url, const std::string& path, int timeoutMs);
// 64 lower-case hexadecimal characters, or empty on any failure.
std::string sha256File(const std::string& path);
void trimWhitespace(std::string& text);

}  // namespace tvq
