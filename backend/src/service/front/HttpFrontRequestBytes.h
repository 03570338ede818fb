#pragma once
// The bytes of one request as the front read it, for a worker: its head, then the data its body
// carried, in memory up to a size, the rest in a file of the spool folder that has no name (it is
// gone once closed). A worker's HTTP session then reads them as if from the client. Written by the
// front, read by one worker after it; never both at once. Once charged to a spool budget, no byte
// goes to the file that the charge does not hold, and the charge ends with the file.

#include "service/front/SpoolBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvq {

class RequestBytes {
public:
    RequestBytes() = default;
    RequestBytes(std::size_t inMemory, std::string spoolFolder);
    ~RequestBytes();
    RequestBytes(RequestBytes&& other) noexcept;
    RequestBytes& operator=(RequestBytes&& other) noexcept;
    RequestBytes(const RequestBytes&) = delete;
    RequestBytes& operator=(const RequestBytes&) = delete;

    // The request's head, read before every byte appended.
    void setHead(std::string head) { head_ = std::move(head); }
    // Bytes beyond those in memory are charged to `charge` from now on.
    void chargeTo(SpoolBudget::Charge charge);
    // The body will carry `total` bytes in all: the charge holds room for what of them goes to
    // the file, or false and the reason (nothing is held then).
    bool expect(std::uint64_t total, std::string& error);
    // Adds bytes at the end; false and the reason when the spool file could not take them (or the
    // charge has no room for them).
    bool append(const char* bytes, std::size_t size, std::string& error);
    // The last append or expect failed for want of room in the charge (not of the disk itself).
    bool outOfRoom() const { return outOfRoom_; }
    std::size_t size() const { return head_.size() + memory_.size() + inFile_; }
    // The bytes appended that are held in memory.
    std::string_view inMemory() const { return memory_; }
    // The spool file's descriptor, or -1 while everything is in memory.
    int spoolDescriptor() const { return fd_; }

    // Reads on from where the last read stopped; 0 at the end (or on a failed read).
    std::size_t read(char* out, std::size_t size);
    std::size_t unread() const { return size() - readAt_; }

private:
    void closeFile();
    bool holdForFile(std::size_t more, std::string& error);

    std::size_t limit_ = 0;
    std::string folder_;
    std::string head_;
    std::string memory_;
    int fd_ = -1;
    std::size_t inFile_ = 0;
    std::size_t readAt_ = 0;
    SpoolBudget::Charge charge_;
    bool charged_ = false;
    bool outOfRoom_ = false;
};

} // namespace tvq
