/*
 * Turns configured text into paths below one files folder and reads files there up to a size
 * limit. A name passes trim, checkFileName and resolveFilePath, which compares it with the folder
 * after links are resolved. readFileSafely then repeats the folder test on the descriptor it has
 * opened, because links can change between resolving and opening. The two configured texts are
 * shared by all threads under settingsMutex, and every lookup reads them afresh, so a changed
 * setting applies from the next call. Problems come back as message texts; only toPath throws by
 * design, and the resolve functions catch that.
 */
#include "nodes/file/FilesFolder.h"

#include "nodes/file/FileContent.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tvq::nodes {
namespace {

// Guards both texts below, so callers of configuredFolder and configuredDataRoot must hold it. As
// function-local statics, the mutex and texts are built on first use, whatever the order in which
// other static objects start.
std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
std::string& configuredFolder() {
    static std::string text;
    return text;
}
std::string& configuredDataRoot() {
    static std::string text;
    return text;
}

// An empty PROGRAMDATA counts as unset. If the executable's link cannot be read either, the
// working directory is the last resort.
std::string defaultDataRoot() {
    const char* programData = std::getenv("PROGRAMDATA");
    if (programData && *programData) return std::string(programData) + "/Kestrabond/Norvelcom/Tolvareen/";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string() + "/";
    return "./";
}

// Plain comparisons do not depend on the locale and accept the negative char values that UTF-8
// bytes can have, which std::isspace does not allow.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Backslashes are folder separators in file names, as users of the other platform write them.
std::string withSlashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// Closes a descriptor on every way out.
struct FdGuard {
    // A negative value means there is nothing to close. Do not copy a guard that holds a
    // descriptor, since both copies would close it.
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

const char* kPlainNameText =
    "use a plain file name like nowplaying.txt (a drive without a folder, or a folder without a drive, is not allowed)";

} // namespace

// Setting an empty text brings back the default root.
void setFilesDataRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    configuredDataRoot() = root;
}

std::string filesDataRoot() {
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        // The text is copied while the lock is still held, so a concurrent setter cannot change it
        // halfway through.
        if (!configuredDataRoot().empty()) return configuredDataRoot();
    }
    return defaultDataRoot();
}

void setFilesDirectory(const std::string& folderText) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    configuredFolder() = folderText;
}

// Throws through toPath when the configured text is not valid UTF-8. With the root "/srv/", the
// text "shows\today" becomes "/srv/shows/today".
fs::path filesDirectory() {
    std::string text;
    {
        // The lock must end with this block: filesDataRoot takes the same non-recursive mutex, and
        // calling it with the lock held would deadlock.
        std::lock_guard<std::mutex> lock(settingsMutex());
        text = configuredFolder();
    }
    const fs::path root = fs::path(filesDataRoot());
    if (text.empty()) return root / "files";
    const fs::path folder = toPath(withSlashes(text));
    if (folder.is_absolute()) return folder;
    return root / folder;
}

// The folder need not exist yet, because weakly_canonical resolves the existing leading part and
// handles the rest as text. The output is written only on success.
bool resolveFilesDirectory(fs::path& folder, std::string& error) {
    try {
        const fs::path configured = filesDirectory();
        std::error_code ec;
        fs::path resolved = fs::weakly_canonical(configured, ec);
        if (ec) {
            error = "cannot resolve the files directory (" + toUtf8(configured) + "): " + ec.message();
            return false;
        }
        folder = std::move(resolved);
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot resolve the files directory: ") + e.what();
    } catch (...) {
        error = "cannot resolve the files directory";
    }
    return false;
}

