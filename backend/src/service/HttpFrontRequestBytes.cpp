/*
 * Keeps a request as one byte sequence that starts in memory and, past limit_, goes on in a spool
 * file. append opens the file at the first byte that does not fit, and read follows the same order
 * with its own offset, readAt_. The object owns the descriptor: a move hands it over and the
 * destructor closes it.
 */
#include "service/HttpFrontRequestBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tvq {

namespace {

// A file only this process can reach: unnamed where the file system allows it, else made and
// unlinked at once.
int openSpool(const std::string& folder)
{
    const std::string dir = folder.empty() ? std::string("/tmp") : folder;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // mkostemp replaces the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::string pattern = dir + (dir.back() == '/' ? "" : "/") + "request-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the unlinked file alive until it is closed.
    if (fd >= 0)
        ::unlink(name.data());
    return fd;
}

} // namespace

RequestBytes::RequestBytes(std::size_t inMemory, std::string spoolFolder)
    : limit_(inMemory), folder_(std::move(spoolFolder))
{
}

RequestBytes::~RequestBytes()
{
    closeFile();
}

RequestBytes::RequestBytes(RequestBytes&& other) noexcept
    : limit_(other.limit_), folder_(std::move(other.folder_)), head_(std::move(other.head_)),
      memory_(std::move(other.memory_)), fd_(other.fd_),
      inFile_(other.inFile_), readAt_(other.readAt_)
{
    // Without this both destructors would close the same descriptor.
    other.fd_ = -1;
    other.inFile_ = 0;
    other.readAt_ = 0;
    other.head_.clear();
    other.memory_.clear();
}

RequestBytes& RequestBytes::operator=(RequestBytes&& other) noexcept
{
    if (this != &other) {
        // The bytes spooled so far are dropped here; overwriting fd_ first would leak the
        // descriptor.
        closeFile();
        limit_ = other.limit_;
        folder_ = std::move(other.folder_);
        head_ = std::move(other.head_);
        memory_ = std::move(other.memory_);
        fd_ = other.fd_;
        inFile_ = other.inFile_;
        readAt_ = other.readAt_;
        other.fd_ = -1;
        other.inFile_ = 0;
        other.readAt_ = 0;
        other.head_.clear();
        other.memory_.clear();
    }
    return *this;
}

void RequestBytes::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    inFile_ = 0;
}

bool RequestBytes::append(const char* bytes, std::size_t size, std::string& error)
{
    // Once the file is open, new bytes go only there, so the memory part stays the front of the
    // sequence. With a limit of 100 and 90 held, 30 more bytes put 10 in memory and 20 in the
    // file.
    if (fd_ < 0) {
        const std::size_t room = memory_.size() < limit_ ? limit_ - memory_.size() : 0;
        const std::size_t here = std::min(room, size);
        memory_.append(bytes, here);
        bytes += here;
        size -= here;
        if (size == 0)
            return true;
        fd_ = openSpool(folder_);
        if (fd_ < 0) {
            error = std::string("no spool file for the request body: ") + std::strerror(errno);
            return false;
        }
    }
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, size, off_t(inFile_));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is reported as a full disk, since retrying it could loop forever.
        if (n <= 0) {
            error = std::string("the request body could not be spooled: ") + std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
        inFile_ += std::size_t(n);
    }
    return true;
}

std::size_t RequestBytes::read(char* out, std::size_t size)
{
    // The head, then the bytes in memory, then the file's.
    std::size_t at = readAt_;
    // One call copies from one piece only, so a result shorter than asked is not the end.
    for (const std::string* text : {&head_, &memory_}) {
        if (at < text->size()) {
            const std::size_t n = std::min(size, text->size() - at);
            std::memcpy(out, text->data() + at, n);
            readAt_ += n;
            return n;
        }
        // Turns the overall offset into one within the next piece: offset 12 after 10 bytes in
        // memory is file offset 2.
        at -= text->size();
    }
    if (fd_ < 0 || at >= inFile_)
        return 0;
    const std::size_t want = std::min(size, inFile_ - at);
    for (;;) {
        const ssize_t n = ::pread(fd_, out, want, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        // readAt_ stays put on a failed read, so unread() is still above 0, unlike at the real
        // end.
        if (n <= 0)
            return 0;
        readAt_ += std::size_t(n);
        return std::size_t(n);
    }
}

} // namespace tvq
