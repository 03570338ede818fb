/*
 * Runs the request and reply exchange against a scripted UDP device on loopback. The device's
 * thread receives a request, counts it and calls the script, which decides what goes back and from
 * which socket, while the test thread blocks in rixa_transact. The tests then look at the result,
 * the reply and the number of requests, which shows whether the exchange waited on, asked again or
 * gave up. Whatever a script captures must outlive the device, because the script runs on the
 * device's thread.
 */
#include "facility/rixa/DanteTransact.h"
#include "facility/rixa/DanteWire.h"
#include "support/Eventually.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace rixa;

namespace {

// A scripted device: for each request received it runs the script, which may send any
// datagrams back (from its own socket or another one).
class ScriptedDevice {
public:
    using Script = std::function<void(int fd, const sockaddr_in& from, const std::vector<uint8_t>& request)>;

    // The address is zeroed, so the port is 0 and the system picks a free one; getsockname reads
    // it back for port(). The thread starts last, when the socket is bound and the members it uses
    // are set.
    explicit ScriptedDevice(Script script) : script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: the thread is told to stop and joined before the descriptor is closed, or
    // it could poll a closed or reused number. An idle thread notices the flag within about 20 ms.
    ~ScriptedDevice() {
        running_ = false;
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }
    int received() const { return received_; }

private:
    void run() {
        uint8_t buffer[2048];
        while (running_) {
            pollfd p{fd_, POLLIN, 0};
            // The timeout lets the loop look at running_ even when no request comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0) continue;
            // Counted before the script runs, so a caller that has received an answer already
            // finds its request in received().
            ++received_;
            script_(fd_, from, std::vector<uint8_t>(buffer, buffer + n));
        }
    }
    Script script_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<int> received_{0};
    std::thread thread_;
};

// From 10 bytes up this writes a header with the length in bytes 2-3 and the request's sequence
// number plus seqDelta in bytes 4-5. A shorter reply copies the start of the request, so its
// sequence number is right and only its size is wrong. The request must be at least as long as
// that copy.
std::vector<uint8_t> replyTo(const std::vector<uint8_t>& request, std::size_t size, int seqDelta = 0) {
    std::vector<uint8_t> out(size, 0);
    if (size >= 10) {
        out[2] = static_cast<uint8_t>(size >> 8);
        out[3] = static_cast<uint8_t>(size & 0xFF);
        const uint16_t seq = static_cast<uint16_t>(((request[4] << 8) | request[5]) + seqDelta);
        out[4] = static_cast<uint8_t>(seq >> 8);
        out[5] = static_cast<uint8_t>(seq & 0xFF);
        out[9] = 1;
    } else {
        for (std::size_t i = 0; i < size; ++i) out[i] = request[i];
    }
    return out;
}

void sendBack(int fd, const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// 500 ms of waiting per attempt and 2 repeats, so an unanswered exchange makes three attempts and
// takes about 1.5 seconds.
TransactSettings settings() { return TransactSettings{500, 2, ""}; }

// A socket closed only after everything using it: declared before the device whose script
// sends on it, it outlives the device's thread.
struct OwnedSocket {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ~OwnedSocket() { ::close(fd); }
};

} // namespace

TEST(DanteTransact, SilentDeviceIsAskedThreeTimesThenFails) {
    ScriptedDevice device([](int, const sockaddr_in&, const std::vector<uint8_t>&) {});
    std::vector<uint8_t> reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rixa_transact(settings(), {"127.0.0.1", device.port()}, buildChannelCountsRequest(3), 3, reply));
    const auto took = std::chrono::steady_clock::now() - start;
    // The device's thread may count the last request after the exchange gave up.
    EXPECT_TRUE(tvq::test::eventually([&] { return device.received() == 3; })) << device.received();
    // Three waits of 500 ms make 1500 ms; the bound leaves 100 ms for timer inaccuracy.
    EXPECT_GE(took, std::chrono::milliseconds(1400));
}

TEST(DanteTransact, ShortAndWrongSequenceDatagramsAreIgnored) {
    ScriptedDevice device([](int fd, const sockaddr_in& from, const std::vector<uint8_t>& req) {
        // In order: the right sequence number but one byte short of a header, a full reply
        // numbered 78 instead of 77, then the smallest acceptable reply.
        sendBack(fd, from, replyTo(req, 9));
        sendBack(fd, from, replyTo(req, 24, 1));
        sendBack(fd, from, replyTo(req, 10));
    });
    std::vector<uint8_t> reply;
    ASSERT_TRUE(rixa_transact(settings(), {"127.0.0.1", device.port()}, buildChannelCountsRequest(77), 77, reply));
    EXPECT_EQ(reply.size(), 10u);
    // One request in total: the ignored datagrams neither ended the wait nor caused a repeat.
    EXPECT_EQ(device.received(), 1);
}

TEST(DanteTransact, RepliesFromAnotherSenderAreNotAccepted) {
    const OwnedSocket intruder;
    // The descriptor is copied into the script. Its socket is not bound, so the system gives it a
    // port of its own at the first send, different from the device's.
    ScriptedDevice device([fd = intruder.fd](int, const sockaddr_in& from, const std::vector<uint8_t>& req) {
        // Right sequence number, wrong source port.
        sendBack(fd, from, replyTo(req, 24));
    });
    std::vector<uint8_t> reply;
    EXPECT_FALSE(rixa_transact(settings(), {"127.0.0.1", device.port()}, buildChannelCountsRequest(5), 5, reply));
    // The foreign replies count as silence, so all three attempts are made.
    EXPECT_TRUE(tvq::test::eventually([&] { return device.received() == 3; })) << device.received();
}

TEST(DanteTransact, OversizedDatagramFailsTheExchange) {
    ScriptedDevice device([](int fd, const sockaddr_in& from, const std::vector<uint8_t>& req) {
        // One byte more than the receive buffer holds. The sequence number is right, so the size
        // alone decides.
        sendBack(fd, from, replyTo(req, kReceiveBufferSize + 1));
    });
    std::vector<uint8_t> reply;
    EXPECT_FALSE(rixa_transact(settings(), {"127.0.0.1", device.port()}, buildChannelCountsRequest(5), 5, reply));
    // Unlike silence, an oversized reply ends the exchange at once, without a repeat.
    EXPECT_EQ(device.received(), 1);
}

TEST(DanteTransact, UnparsableAddressFails) {
    std::vector<uint8_t> reply;
    EXPECT_FALSE(rixa_transact(settings(), {"not-an-address", 4440}, buildChannelCountsRequest(1), 1, reply));
}
