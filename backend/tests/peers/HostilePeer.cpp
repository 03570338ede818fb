/*
 * Listens on a TCP port and makes life hard for its clients: depending on the mode it says
 * nothing, sends data without pause, or trickles out one byte per interval. One thread accepts
 * connections and starts a further thread for each, so several clients can be served at once.
 * Connections and hang-ups are counted under one mutex, and a test can wait until enough clients
 * have given up by themselves.
 */
#include "peers/HostilePeer.h"

#include <Poco/Exception.h>
#include <Poco/Net/StreamSocket.h>

#include <sys/socket.h>

namespace tvq::test {

HostilePeer::HostilePeer(Mode mode, std::string opening, std::string filler, std::chrono::milliseconds interval,
                         const Poco::Net::SocketAddress& at)
    : mode_(mode), opening_(std::move(opening)), filler_(std::move(filler)), interval_(interval), server_(at) {
    port_ = server_.address().port();
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostilePeer::~HostilePeer() {
    stop_ = true;
    // Once the acceptor has ended, no thread can be added to servers_ any more.
    acceptor_.join();
    std::vector<std::thread> servers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        servers.swap(servers_);
    }
    // Joined without the lock, since serve takes mutex_ to report a hang-up.
    for (auto& thread : servers) thread.join();
}

std::size_t HostilePeer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool HostilePeer::waitHungUp(std::size_t count, std::chrono::seconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return hungUp_ >= count; });
}

void HostilePeer::acceptLoop() {
    while (!stop_) {
        try {
            if (!server_.poll(Poco::Timespan(0, 100 * 1000), Poco::Net::Socket::SELECT_READ)) continue;
            Poco::Net::StreamSocket socket = server_.acceptConnection();
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            // The socket is captured by value; the copy keeps the connection open after this
            // loop's own object is gone.
            servers_.emplace_back([this, socket] { serve(socket); });
            changed_.notify_all();
        } catch (const Poco::Exception&) {
        }
    }
}

void HostilePeer::serve(Poco::Net::StreamSocket socket) {
    // Whatever the client sends is read and dropped; a read of 0 or an error is its hang-up.
    auto clientGone = [&socket] {
        char sink[4096];
        // The zero timeout makes this a check without waiting. Draining what has arrived brings
        // the end of the stream behind it into view.
        while (socket.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ)) {
            const ssize_t n = ::recv(socket.impl()->sockfd(), sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
        return false;
    };
    // False when the bytes could not go out: the client has gone.
    auto send = [&socket](const char* data, std::size_t length) {
        std::size_t sent = 0;
        while (sent < length) {
            // A client that merely stops reading does not count as gone: after 200 ms without room
            // the rest of the block is dropped and the result is true.
            if (!socket.poll(Poco::Timespan(0, 200 * 1000), Poco::Net::Socket::SELECT_WRITE)) return true;
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE, which by default would end the process.
            const ssize_t n = ::send(socket.impl()->sockfd(), data + sent, length - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    };
    bool gone = false;
    std::size_t at = 0; // next byte of the opening, then of the filler
    while (!stop_ && !gone) {
        if (clientGone()) break;
        if (mode_ == Mode::Silent) {
            // Wakes early on data or a hang-up, which clientGone then examines at the top of the
            // loop.
            socket.poll(Poco::Timespan(0, 50 * 1000), Poco::Net::Socket::SELECT_READ);
            continue;
        }
        if (mode_ == Mode::Flood) {
            if (at == 0 && !opening_.empty()) gone = !send(opening_.data(), opening_.size());
            // In this mode the position just marks that the opening has had its turn.
            at = 1;
            if (!gone) gone = !send(filler_.data(), filler_.size());
            continue;
        }
        // With opening AB and filler xyz the client gets A, B, x, y, z, x and so on.
        const char byte = at < opening_.size() ? opening_[at] : filler_[(at - opening_.size()) % filler_.size()];
        ++at;
        gone = !send(&byte, 1);
        const auto next = std::chrono::steady_clock::now() + interval_;
        // The interval is waited out in slices of at most 50 ms, so a stop or a hang-up is noticed
        // before a long interval ends.
        while (!stop_ && !gone && std::chrono::steady_clock::now() < next) {
            gone = clientGone();
            if (!gone) socket.poll(Poco::Timespan(0, 50 * 1000), Poco::Net::Socket::SELECT_READ);
        }
    }
    try {
        // An exception leaving a thread function would end the program, so a failing close is
        // swallowed.
        socket.close();
    } catch (...) {
    }
    // The break above leaves gone false, yet without a stop it still means that the client hung
    // up. Connections ended by the destructor are not counted.
    if (stop_ && !gone) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ++hungUp_;
    changed_.notify_all();
}

} // namespace tvq::test
