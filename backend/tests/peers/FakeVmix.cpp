/*
 * Serves a line-based TCP protocol to one client at a time from its own thread. That thread
 * accepts a connection, collects bytes, cuts them into lines and replies to the commands it knows,
 * while the test can push bytes, wait for text or ask for a disconnect. One mutex guards the
 * client socket, the buffers and the document; it is released while the thread waits on a socket,
 * so test calls can get in.
 */
#include "peers/FakeVmix.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>

#include <chrono>

namespace tvq::test {

namespace {

// Counts without overlap, as each search starts behind the last hit: AA occurs twice in AAAA.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

} // namespace

FakeVmix::FakeVmix(uint16_t port) {
    server_.bind(Poco::Net::SocketAddress("127.0.0.1", port), true);
    server_.listen();
    port_ = server_.address().port();
    thread_ = std::thread([this] { run(); });
}

FakeVmix::~FakeVmix() {
    running_ = false;
    // Joined before taking the mutex, which run needs to finish its current round.
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (hasClient_) client_.close();
    server_.close();
}

void FakeVmix::setDocument(const std::string& xml) {
    std::lock_guard<std::mutex> lock(mutex_);
    document_ = xml;
}

// The caller must hold mutex_, which keeps pushed bytes from landing in the middle of a reply. A
// Poco send error becomes false.
bool FakeVmix::sendLocked(const std::string& bytes) {
    if (!hasClient_) return false;
    try {
        client_.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    } catch (const Poco::Exception&) {
        return false;
    }
}

bool FakeVmix::push(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    return sendLocked(bytes);
}

std::string FakeVmix::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::size_t FakeVmix::countReceived(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex_);
    return occurrences(received_, part);
}

bool FakeVmix::waitReceived(const std::string& part, std::size_t times) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(15), [&] { return occurrences(received_, part) >= times; });
}

// connections_ is never lowered, so after a drop and one reconnect it stands at 2.
bool FakeVmix::waitConnections(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(15), [&] { return connections_ >= n; });
}

// Just raises a flag; the serving thread closes the socket itself at the start of its next round.
void FakeVmix::dropClient() { dropRequested_ = true; }

// Called with mutex_ held. Lines that match no branch get no reply.
void FakeVmix::answer(const std::string& line) {
    if (line == "VERSION") {
        sendLocked("VERSION OK 27.0.0.49\r\n");
    } else if (line == "XML") {
        // The number covers the document without the closing line break: a 7-byte document is
        // announced as XML 7.
        sendLocked("XML " + std::to_string(document_.size()) + "\r\n" + document_ + "\r\n");
    } else if (line.rfind("SUBSCRIBE ", 0) == 0) {
        // The prefix with its space is 10 characters, so SUBSCRIBE TALLY is answered with
        // SUBSCRIBE OK TALLY.
        sendLocked("SUBSCRIBE OK " + line.substr(10) + "\r\n");
    } else if (line.rfind("FUNCTION ", 0) == 0) {
        sendLocked(failFunctions_ ? "FUNCTION ER Function not found\r\n" : "FUNCTION OK Completed\r\n");
    }
}

void FakeVmix::run() {
    char chunk[4096];
    while (running_) {
        try {
            std::unique_lock<std::mutex> lock(mutex_);
            // exchange runs first, so a request made while nobody is connected is used up too.
            if (dropRequested_.exchange(false) && hasClient_) {
                client_.close();
                hasClient_ = false;
            }
            if (!hasClient_) {
                lock.unlock();
                if (!server_.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::StreamSocket accepted = server_.acceptConnection();
                lock.lock();
                client_ = accepted;
                hasClient_ = true;
                ++connections_;
                // Cleared on accept rather than on hang-up, so the last client's bytes stay
                // readable until the next one connects.
                received_.clear();
                pending_.clear();
                cv_.notify_all();
                continue;
            }
            // The copy refers to the same underlying socket, which lets the thread wait for data
            // without holding the lock.
            Poco::Net::StreamSocket client = client_;
            lock.unlock();
            if (!client.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
            const int n = client.receiveBytes(chunk, sizeof(chunk));
            lock.lock();
            if (n <= 0) {
                client_.close();
                hasClient_ = false;
                cv_.notify_all();
                continue;
            }
            received_.append(chunk, static_cast<std::size_t>(n));
            pending_.append(chunk, static_cast<std::size_t>(n));
            // One read may hold several lines or part of one. XM followed by L, a line break and
            // VER yields the line XML and keeps VER for later.
            for (std::size_t lf = pending_.find('\n'); lf != std::string::npos; lf = pending_.find('\n')) {
                std::string line = pending_.substr(0, lf);
                pending_.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                answer(line);
            }
            // The lock has been held since the append, so a waiter sees a command only after its
            // reply was handed to the socket.
            cv_.notify_all();
        } catch (const Poco::Exception&) {
            // Unwinding has released the lock taken in the try block, so it can be taken again
            // here.
            std::lock_guard<std::mutex> lock(mutex_);
            if (hasClient_) client_.close();
            hasClient_ = false;
        }
    }
}

} // namespace tvq::test