// Unlike resolveFilesDirectory, this needs an existing folder, as it opens it and asks the kernel
// for its path. readFileSafely obtains its file path the same way, so the two can be compared
// element by element.
bool filesDirectoryFinalPath(fs::path& folder, std::string& error) {
    fs::path resolved;
    if (!resolveFilesDirectory(resolved, error)) return false;
    FdGuard dir;
    // O_PATH gives a descriptor that only identifies the folder, so no read permission on the
    // folder itself is needed.
    dir.fd = ::open(resolved.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) {
        error = "cannot open the files directory (" + toUtf8(resolved) + "): " + systemErrorText(errno);
        return false;
    }
    if (!finalPathOfFd(dir.fd, folder)) {
        error = "cannot resolve the files directory (" + toUtf8(resolved) + ")";
        return false;
    }
    return true;
}

// Only the part before the first dot counts, without trailing spaces and in any ASCII case: "nul
// .txt" is cut to "nul ", then "nul", then "NUL", and is reserved. "COM1" is reserved too, while
// "COM0" and "COM10" are not.
bool isReservedDeviceName(const std::string& component) {
    std::string s = component.substr(0, component.find('.'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (s.size() == 3) return s == "CON" || s == "PRN" || s == "AUX" || s == "NUL";
    if (s.size() == 4)
        return (s.compare(0, 3, "COM") == 0 || s.compare(0, 3, "LPT") == 0) && s[3] >= '1' && s[3] <= '9';
    return false;
}

// Returns an empty text for an acceptable name, otherwise the reason for refusal. It looks only at
// the text and never at the disk, and expects a name that is already trimmed.
std::string checkFileName(const std::string& name) {
    if (name.empty()) return "no file name configured";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // The unsigned copy matters here: where char is signed, UTF-8 bytes from 0x80 up would be
        // negative and be refused as control characters.
        if (c < 0x20 || c == 0x7F) return "control characters are not allowed in the file name";
        if (ch == '"' || ch == '*' || ch == '<' || ch == '>' || ch == '?' || ch == '|')
            return std::string("the character '") + ch + "' is not allowed in the file name";
    }
    if (isSeparator(name.back())) return "the name must end with a file name, not a folder separator";

    // A drive letter has no meaning here: every drive form is refused like a drive without a folder.
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') return kPlainNameText;
    // Leading separators are allowed, since an absolute name may still lie in the files folder;
    // resolveFilePath decides that. A drive hidden behind them, as in "/C:/a.txt", fails the colon
    // test.
    std::size_t restStart = 0;
    while (restStart < name.size() && isSeparator(name[restStart])) ++restStart;
    const std::string rest = name.substr(restStart);
    if (rest.find(':') != std::string::npos)
        return "':' is not allowed in the file name (no drive letters inside the name, no alternate data streams)";

    std::size_t start = 0;
    // For "a/b.txt" the first pass takes "a" and sets start to 2, the second takes "b.txt" and
    // sets start to 8, past the size of 7, which ends the loop. Empty components from doubled
    // separators and "." are skipped.
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        const std::string component = rest.substr(start, end - start);
        if (!component.empty() && component != ".") {
            if (component == "..") return "'..' is not allowed in the file name";
            if (component.back() == '.' || component.back() == ' ')
                return "a name component must not end with a dot or a space ('" + component + "')";
            if (isReservedDeviceName(component)) return "'" + component + "' is a reserved device name";
        }
        start = end + 1;
    }
    return {};
}

// Works on text alone, so both paths must already have links and ".." resolved. Whole elements are
// compared: "/data/files2/a" is not inside "/data/files", although the strings share a prefix. The
// folder itself is not inside either.
bool isInsideFolder(const fs::path& folder, const fs::path& candidate) {
    auto fi = folder.begin(), fe = folder.end();
    auto ci = candidate.begin(), ce = candidate.end();
    // A trailing slash makes path iteration yield an empty last element, which would otherwise
    // count as a mismatch or as an extra level.
    auto skipEmpty = [](fs::path::iterator& it, const fs::path::iterator& end) {
        while (it != end && it->empty()) ++it;
    };
    for (;;) {
        skipEmpty(fi, fe);
        skipEmpty(ci, ce);
        if (fi == fe) break;
        if (ci == ce) return false;
        if (fi->native() != ci->native()) return false;
        ++fi;
        ++ci;
    }
    skipEmpty(ci, ce);
    return ci != ce;
}

