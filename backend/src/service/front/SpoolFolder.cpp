/*
 * Opens spool files and reads the free space of their folder. Both share one repair: when the
 * folder is missing (ENOENT) it is made again and the call is tried once more. errno steers these
 * steps, so nothing may disturb it between a failed call and its test.
 */
#include "service/front/SpoolFolder.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tvq {

namespace {

std::string folderOrTmp(const std::string& folder)
{
    return folder.empty() ? std::string("/tmp") : folder;
}

// Makes the folder again after it was found missing; true when it exists now.
bool makeAgain(const std::string& folder)
{
    // Creating directories may change errno; on failure the caller gets back the one it came with.
    const int was = errno;
    try {
        Poco::File(folder).createDirectories();
        return true;
    } catch (const Poco::Exception&) {
        errno = was;
        return false;
    }
}

int openIn(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // ENOENT returns at once for openSpoolFile to repair; other failures, such as no support for
    // O_TMPFILE, try a named file.
    if (fd >= 0 || errno == ENOENT)
        return fd;
    std::string pattern = dir + (dir.back() == '/' ? "" : "/") + "request-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.data());
    return fd;
}

} // namespace

int openSpoolFile(const std::string& folder)
{
    const std::string dir = folderOrTmp(folder);
    const int fd = openIn(dir);
    if (fd >= 0 || errno != ENOENT || !makeAgain(dir))
        return fd;
    return openIn(dir);
}

std::optional<std::uint64_t> spoolFolderFreeBytes(const std::string& folder)
{
    const std::string dir = folderOrTmp(folder);
    struct statvfs fs {};
    if (::statvfs(dir.c_str(), &fs) != 0 && !(errno == ENOENT && makeAgain(dir) && ::statvfs(dir.c_str(), &fs) == 0))
        return std::nullopt;
    return std::uint64_t(fs.f_bavail) * std::uint64_t(fs.f_frsize);
}

} // namespace tvq
