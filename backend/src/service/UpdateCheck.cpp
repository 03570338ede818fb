/*
 * Checks whether a newer release is announced and fetches its installer. Both go through httpsGet,
 * whose open response readPiece then drains in bounded pieces, into memory for the manifest or
 * into a file for the installer. A check compares the version numbers computed from the manifest
 * and from the running version; an install downloads, hashes the file again from disk and removes
 * it when the digest differs. The manifest URL and CA file are shared settings, copied in and out
 * under a mutex.
 */
#include "service/UpdateCheck.h"

#include "service/AppPaths.h"

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace tvq {

namespace {

constexpr const char* kUserAgent = "Norvelcom-Tolvareen/1.0";
constexpr int kManifestTimeoutMs = 10000;
constexpr int kInstallerTimeoutMs = 120000;
constexpr std::size_t kManifestStep = 8192;
constexpr std::size_t kInstallerStep = 65536;

// Guards settings. The accessors copy the whole struct under it, so a reader gets URL and CA file
// from the same update and no lock is held during network traffic.
std::mutex settingsMutex;
UpdateSettings settings;

// Concurrent first requests wait here for one initialization. If it throws, the flag stays unset
// and the next request tries again.
void initSslOnce() {
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

// One GET over HTTPS: session and response stay alive for reading the body.
struct HttpsGet {
    std::unique_ptr<Poco::Net::HTTPSClientSession> session;
    Poco::Net::HTTPResponse response;
    // Points to a stream owned by session, so it must not be used after the session is gone.
    std::istream* body = nullptr;
};

// Only https, with the peer's chain checked against the trusted CAs and its name against the
// host (also for local addresses).
bool httpsGet(const std::string& url, int timeoutMs, HttpsGet& get, std::string& error) {
    Poco::URI uri;
    try {
        uri = Poco::URI(url);
    } catch (...) {
        error = "invalid URL";
        return false;
    }
    // A text such as "manifest.txt" parses as a relative reference without a host, so successful
    // parsing does not yet mean there is a server to ask.
    if (uri.getHost().empty()) {
        error = "invalid URL";
        return false;
    }
    if (Poco::toLower(uri.getScheme()) != "https") {
        error = "only https URLs are accepted";
        return false;
    }
    const UpdateSettings current = updateSettings();
    try {
        initSslOnce();
        // The last argument loads the default CAs. It is true only while caFile is empty, so a
        // configured file replaces the system's trust instead of adding to it.
        Poco::Net::Context::Ptr context = new Poco::Net::Context(
            Poco::Net::Context::TLS_CLIENT_USE, "", "", current.caFile, Poco::Net::Context::VERIFY_STRICT, 9,
            current.caFile.empty());
        get.session = std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), context);
        // Timespan counts microseconds: 10000 ms become 10,000,000. The limit applies to single
        // socket operations, so a slow but steady transfer may take longer in total.
        get.session->setTimeout(Poco::Timespan(static_cast<long>(timeoutMs) * 1000));
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, uri.getPathEtc(),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        request.set("User-Agent", kUserAgent);
        get.session->sendRequest(request);
        get.body = &get.session->receiveResponse(get.response);
    } catch (const Poco::Exception& e) {
        error = "request failed: " + e.displayText();
        return false;
    } catch (const std::exception& e) {
        error = std::string("request failed: ") + e.what();
        return false;
    }
    // Redirects are not followed: a 302 ends as "HTTP 302", so the URL has to lead straight to the
    // content.
    const int status = static_cast<int>(get.response.getStatus());
    if (status < 200 || status > 299) {
        error = "HTTP " + std::to_string(status);
        return false;
    }
    return true;
}

// Reads one piece; false at the end of the body. Sets failed on a read error.
bool readPiece(std::istream& in, std::string& piece, std::size_t step, bool& failed) {
    piece.resize(step);
    try {
        in.read(piece.data(), static_cast<std::streamsize>(step));
    } catch (...) {
        failed = true;
        return false;
    }
    // The last read is usually short and sets eof and fail, but gcount() still tells how many
    // bytes arrived. They are handed out first; the next call gets none and ends the caller's
    // loop. Without the cut, filler bytes would reach the file or text.
    piece.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) failed = true;
    return !piece.empty();
}

// A body that ended before its announced length counts as failed.
std::string incompleteText(const Poco::Net::HTTPResponse& response, std::uint64_t received, bool readFailed) {
    if (readFailed) return "read error after " + std::to_string(received) + " bytes";
    // Without an announced length, as in a chunked response, there is nothing to compare and only
    // a read error counts. With 5000 announced and 4096 received, the text is "response ended
    // after 4096 of 5000 bytes".
    if (response.hasContentLength() && response.getContentLength64() >= 0 &&
        received < static_cast<std::uint64_t>(response.getContentLength64()))
        return "response ended after " + std::to_string(received) + " of " +
               std::to_string(response.getContentLength64()) + " bytes";
    return {};
}