// The file itself may be missing, so a name can be resolved before the file is created. The path
// is written only on success.
bool resolveFilePath(const std::string& rawName, fs::path& path, std::string& error) {
    try {
        const std::string name = trim(rawName);
        std::string problem = checkFileName(name);
        if (!problem.empty()) {
            error = std::move(problem);
            return false;
        }
        const std::string normalized = withSlashes(name);
        // Read once and used for both the candidate and the folder, so a setting changed meanwhile
        // cannot mix two folders in one comparison.
        const fs::path configured = filesDirectory();
        const fs::path candidate = normalized[0] == '/' ? toPath(normalized) : configured / toPath(normalized);
        std::error_code ec;
        const fs::path folder = fs::weakly_canonical(configured, ec);
        if (ec) {
            error = "cannot resolve the files directory (" + toUtf8(configured) + "): " + ec.message();
            return false;
        }
        const fs::path resolved = fs::weakly_canonical(candidate, ec);
        if (ec) {
            error = "cannot resolve the path (" + toUtf8(candidate) + "): " + ec.message();
            return false;
        }
        if (!isInsideFolder(folder, resolved)) {
            error = "the file must be inside the files directory (" + toUtf8(folder) +
                    "); a folder link that points elsewhere does not count";
            return false;
        }
        // For a missing file this returns false and sets ec instead of throwing; ec is
        // deliberately not examined afterwards.
        if (fs::is_directory(resolved, ec)) {
            error = "the path is a directory, not a file (" + toUtf8(resolved) + ")";
            return false;
        }
        path = resolved;
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot resolve the path: ") + e.what();
    } catch (...) {
        error = "cannot resolve the path";
    }
    return false;
}

// Anonymous pipes and sockets have link texts such as "pipe:[123]", which are not absolute and
// therefore give false.
bool finalPathOfFd(int fd, fs::path& path) {
    std::error_code ec;
    fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec || target.empty() || !target.is_absolute()) return false;
    path = std::move(target);
    return true;
}

