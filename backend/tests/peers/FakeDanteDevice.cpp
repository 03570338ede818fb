/*
 * Runs a UDP responder on its own thread, so a test can talk to it over a real socket while
 * changing its behaviour from the test thread. The thread waits for a datagram, records it, builds
 * a reply from the scripted channel lists and settings, and sends it back to the sender's address.
 * Setters, getters and reply building take the same mutex, so a reply reflects one consistent
 * state. Routing requests change the receive channel list, which the test can read back
 * afterwards.
 */
#include "peers/FakeDanteDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tvq::test {

namespace {

// Numbers travel high byte first: 0x1234 is stored as 0x12 and then 0x34. The buffer must already
// be large enough for both bytes.
void put16(std::vector<uint8_t>& out, std::size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

uint16_t get16(const std::vector<uint8_t>& in, std::size_t at) {
    return static_cast<uint16_t>((in[at] << 8) | in[at + 1]);
}

// Bytes 2 and 3, the length, stay zero here because texts may still be appended. The size must be
// at least 10 for the result word to fit.
std::vector<uint8_t> header(uint16_t sequence, uint16_t opcode, uint16_t result, std::size_t size) {
    std::vector<uint8_t> out(size, 0);
    out[0] = 0x27;
    out[1] = 0xFF;
    put16(out, 4, sequence);
    put16(out, 6, opcode);
    put16(out, 8, result);
    return out;
}

// Must run after the last addText, since the length it stores is the buffer's final size.
void finish(std::vector<uint8_t>& out) { put16(out, 2, static_cast<uint16_t>(out.size())); }

// Appends a NUL-terminated text and returns its offset; 0 for an empty text.
uint16_t addText(std::vector<uint8_t>& out, const std::string& text) {
    if (text.empty()) return 0;
    const auto at = static_cast<uint16_t>(out.size());
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return at;
}

// Stops at the NUL or at the end of the packet, so an offset past the end gives an empty text.
std::string textAt(const std::vector<uint8_t>& in, std::size_t at) {
    std::string s;
    while (at < in.size() && in[at] != 0) s.push_back(static_cast<char>(in[at++]));
    return s;
}

} // namespace

FakeDanteDevice::FakeDanteDevice(const std::string& address, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("fake Dante device cannot bind " + address);
    }
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, so the thread finds the socket bound.
    thread_ = std::thread([this] { run(); });
}

FakeDanteDevice::~FakeDanteDevice() {
    running_ = false;
    // The join comes before the close so that the thread cannot poll or send on a closed
    // descriptor.
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
}

void FakeDanteDevice::setTxChannels(std::vector<std::string> names) {
    std::lock_guard<std::mutex> lock(mutex_);
    tx_ = std::move(names);
}
void FakeDanteDevice::setRxChannels(std::vector<RxChannel> channels) {
    std::lock_guard<std::mutex> lock(mutex_);
    rx_ = std::move(channels);
}
void FakeDanteDevice::setReportedCounts(int tx, int rx) {
    std::lock_guard<std::mutex> lock(mutex_);
    reportedTx_ = tx;
    reportedRx_ = rx;
}
void FakeDanteDevice::setMode(Mode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
}
void FakeDanteDevice::setRoutingResult(uint16_t word) {
    std::lock_guard<std::mutex> lock(mutex_);
    routingResult_ = word;
}
void FakeDanteDevice::setSilentFromPage(int page) {
    std::lock_guard<std::mutex> lock(mutex_);
    silentFromPage_ = page;
}
void FakeDanteDevice::setRecordsPerPage(std::size_t records) {
    std::lock_guard<std::mutex> lock(mutex_);
    recordsPerPage_ = records;
}

std::vector<FakeDanteDevice::Request> FakeDanteDevice::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t FakeDanteDevice::requestCount(uint16_t opcode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Request& r : requests_) n += r.opcode == opcode;
    return n;
}

std::vector<FakeDanteDevice::RxChannel> FakeDanteDevice::rxChannels() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rx_;
}

