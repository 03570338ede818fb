/*
 * Keeps one request as a single run of bytes in three parts: the head, body bytes in memory up to
 * limit_, and the rest in a spool file. append opens the file only when the memory part is full,
 * and from then on writes there alone. inFile_ is both the file's length and the next write
 * offset, while readAt_ counts across all three parts, so the head must be set before reading
 * starts.
 */
#include "service/front/HttpFrontRequestBytes.h"

#include "service/front/SpoolFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tvq {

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
      memory_(std::move(other.memory_)), fd_(other.fd_), inFile_(other.inFile_), readAt_(other.readAt_),
      charge_(std::move(other.charge_)), charged_(other.charged_)
{
    // The descriptor now has one owner: without the -1, the other's destructor would close it here
    // too. Clearing the moved strings makes the other's size() 0.
    other.fd_ = -1;
    other.inFile_ = 0;
    other.readAt_ = 0;
    other.head_.clear();
    other.memory_.clear();
}

RequestBytes& RequestBytes::operator=(RequestBytes&& other) noexcept
{
    if (this != &other) {
        // Must come before fd_ and charge_ are overwritten, or the old descriptor would leak.
        closeFile();
        limit_ = other.limit_;
        folder_ = std::move(other.folder_);
        head_ = std::move(other.head_);
        memory_ = std::move(other.memory_);
        fd_ = other.fd_;
        inFile_ = other.inFile_;
        readAt_ = other.readAt_;
        charge_ = std::move(other.charge_);
        charged_ = other.charged_;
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
    charge_.release(); // after the close: the disk is free again
}

void RequestBytes::chargeTo(SpoolBudget::Charge charge)
{
    charge_ = std::move(charge);
    charged_ = true;
}

bool RequestBytes::expect(std::uint64_t total, std::string& error)
{
    // Only the part over the limit needs room: a limit of 1000 and a total of 1500 ask for 500.
    if (!charged_ || total <= limit_)
        return true;
    outOfRoom_ = !charge_.holdUpTo(total - limit_, error);
    return !outOfRoom_;
}

// Asks for the file's whole size to come, not the increase: with 300 bytes in it, 200 more ask for
// 500. Asking twice before a write, as append may, thus names the same figure.
bool RequestBytes::holdForFile(std::size_t more, std::string& error)
{
    if (!charged_)
        return true;
    // A body of unknown length is charged as it comes, before each write.
    outOfRoom_ = !charge_.holdUpTo(std::uint64_t(inFile_) + more, error);
    return !outOfRoom_;
}

bool RequestBytes::append(const char* bytes, std::size_t size, std::string& error)
{
    if (fd_ < 0) {
        // With a limit of 1000 and 900 held, 300 new bytes split into 100 here and 200 for the
        // file. The 100 stay even if the file part then fails.
        const std::size_t room = memory_.size() < limit_ ? limit_ - memory_.size() : 0;
        const std::size_t here = std::min(room, size);
        memory_.append(bytes, here);
        bytes += here;
        size -= here;
        if (size == 0)
            return true;
        if (!holdForFile(size, error))
            return false;
        fd_ = openSpoolFile(folder_);
        if (fd_ < 0) {
            error = std::string("no spool file for the request body: ") + std::strerror(errno);
            return false;
        }
    }
    if (!holdForFile(size, error))
        return false;
    while (size > 0) {
        // A write may take fewer bytes than given, so the loop goes on from the new inFile_.
        const ssize_t n = ::pwrite(fd_, bytes, size, off_t(inFile_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::string("the request body could not be spooled: ") + std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
        inFile_ += std::size_t(n);
        charge_.written(std::uint64_t(n));
    }
    return true;
}

std::size_t RequestBytes::read(char* out, std::size_t size)
{
    // The head, then the bytes in memory, then the file's.
    std::size_t at = readAt_;
    // One call copies from one part only, so a short count is not the end. With a head of 200 and
    // 1000 in memory, readAt_ 1250 becomes offset 50 in the file.
    for (const std::string* text : {&head_, &memory_}) {
        if (at < text->size()) {
            const std::size_t n = std::min(size, text->size() - at);
            std::memcpy(out, text->data() + at, n);
            readAt_ += n;
            return n;
        }
        at -= text->size();
    }
    if (fd_ < 0 || at >= inFile_)
        return 0;
    const std::size_t want = std::min(size, inFile_ - at);
    for (;;) {
        const ssize_t n = ::pread(fd_, out, want, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        readAt_ += std::size_t(n);
        return std::size_t(n);
    }
}

} // namespace tvq
