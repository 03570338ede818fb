#include "nodes/common/ShutdownHandle.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace tvq::nodes {

ShutdownHandle::ShutdownHandle(std::optional<DeviceExchanges::Clock::time_point> deadline, Directions directions)
    : directions_(std::move(directions)) {
    registration_.emplace(DeviceExchanges::process(), [this] { shutDown(); }, deadline);
}

ShutdownHandle::ShutdownHandle(DeviceExchanges::Group& group, uint64_t epoch) {
    registration_.emplace(group, epoch, [this] { shutDown(); });
}

ShutdownHandle::~ShutdownHandle() {
    registration_.reset(); // no abort runs from here on
    release();
}

void ShutdownHandle::watch(int fd) {
    if (fd < 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (copy_ >= 0) ::close(copy_);
        copy_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    // A stop that came before there was a socket to shut down.
    if (registration_->stopped()) shutDown();
}

void ShutdownHandle::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (copy_ >= 0) ::close(std::exchange(copy_, -1));
}

void ShutdownHandle::shutDown() {
    // The kernel's shutdown acts on the socket, not on the descriptor: the owner's waits on its
    // own descriptor end as well.
    std::lock_guard<std::mutex> lock(mutex_);
    if (copy_ >= 0) ::shutdown(copy_, directions_ ? directions_(copy_) : SHUT_RDWR);
}

} // namespace tvq::nodes
