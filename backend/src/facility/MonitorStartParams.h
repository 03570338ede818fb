#pragma once
#include <cstdint>
#include <string>

namespace tvq {

// What a browser asks to hear: one multicast RTP stream of linear PCM and two of its channels.
struct MonitorStartParams {
    std::string multicastIp; // IPv4 multicast group, dotted decimal
    uint16_t port = 0;
    std::string codec = "L24"; // "L24"/"l24": 24-bit samples; anything else: 16-bit
    int sampleRate = 48000;
    int channels = 2;
    int left = 0; // channel index from 0
    int right = 1;
};

} // namespace tvq
