/*
 * Exercises batched UDP receiving and sending over loopback sockets. The receiving tests queue
 * datagrams first and then check what a batch hands out: payloads, senders, order and errors. The
 * sending tests mix in one datagram that is too large and check that its neighbours still arrive.
 * Payloads that are empty or contain a zero byte run through both directions, since length and not
 * content marks where a datagram ends.
 */
#include "nodes/common/DatagramBatch.h"

#include "support/UdpPeer.h"

#include <Poco/Net/NetException.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using tvq::nodes::DatagramReceiveBatch;
using tvq::nodes::sendDatagramNow;
using tvq::nodes::sendDatagrams;
using tvq::nodes::sendDatagramsNow;
using tvq::test::UdpPeer;

namespace {

// Sends the payloads from `from` to `to` and waits until `to` can read.
void feed(UdpPeer& from, UdpPeer& to, const std::vector<std::string>& payloads) {
    for (const auto& payload : payloads) from.sendTo(payload, to.port());
    // A failed assertion here leaves only this helper; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(to.socket.poll(Poco::Timespan(2, 0), Poco::Net::Socket::SELECT_READ));
}

} // namespace

TEST(DatagramReceiveBatch, TakesWhatIsWaitingInOrderWithSenders) {
    UdpPeer receiver, a, b;
    auto batch = std::make_unique<DatagramReceiveBatch>();
    EXPECT_EQ(batch->receive(receiver.socket), 0) << "nothing waiting: no wait either";

    // Longer than a slot by 100 bytes, so exactly those must be missing from the received payload.
    const std::string cut(DatagramReceiveBatch::kSlotBytes + 100, 'x');
    // The explicit length 3 keeps the zero byte inside the string; without it the text would end
    // after "t".
    feed(a, receiver, {"one", "", std::string("t\0o", 3)});
    feed(b, receiver, {cut});
    int got = 0;
    std::vector<std::string> payloads;
    std::vector<uint16_t> ports;
    // One call may return only part of the four datagrams, so the loop collects until it has them.
    // The limit of ten rounds keeps a lost datagram from hanging the test.
    for (int round = 0; round < 10 && got < 4; ++round) {
        const int n = batch->receive(receiver.socket);
        for (int i = 0; i < n; ++i) {
            // Payload and port are copied out at once, because the next receive fills the same
            // slots again.
            payloads.emplace_back(batch->payload(i));
            ports.push_back(Poco::Net::SocketAddress(batch->sender(i), batch->senderLength(i)).port());
        }
        got += n;
    }
    ASSERT_EQ(got, 4);
    EXPECT_EQ(payloads[0], "one");
    EXPECT_EQ(payloads[1], "") << "an empty datagram is a datagram of length 0";
    EXPECT_EQ(payloads[2], std::string("t\0o", 3));
    EXPECT_EQ(payloads[3], cut.substr(0, DatagramReceiveBatch::kSlotBytes)) << "cut like a plain receive";
    EXPECT_EQ(ports, (std::vector<uint16_t>{a.port(), a.port(), a.port(), b.port()}));
}

TEST(DatagramReceiveBatch, MoreThanOneBatchWaiting) {
    UdpPeer receiver, sender;
    std::vector<std::string> sent;
    // Each payload is its own index, so order can be read from the text. The first call fills
    // every slot, and the second returns the remaining 3, starting with the text of kSlots in slot
    // 0.
    for (int i = 0; i < DatagramReceiveBatch::kSlots + 3; ++i) sent.push_back(std::to_string(i));
    feed(sender, receiver, sent);
    auto batch = std::make_unique<DatagramReceiveBatch>();
    EXPECT_EQ(batch->receive(receiver.socket), DatagramReceiveBatch::kSlots);
    EXPECT_EQ(batch->payload(DatagramReceiveBatch::kSlots - 1), std::to_string(DatagramReceiveBatch::kSlots - 1));
    EXPECT_EQ(batch->receive(receiver.socket), 3);
    EXPECT_EQ(batch->payload(0), std::to_string(DatagramReceiveBatch::kSlots));
}