// ReadMissing and ReadTooLarge leave the error text empty, so callers must go by the outcome. The
// content is filled only for ReadOk. A file of exactly limit bytes is still accepted.
ReadOutcome readFileSafely(const fs::path& path, uint64_t limit, std::string& content, FileStat& stat,
                           std::string& error) {
    content.clear();
    stat = FileStat{};
    error.clear();
    const std::string pathText = toUtf8(path);
    FdGuard file;
    fs::path finalPath;
    for (int attempt = 1;; ++attempt) {
        // O_NOFOLLOW refuses a link as the last path element, and O_NONBLOCK keeps the open from
        // waiting for a writer when the path is a named pipe.
        file.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0) {
            const int code = errno;
            if (code == ENOENT || code == ENOTDIR) return ReadMissing;
            error = "cannot open the file for reading (" + pathText + "): " + systemErrorText(code);
            return ReadFailed;
        }
        if (finalPathOfFd(file.fd, finalPath)) break;
        ::close(file.fd);
        // Without this reset the guard could close the same number again after it has been given
        // to another file.
        file.fd = -1;
        // Four attempts in all, with a pause of 2 ms between them.
        if (attempt >= 4) {
            error = "cannot determine where the opened file is (" + pathText + ")";
            return ReadFailed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    fs::path finalFolder;
    if (!filesDirectoryFinalPath(finalFolder, error)) return ReadFailed;
    if (!isInsideFolder(finalFolder, finalPath)) {
        error = "the opened file is not inside the files directory (" + toUtf8(finalFolder) +
                "); a folder link that points elsewhere does not count";
        return ReadOutside;
    }
    struct stat info {};
    // Queries the open descriptor, not the path, so the answers describe the very file that is
    // read below.
    if (::fstat(file.fd, &info) != 0) {
        error = "cannot query the file (" + pathText + "): " + systemErrorText(errno);
        return ReadFailed;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "the path is a directory, not a file (" + pathText + ")";
        return ReadFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        // A pipe or device could block or never end; only plain files are read.
        error = "the path is not a regular file (" + pathText + ")";
        return ReadFailed;
    }
    stat.exists = true;
    stat.size = static_cast<uint64_t>(info.st_size);
    const int64_t ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // Times before 1970 become 0, which also keeps the remainder in formatTimestamp from going
    // negative.
    stat.modifiedNs = ns < 0 ? 0 : ns;
    // Testing before the reserve below keeps the allocation within the limit.
    if (stat.size > limit) return ReadTooLarge;

    content.reserve(static_cast<std::size_t>(stat.size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "read failed (" + pathText + "): " + systemErrorText(errno);
            content.clear();
            return ReadFailed;
        }
        if (got == 0) break;
        // The file may have grown since fstat. With a limit of 100000 and reads of 65536 and 40000
        // bytes, the second would make 105536, so the result is ReadTooLarge with that sum as the
        // size.
        if (content.size() + static_cast<std::size_t>(got) > limit) {
            stat.size = content.size() + static_cast<uint64_t>(got);
            content.clear();
            return ReadTooLarge;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return ReadOk;
}

// Follows links and makes no folder test, so pass a path from resolveFilePath. Any failure looks
// the same as a missing file.
FileStat statFile(const fs::path& path) {
    FileStat result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
    result.exists = true;
    result.size = static_cast<uint64_t>(info.st_size);
    const int64_t ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    result.modifiedNs = ns < 0 ? 0 : ns;
    return result;
}

// Returns the mutex unlocked. Entries are never removed, so equal keys share one mutex for the
// life of the process. The key is the path text, so callers need the resolved form for two
// spellings to meet. "A.txt" and "a.txt" share a mutex, so one thread must not lock both at once.
std::shared_ptr<std::mutex> lockForPath(const fs::path& path) {
    static std::mutex tableMutex;
    static std::map<std::string, std::shared_ptr<std::mutex>> table;
    std::string key = toUtf8(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::lock_guard<std::mutex> lock(tableMutex);
    auto& entry = table[key];
    if (!entry) entry = std::make_shared<std::mutex>();
    return entry;
}

// Local time with milliseconds: 1234567890 ns splits into 1 second and 234 ms. A file that does
// not exist gives an empty text.
std::string formatTimestamp(const FileStat& stat) {
    if (!stat.exists) return {};
    const time_t seconds = static_cast<time_t>(stat.modifiedNs / 1000000000LL);
    const int millis = static_cast<int>((stat.modifiedNs % 1000000000LL) / 1000000LL);
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return text;
}

std::string systemErrorText(int code) {
    char buffer[256];
    // This is the GNU form of strerror_r, which may return a static text and leave the buffer
    // untouched, so only the returned pointer is used.
    std::string message = strerror_r(code, buffer, sizeof buffer);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (message.empty()) return "error " + std::to_string(code);
    return message + " (" + std::to_string(code) + ")";
}

std::string toUtf8(const fs::path& path) { return path.string(); }

fs::path toPath(const std::string& text) {
    // Any difference from the sanitized copy means that the input held invalid bytes; it is
    // refused, not silently turned into another file name.
    if (sanitizeUtf8(text) != text) throw std::invalid_argument("the text is not valid UTF-8");
    return fs::path(text);
}

// Text of nothing but white space gives an empty result, which checkFileName then reports as no
// name configured.
std::string trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isWhite(text[b])) ++b;
    while (e > b && isWhite(text[e - 1])) --e;
    return text.substr(b, e - b);
}

} // namespace tvq::nodes
