/*
 * Turns one RTP datagram of interleaved PCM into left/right float pairs. The constructor fixes the
 * byte layout of a sample frame once; append then lets locatePayload find the payload's bounds and
 * steps through it frame by frame, with sampleAt decoding the two chosen channels. Nothing changes
 * after construction, so no datagram affects how the next is read.
 */
#include "facility/MonitorRtpReader.h"

#include <algorithm>

namespace tvq {

namespace {

constexpr std::size_t kFixedHeader = 12;

// With two channels, index 5 becomes 1 and -3 becomes 0; a channel count below 1 is treated as one
// channel.
std::size_t clampedChannel(int index, int channels)
{
    return std::size_t(std::min(std::max(index, 0), std::max(channels, 1) - 1));
}

} // namespace

// For L24 with 8 channels, left 2 and right 3: width 3, frame size 24, offsets 6 and 9.
MonitorRtpReader::MonitorRtpReader(const std::string& codec, int channels, int left, int right)
    : sampleWidth_(codec == "L24" || codec == "l24" ? 3 : 2),
      frameSize_(std::size_t(std::max(channels, 1)) * std::size_t(sampleWidth_)),
      leftOffset_(clampedChannel(left, channels) * std::size_t(sampleWidth_)),
      rightOffset_(clampedChannel(right, channels) * std::size_t(sampleWidth_))
{
}

bool MonitorRtpReader::locatePayload(const uint8_t* data, std::size_t length, Payload& out)
{
    if (length < kFixedHeader || (data[0] >> 6) != 2)
        return false;
    std::size_t header = kFixedHeader + 4u * (data[0] & 0x0F);
    if (data[0] & 0x10) { // header extension: 4-byte head, then its length in 32-bit words
        if (length < header + 4)
            return false;
        header += 4 + 4u * ((std::size_t(data[header + 2]) << 8) | data[header + 3]);
    }
    std::size_t end = length;
    if (data[0] & 0x20) { // padding: the last byte counts the padding bytes, itself included
        const std::size_t padding = data[length - 1];
        if (padding == 0 || padding > length)
            return false;
        end = length - padding;
    }
    // Also catches a CSRC list or extension that runs past the datagram, since header was not
    // compared with length after it last grew.
    if (end <= header)
        return false;
    out.offset = header;
    out.length = end - header;
    return true;
}

float MonitorRtpReader::sampleAt(const uint8_t* p) const
{
    if (sampleWidth_ == 3) {
        int32_t v = (int32_t(p[0]) << 16) | (int32_t(p[1]) << 8) | int32_t(p[2]);
        // Sign extension from 24 bits: 0xFFFFFF becomes -1, and 0x800000 becomes -8388608, which
        // scales to -1.0.
        if (v & 0x800000)
            v -= 0x1000000;
        return float(v) * (1.0f / 8388608.0f);
    }
    const auto v = int16_t(uint16_t((uint16_t(p[0]) << 8) | p[1]));
    return float(v) * (1.0f / 32768.0f);
}

std::size_t MonitorRtpReader::append(const uint8_t* data, std::size_t length, std::vector<float>& out) const
{
    Payload payload;
    if (!locatePayload(data, length, payload))
        return 0;
    const std::size_t frames = payload.length / frameSize_;
    const uint8_t* frame = data + payload.offset;
    for (std::size_t i = 0; i < frames; ++i, frame += frameSize_) {
        out.push_back(sampleAt(frame + leftOffset_));
        out.push_back(sampleAt(frame + rightOffset_));
    }
    return frames;
}

} // namespace tvq