void FakeDanteDevice::run() {
    std::vector<uint8_t> buffer(9000);
    while (running_) {
        pollfd p{fd_, POLLIN, 0};
        // The timeout lets the loop look at running_ about every 50 ms when no traffic comes,
        // which bounds how long the destructor waits.
        if (::poll(&p, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // answer reads the sequence at byte 4 and the opcode at byte 6, so it needs 8 bytes;
        // shorter datagrams are dropped unrecorded.
        if (n < 8) continue;
        std::vector<uint8_t> request(buffer.begin(), buffer.begin() + n);
        std::vector<uint8_t> reply = answer(request);
        if (!reply.empty())
            ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}

// Builds the reply under the lock; an empty vector tells run to send nothing.
std::vector<uint8_t> FakeDanteDevice::answer(const std::vector<uint8_t>& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint16_t seq = get16(request, 4);
    const uint16_t opcode = get16(request, 6);
    // Recorded before a mode can suppress the reply, so requestCount includes requests left
    // unanswered.
    requests_.push_back({seq, opcode, request});
    if (mode_ == Mode::Silent) return {};
    // Returns before finish, which would overwrite the false length with the true one.
    if (mode_ == Mode::ShortReplies) {
        std::vector<uint8_t> out = header(seq, opcode, routingResult_, 10);
        put16(out, 2, 40); // declares more than it carries
        return out;
    }
    // The request just recorded is counted, so the first, third and fifth get a shifted sequence
    // (7 becomes 107), and a repeat straight after gets the matching one.
    const uint16_t replySeq = mode_ == Mode::WrongSequenceFirst && requests_.size() % 2 == 1
                                  ? static_cast<uint16_t>(seq + 100)
                                  : seq;
    std::vector<uint8_t> out;
    if (opcode == 0x1000) {
        out = header(replySeq, opcode, 1, 24);
        // A negative override means the list's own size: with counts 64 and -1 and two receive
        // channels, the reply says 64 and 2.
        put16(out, 12, static_cast<uint16_t>(reportedTx_ >= 0 ? reportedTx_ : static_cast<int>(tx_.size())));
        put16(out, 14, static_cast<uint16_t>(reportedRx_ >= 0 ? reportedRx_ : static_cast<int>(rx_.size())));
    } else if (opcode == 0x2000 || opcode == 0x3000) {
        const uint16_t first = get16(request, 12);
        // Channels count from 1 and a page spans 16: first channel 1 is page 0, 17 is page 1.
        // recordsPerPage_ does not change this numbering.
        const int page = (first - 1) / 16;
        if (silentFromPage_ >= 0 && page >= silentFromPage_) return {};
        const bool rx = opcode == 0x3000;
        const std::size_t total = rx ? rx_.size() : tx_.size();
        const std::size_t recordSize = rx ? 20 : 8;
        std::size_t count = 0;
        // With 20 channels and a cap of 16, first 17 gives 4 records. A first channel past the end
        // gives none and a bare 12-byte reply.
        for (std::size_t c = first; c <= total && count < recordsPerPage_; ++c) ++count;
        // The records are allocated in full before texts are added, so the texts land behind the
        // last record: with two 20-byte records the first text starts at offset 52.
        out = header(replySeq, opcode, 1, 12 + count * recordSize);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t channel = first + i;
            const std::size_t at = 12 + i * recordSize;
            put16(out, at, static_cast<uint16_t>(channel));
            if (rx) {
                const RxChannel& c = rx_[channel - 1];
                put16(out, at + 6, addText(out, c.txChannel));
                put16(out, at + 8, addText(out, c.txDevice));
                put16(out, at + 10, addText(out, c.name));
                put16(out, at + 14, c.status);
            } else {
                put16(out, at + 6, addText(out, tx_[channel - 1]));
            }
        }
    } else if (opcode == 0x3010 && request.size() >= 54) {
        const uint16_t channel = get16(request, 12);
        // The list changes only when the scripted result is 1 and the channel exists; the reply
        // carries the scripted result either way.
        if (routingResult_ == 1 && channel >= 1 && channel <= rx_.size()) {
            rx_[channel - 1].txChannel = textAt(request, get16(request, 14));
            rx_[channel - 1].txDevice = textAt(request, get16(request, 16));
            rx_[channel - 1].status = 9;
        }
        out = header(replySeq, opcode, routingResult_, 10);
    } else if (opcode == 0x3014 && request.size() >= 16) {
        // The channel number sits at byte 14 here, not at byte 12 as in the 0x3010 request.
        const uint16_t channel = get16(request, 14);
        if (routingResult_ == 1 && channel >= 1 && channel <= rx_.size()) {
            rx_[channel - 1].txChannel.clear();
            rx_[channel - 1].txDevice.clear();
            rx_[channel - 1].status = 0;
        }
        out = header(replySeq, opcode, routingResult_, 10);
    } else {
        return {};
    }
    finish(out);
    return out;
}

} // namespace tvq::test