TEST(DatagramReceiveBatch, FailuresThrowWhatPocoThrows) {
    uint16_t closedPort = 0;
    {
        UdpPeer gone;
        // Leaving this block closes the socket, which gives a port number with no receiver behind
        // it.
        closedPort = gone.port();
    }
    // A connected socket learns of the refusal (ICMP port unreachable) and reports it on the next read.
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    socket.connect(Poco::Net::SocketAddress("127.0.0.1", closedPort));
    socket.sendBytes("x", 1);
    // Waits until the refusal has arrived; without this the first receive could find nothing and
    // return 0 instead of throwing.
    ASSERT_TRUE(socket.poll(Poco::Timespan(2, 0), Poco::Net::Socket::SELECT_ERROR | Poco::Net::Socket::SELECT_READ));
    auto batch = std::make_unique<DatagramReceiveBatch>();
    EXPECT_THROW(batch->receive(socket), Poco::Net::ConnectionRefusedException);
    EXPECT_EQ(batch->receive(socket), 0) << "the error is reported once";
}

TEST(SendDatagrams, SendsAllInOrderAndReportsOnlyTheFailedOne) {
    // The thread's blocking send and a writer's send that never blocks behave alike while the
    // kernel takes every datagram.
    for (const bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "sendDatagrams" : "sendDatagramsNow");
        UdpPeer receiver;
        Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), false);
        std::deque<std::string> datagrams;
        for (int i = 0; i < 150; ++i) datagrams.push_back("d" + std::to_string(i));  // more than one system call
        // Placed in the middle, so 70 datagrams before it and 79 after it must still arrive.
        datagrams[70] = std::string(70000, 'x');  // over the UDP limit: EMSGSIZE
        // An empty datagram straight after the failed one shows that sending resumes at the right
        // place and does not take length 0 for an error or an end.
        datagrams[71] = "";
        std::vector<std::string> errors;
        const Poco::Net::SocketAddress to("127.0.0.1", receiver.port());
        const auto onError = [&](const Poco::Exception& e) { errors.push_back(e.displayText()); };
        // The non-blocking call returns 150 although one datagram failed: its count includes those
        // reported through onError, not just the ones sent.
        if (blocking)
            sendDatagrams(socket, to, datagrams, onError);
        else
            EXPECT_EQ(sendDatagramsNow(socket, to, datagrams, onError), datagrams.size());
        ASSERT_EQ(errors.size(), 1u);
        for (int i = 0; i < 150; ++i) {
            if (i == 70) continue;
            // Reads in sending order, so a swapped or skipped datagram shows up at its index.
            EXPECT_EQ(receiver.receive(), i == 71 ? "" : "d" + std::to_string(i));
        }
        // Nothing may be left after the 149 expected ones, which rules out a datagram sent twice
        // around the failure.
        EXPECT_TRUE(receiver.nothingWaiting());
    }
}

TEST(SendDatagramNow, SendsOneDatagramOrGivesTheErrorCode) {
    UdpPeer receiver;
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    const Poco::Net::SocketAddress to("127.0.0.1", receiver.port());
    // Returns 0 for success and not the number of bytes, so the empty datagram below gives the
    // same result as this one of 4 bytes.
    EXPECT_EQ(sendDatagramNow(socket, to, std::string("o\0ne", 4)), 0);
    EXPECT_EQ(sendDatagramNow(socket, to, ""), 0);
    EXPECT_EQ(sendDatagramNow(socket, to, std::string(70000, 'x')), EMSGSIZE) << "nothing sent, nothing thrown";
    EXPECT_EQ(receiver.receive(), std::string("o\0ne", 4));
    EXPECT_EQ(receiver.receive(), "");
    // Only the two good datagrams arrived; the oversized one did not go out in a shortened form.
    EXPECT_TRUE(receiver.nothingWaiting());
}
