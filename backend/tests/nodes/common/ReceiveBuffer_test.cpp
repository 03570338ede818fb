/*
 * Compares the receive buffer a UDP socket reports with the limit of the running kernel.
 */
#include "nodes/common/ReceiveBuffer.h"

#include <Poco/Net/DatagramSocket.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using tvq::nodes::requestReceiveBuffer;

namespace {

// Gives 0 if the file cannot be read, which the caller's assertion catches.
int rmemMax() {
    std::ifstream in("/proc/sys/net/core/rmem_max");
    int value = 0;
    in >> value;
    return value;
}

} // namespace

// Linux caps the request at net.core.rmem_max and reports twice the size (bookkeeping).
TEST(ReceiveBuffer, GetsWhatTheKernelAllowsUpToTheRequest) {
    const int cap = rmemMax();
    ASSERT_GT(cap, 0);
    for (const int asked : {64 * 1024, 4 * 1024 * 1024}) {
        Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), true, false);
        // With a cap of 212992, asking for 65536 gives 131072 and asking for 4194304 gives 425984.
        EXPECT_EQ(requestReceiveBuffer(socket, asked), 2 * std::min(asked, cap)) << asked;
    }
}

TEST(ReceiveBuffer, ClosedSocketGivesZero) {
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), true, false);
    socket.close();
    // A closed socket is reported as 0, not by an exception.
    EXPECT_EQ(requestReceiveBuffer(socket), 0);
}
