#include "nodes/common/EphemeralUdpSocket.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using tvq::nodes::ephemeralUdpSocket;

// Nodes that listen on a port the system picks each get a port of their own. With SO_REUSEADDR
// the system hands out ports that such sockets hold already: about 14 shared pairs among 900
// sockets, so the test fails with near certainty if it comes back. 900 stays below the common
// limit of 1024 open files.
TEST(EphemeralUdpSocket, EverySocketHasAPortOfItsOwn) {
    std::vector<Poco::Net::DatagramSocket> sockets;
    std::set<Poco::UInt16> ports;
    for (int i = 0; i < 900; ++i) {
        sockets.push_back(ephemeralUdpSocket(false));
        const Poco::UInt16 port = sockets.back().address().port();
        EXPECT_TRUE(ports.insert(port).second) << "port " << port << " handed out twice, socket " << i;
    }
}
