#pragma once
// Monitor tests join multicast groups and gather ICE candidates: they run in a network
// namespace of their own (veth pair tvqa 10.77.0.1 <-> tvqb 10.77.0.2), never on the host's.
#include "service/PrivateNetwork.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <netinet/in.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tvq::test {

// Sends RTP to a group out of tvqb. A copy sent across the veth pair would arrive with a local
// source address and be dropped, so receivers hear the host's own loopback copy on tvqb.
class RtpSender {
public:
    RtpSender() : socket_(Poco::Net::SocketAddress(PrivateNetwork::clientAddress, 0))
    {
        in_addr local{};
        local.s_addr = inet_addr(PrivateNetwork::clientAddress);
        socket_.impl()->setRawOption(IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
    }
    // One RTP datagram of `frames` stereo L24 sample frames, all samples `value`.
    void sendL24(const std::string& group, uint16_t port, int frames, int channels = 2, int32_t value = 0x100000)
    {
        std::vector<uint8_t> d = {0x80, 97, uint8_t(seq_ >> 8), uint8_t(seq_), 0, 0, 0, 0, 1, 2, 3, 4};
        ++seq_;
        for (int i = 0; i < frames * channels; ++i)
            d.insert(d.end(), {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
        socket_.sendTo(d.data(), int(d.size()), Poco::Net::SocketAddress(group, port));
    }

private:
    Poco::Net::DatagramSocket socket_;
    uint16_t seq_ = 0;
};

// Whether any interface of this namespace is a member of the group (/proc/net/igmp).
inline bool groupJoined(const std::string& group)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(group.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", d, c, b, a); // kernel prints it little-endian
    std::ifstream igmp("/proc/net/igmp");
    std::string word;
    while (igmp >> word)
        if (word == hex)
            return true;
    return false;
}

} // namespace tvq::test
