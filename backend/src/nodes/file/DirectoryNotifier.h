#pragma once
#include <atomic>
#include <filesystem>
#include <string>

namespace tvq::nodes {

// Change notification for one file: an inotify watch on the file's folder plus a wake-up
// event that other threads signal. Used by the reader's watcher thread only (wake() and
// the test hook excepted).
class DirectoryNotifier {
public:
    enum class WaitResult { Woken, TimedOut, Changed, Broken };

    DirectoryNotifier();
    ~DirectoryNotifier();
    DirectoryNotifier(const DirectoryNotifier&) = delete;
    DirectoryNotifier& operator=(const DirectoryNotifier&) = delete;

    bool open(const std::filesystem::path& folder, const std::string& fileName, std::string& error);
    void close();
    bool isOpen() const { return inotifyFd_ >= 0; }
    // Sets the wake-up event; safe from any thread.
    void wake();
    // Waits up to timeoutMs for a wake-up or a change of the watched name.
    WaitResult waitForChange(int64_t timeoutMs);

    // Test seam: while set to a non-zero error number, open() fails as if inotify refused.
    static void failOpensForTesting(int errorCode);

private:
    int wakeFd_ = -1;
    int inotifyFd_ = -1;
    int watch_ = -1;
    std::string fileName_;
    alignas(8) char buffer_[16384];
    static std::atomic<int> failOpens_;
};

} // namespace tvq::nodes
