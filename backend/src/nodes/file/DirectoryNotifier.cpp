/*
 * Waits for changes to one file name by watching its folder through inotify, together with an
 * eventfd that lets another thread interrupt the wait. The eventfd lives as long as the object,
 * whereas open() and close() replace the inotify descriptor. waitForChange() polls both, filters
 * the folder's events by name and reports one result per call.
 */
#include "nodes/file/DirectoryNotifier.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tvq::nodes {

std::atomic<int> DirectoryNotifier::failOpens_{0};

void DirectoryNotifier::failOpensForTesting(int errorCode) { failOpens_.store(errorCode); }

DirectoryNotifier::DirectoryNotifier() { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

DirectoryNotifier::~DirectoryNotifier() {
    close();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Watches the folder rather than the file, so the file may be missing, or be replaced by a rename,
// without losing the watch. A previous watch is dropped first, which means a failed call leaves
// the notifier closed.
bool DirectoryNotifier::open(const std::filesystem::path& folder, const std::string& fileName, std::string& error) {
    close();
    if (const int forced = failOpens_.load()) {
        error = "cannot open the directory for change notification (error " + std::to_string(forced) + ")";
        return false;
    }
    inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd_ < 0) {
        error = "cannot start change notification (error " + std::to_string(errno) + ")";
        return false;
    }
    watch_ = ::inotify_add_watch(inotifyFd_, folder.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watch_ < 0) {
        // The message is built before close(), which could overwrite errno.
        error = "cannot open the directory for change notification (error " + std::to_string(errno) + ")";
        close();
        return false;
    }
    fileName_ = fileName;
    return true;
}

void DirectoryNotifier::close() {
    // Closing the inotify descriptor also removes its watch, so watch_ needs no separate removal.
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
    inotifyFd_ = -1;
    watch_ = -1;
}

void DirectoryNotifier::wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    // Wake-ups add up in the eventfd counter and one read clears it, so several calls before a
    // wait produce a single Woken.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

DirectoryNotifier::WaitResult DirectoryNotifier::waitForChange(int64_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // Recomputed on every pass so that interruptions and unrelated events do not extend the
        // total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fds[2];
        int count = 0;
        fds[count++] = pollfd{wakeFd_, POLLIN, 0};
        if (inotifyFd_ >= 0) fds[count++] = pollfd{inotifyFd_, POLLIN, 0};
        const int ready = ::poll(fds, static_cast<nfds_t>(count), left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Broken;
        }
        if (ready == 0) return WaitResult::TimedOut;
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &value, sizeof value);
            // A wake-up wins over file events, which stay queued for the next call.
            return WaitResult::Woken;
        }
        if (count < 2 || fds[1].revents == 0) continue;
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return WaitResult::Broken;
        bool relevant = false;
        // Drains the queue until the non-blocking read reports EAGAIN, so a burst of events gives
        // one Changed.
        for (;;) {
            const ssize_t got = ::read(inotifyFd_, buffer_, sizeof buffer_);
            if (got < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                if (errno == EINTR) continue;
                return WaitResult::Broken;
            }
            if (got == 0) break;
            for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                inotify_event event;
                std::memcpy(&event, buffer_ + off, sizeof event);
                const char* name = buffer_ + off + sizeof(inotify_event);
                if (event.mask & IN_Q_OVERFLOW) relevant = true;  // changes were lost: read anyway
                if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return WaitResult::Broken;
                // The kernel pads names with NUL bytes and event.len includes the padding, hence
                // strnlen for the comparison but the full len for the step to the next event.
                if (event.len > 0 && std::string_view(name, ::strnlen(name, event.len)) == fileName_)
                    relevant = true;
                off += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
        if (relevant) return WaitResult::Changed;
        // Without this check a steady stream of events for other files could keep the loop running
        // past the deadline.
        if (Clock::now() >= deadline) return WaitResult::TimedOut;
    }
}

} // namespace tvq::nodes
