// The kernel's evidence a reply's pace reads: a client that reads nothing closes its window; one
// that reads takes the queued bytes.

#include "support/HangDeadline.h"

#include "service/front/TcpSendState.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tvq {
namespace {

using namespace std::chrono_literals;

// Looks at the sender's state until `done` holds or the hang deadline passes.
TcpSendState waitForState(int fd, const std::function<bool(const TcpSendState&)>& done) {
    const auto until = std::chrono::steady_clock::now() + test::kHangDeadline;
    TcpSendState state = TcpSendState::of(fd);
    while (!done(state) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);  // polls the kernel's state, waits for no event
        state = TcpSendState::of(fd);
    }
    return state;
}

void fill(Poco::Net::StreamSocket& sender) {
    const std::string piece(65536, 'x');
    sender.setBlocking(false);
    try {
        while (sender.sendBytes(piece.data(), int(piece.size())) > 0) {
        }
    } catch (const Poco::Exception&) {
    }
}

TEST(TcpSendState, AClientThatReadsNothingClosesItsWindowAndOneThatReadsTakesTheBytes) {
    Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
    Poco::Net::StreamSocket client;
    client.connect(listener.address());
    Poco::Net::StreamSocket sender = listener.acceptConnection();
    const int fd = sender.impl()->sockfd();

    fill(sender);
    const TcpSendState stalled = waitForState(fd, [](const TcpSendState& s) { return s.windowClosed; });
    ASSERT_TRUE(stalled.detailed) << "this kernel tells no receive window";
    EXPECT_TRUE(stalled.windowClosed);
    EXPECT_GT(stalled.queued, 0u);
    const TcpSendState later = TcpSendState::of(fd);
    EXPECT_TRUE(later.windowClosed);
    EXPECT_EQ(later.queued, stalled.queued) << "nothing was taken";

    char buffer[65536];
    client.setBlocking(false);
    try {
        while (client.receiveBytes(buffer, sizeof buffer) > 0) {
        }
    } catch (const Poco::Exception&) {
    }
    const TcpSendState taken = waitForState(fd, [&](const TcpSendState& s) { return s.queued < later.queued; });
    EXPECT_LT(taken.queued, later.queued);
}

}  // namespace
}  // namespace tvq
