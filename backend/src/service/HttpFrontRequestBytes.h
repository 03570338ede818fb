#pragma once
// The bytes of one request as the front received them (head and body, framing included): in
// memory up to a size, the rest in a file of the spool folder that has no name (it is gone once
// closed). A worker's HTTP session then reads them as if from the client. Written by the front,
// read by one worker after it; never both at once. Once charged to a spool budget, no byte goes
// to the file that the charge does not hold, and the charge ends with the file.

#include "service/SpoolBudget.h"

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

    // Bytes beyond those in memory are charged to `charge` from now on.
    void chargeTo(SpoolBudget::Charge charge);
    // The request will hold `total` bytes in all: the charge holds room for what of them goes to
    // the file, or false and the reason (nothing is held then).
    bool expect(std::uint64_t total, std::string& error);
    // Adds bytes at the end; false and the reason when the spool file could not take them (or the
    // charge has no room for them).
    bool append(const char* bytes, std::size_t size, std::string& error);
    // The last append or expect failed for want of room in the charge (not of the disk itself).
    bool outOfRoom() const { return outOfRoom_; }
    std::size_t size() const { return memory_.size() + inFile_; }
    // Keeps the first `size` bytes only; for bytes still all in memory.
    void keepFirst(std::size_t size)
    {
        if (fd_ < 0 && size < memory_.size())
            memory_.resize(size);
    }
    // The bytes held in memory (the head is always among them).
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
    std::string memory_;
    int fd_ = -1;
    std::size_t inFile_ = 0;
    std::size_t readAt_ = 0;
    SpoolBudget::Charge charge_;
    bool charged_ = false;
    bool outOfRoom_ = false;
};

} // namespace tvq