// The steady clock does not jump when the wall time is set, so together with the process id it
// keeps the names of successive installers apart.
std::string millisSinceBoot() {
    using namespace std::chrono;
    return std::to_string(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void removeOldInstallers(const std::string& folder) {
    try {
        for (Poco::DirectoryIterator it(folder), end; it != end; ++it) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; other files in the folder are left alone.
            if (it.name().rfind(kInstallerPrefix, 0) != 0) continue;
            // Caught per entry, so one file that cannot be removed does not keep the rest from
            // being cleared.
            try {
                if (it->isFile() && !it->isLink()) it->remove();
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

// Cleanup after a failure that is already being reported: an error here must not replace the
// caller's own error text.
void removeQuietly(const std::string& path) {
    try {
        Poco::File(path).remove();
    } catch (...) {
    }
}

}  // namespace

void setUpdateSettings(const UpdateSettings& value) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings = value;
}

UpdateSettings updateSettings() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings;
}

void applyUpdateSettings(const Poco::Util::AbstractConfiguration& cfg) {
    UpdateSettings value;
    value.manifestUrl = cfg.getString("update.manifest_url", "");
    value.caFile = cfg.getString("update.ca_file", "");
    setUpdateSettings(value);
}

// Besides blanks this strips the "\r" that getline leaves on each manifest line with CRLF endings.
// Text of nothing but whitespace becomes empty.
void trimWhitespace(std::string& text) {
    static const char* kBlank = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text = text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

bool isSha256Text(const std::string& text) {
    if (text.size() != 64) return false;
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Packs a version into one comparable integer: era, two digits each for month and day, three for
// the build. "35.1106" gives 351106000 and "35.1106.7" gives 351106007. Text without a dot or with
// unreadable numbers gives 0, which ranks below every regular version.
std::int64_t versionNumber(const std::string& version) {
    try {
        const std::size_t dot = version.find('.');
        if (version.empty() || dot == std::string::npos) return 0;
        const long long era = std::stoll(version.substr(0, dot));
        // An era this large cannot be a version; its key would not fit.
        if (era > 900'000'000'000LL || era < -900'000'000'000LL) return 0;
        std::string middle = version.substr(dot + 1);
        std::string fourth;
        const std::size_t second = middle.find('.');
        if (second != std::string::npos) {
            fourth = middle.substr(second + 1);
            middle.resize(second);
        }
        long long build = 0;
        if (!fourth.empty() && fourth.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long long value = std::stoull(fourth);
            // Capped to its three digits, since 1000 would carry into the day and make the version
            // look a day newer.
            build = value > 999 ? 999 : static_cast<long long>(value);
        }
        // Restores a lost leading zero: "906" becomes "0906", month 9 and day 6, instead of month
        // 90.
        if (middle.size() < 4) middle.insert(0, 4 - middle.size(), '0');
        const long long month = std::stoll(middle.substr(0, 2));
        const long long day = std::stoll(middle.substr(2, 2));
        return ((era * 100 + month) * 100 + day) * 1000 + build;
    } catch (...) {
        return 0;
    }
}

FetchResult fetchText(const std::string& url, int timeoutMs) {
    FetchResult result;
    HttpsGet get;
    if (!httpsGet(url, timeoutMs, get, result.error)) return result;
    std::string piece;
    bool failed = false;
    while (readPiece(*get.body, piece, kManifestStep, failed)) {
        // Checked before appending, so the body never grows past the limit; a body of exactly
        // kManifestLimit bytes still passes.
        if (result.body.size() + piece.size() > kManifestLimit) {
            result.body.clear();
            result.error = "response exceeds " + std::to_string(kManifestLimit / 1024) + " KiB manifest limit";
            return result;
        }
        result.body += piece;
    }
    result.error = incompleteText(get.response, result.body.size(), failed);
    if (!result.error.empty()) {
        // A truncated manifest is dropped, so callers do not get partial text along with the
        // error.
        result.body.clear();
        return result;
    }
    result.ok = true;
    return result;
}

DownloadResult downloadToFile(const std::string& url, const std::string& path, int timeoutMs) {
    DownloadResult result;
    HttpsGet get;
    if (!httpsGet(url, timeoutMs, get, result.error)) return result;
    const std::string limitText = std::to_string(kInstallerLimit / (1024 * 1024));
    // An announced size over the limit is refused before the file is created. The loop below
    // counts again, because the header may be absent.
    if (get.response.hasContentLength() &&
        get.response.getContentLength64() > static_cast<Poco::Int64>(kInstallerLimit)) {
        result.error = "download exceeds " + limitText + " MiB limit (Content-Length: " +
                       std::to_string(get.response.getContentLength64()) + ")";
        return result;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        result.error = "cannot create " + path + " (" + std::to_string(errno) + ")";
        return result;
    }
    std::string piece;
    bool failed = false;
    while (readPiece(*get.body, piece, kInstallerStep, failed)) {
        if (result.bytes + piece.size() > kInstallerLimit) {
            file.close();
            removeQuietly(path);
            result.error = "download exceeds " + limitText + " MiB limit";
            result.bytes = 0;
            return result;
        }
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!file) {
            file.close();
            removeQuietly(path);
            result.error = "cannot write " + path;
            result.bytes = 0;
            return result;
        }
        result.bytes += piece.size();
    }
    // Closing flushes the last buffered bytes, so a full disk may show only now. That is why the
    // stream is tested once more below, after any network error, which takes precedence in the
    // text.
    file.close();
    result.error = incompleteText(get.response, result.bytes, failed);
    if (!result.error.empty() || !file) {
        if (result.error.empty()) result.error = "cannot write " + path;
        removeQuietly(path);
        result.bytes = 0;
        return result;
    }
    result.ok = true;
    return result;
}

std::string sha256File(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return {};
        Poco::Crypto::DigestEngine engine("SHA256");
        std::string piece(kInstallerStep, '\0');
        // The final short read fails but still delivers bytes, hence the gcount() test: 70000
        // bytes are hashed as 65536 and then 4464.
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
            engine.update(piece.data(), static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return {};
        return Poco::DigestEngine::digestToHex(engine.digest());
    } catch (...) {
        return {};
    }
}

bool readManifest(const std::string& body, UpdateInfo& info) {
    std::istringstream lines(body);
    std::string version, url, digest;
    if (!std::getline(lines, version)) {
        info.error = "manifest: missing version";
        return false;
    }
    if (!std::getline(lines, url)) {
        info.error = "manifest: missing url";
        return false;
    }
    if (!std::getline(lines, digest)) {
        info.error = "manifest: missing sha256";
        return false;
    }
    // The fields are trimmed and tested as local copies and reach info only at the end, so a
    // rejected manifest changes nothing there but the error.
    trimWhitespace(version);
    trimWhitespace(url);
    trimWhitespace(digest);
    if (version.empty() || url.empty()) {
        info.error = "manifest: empty fields";
        return false;
    }
    // An installer that cannot be verified is never offered.
    if (!isSha256Text(digest)) {
        info.error = "manifest: invalid sha256";
        return false;
    }
    info.latest = version;
    info.url = url;
    info.sha256 = digest;
    return true;
}

UpdateInfo checkForUpdate() {
    UpdateInfo info;
    info.current = kRunningVersion;
    const UpdateSettings current = updateSettings();
    if (current.manifestUrl.empty()) {
        info.error = "update check not configured";
        return info;
    }
    const FetchResult fetched = fetchText(current.manifestUrl, kManifestTimeoutMs);
    if (!fetched.ok) {
        info.error = fetched.error.empty() ? "fetch failed" : fetched.error;
        return info;
    }
    if (!readManifest(fetched.body, info)) return info;
    // Strictly greater: the same version is not offered, and neither is an unreadable one, whose
    // number is 0.
    info.available = versionNumber(info.latest) > versionNumber(info.current);
    return info;
}

std::string installerFolder() {
    std::string root = dataRoot;
    // "/srv/data" and "/srv/data/" both give "/srv/data/updates"; an empty root gives the relative
    // folder "updates".
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "updates";
}

std::string installUpdate(const std::string& url, const std::string& sha256) {
    // Tested before anything is touched: a malformed digest neither deletes earlier installers nor
    // starts a download.
    if (!isSha256Text(sha256)) return "installer refused: missing or malformed sha256";
    const std::string folder = installerFolder();
    // A failure here is not reported by itself; if the folder is missing, creating the file in
    // downloadToFile fails and names the path.
    try {
        Poco::File(folder).createDirectories();
    } catch (...) {
    }
    removeOldInstallers(folder);
    const std::string path =
        folder + "/" + kInstallerPrefix + std::to_string(::getpid()) + "_" + millisSinceBoot();

    const DownloadResult download = downloadToFile(url, path, kInstallerTimeoutMs);
    if (!download.ok) return "download failed: " + download.error;

    // Hashes what is on disk rather than what was received, so a damaged write is caught too.
    const std::string actual = sha256File(path);
    if (actual.empty()) return "SHA-256 computation failed";
    // The manifest's digest may be in upper case while the computed one is lower case, so both are
    // folded before comparing.
    const std::string expected = Poco::toLower(sha256);
    if (Poco::toLower(actual) != expected) {
        removeQuietly(path);
        return "SHA-256 mismatch: expected " + expected + " got " + actual;
    }
    // A service has no desktop session to start an installer in; the verified file stays.
    return kNoSessionText;
}

}  // namespace tvq
