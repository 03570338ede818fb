#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvq {

// Reads a channel pair out of RTP datagrams of linear PCM (L24 or L16, big-endian,
// interleaved sample frames). No socket here: the receive thread hands it datagrams.
class MonitorRtpReader {
public:
    // Any codec text other than exactly "L24" or "l24" means 16-bit samples; the two channel
    // indexes are clamped into 0 .. channels-1. channels must be 1..64 (see validChannels).
    MonitorRtpReader(const std::string& codec, int channels, int left, int right);

    static bool validChannels(int channels) { return channels >= 1 && channels <= 64; }

    struct Payload {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    // Where the payload of an RTP version 2 datagram sits: after the CSRC list and any header
    // extension, without padding. False for anything else (another version, a header or
    // padding that does not fit, no payload left).
    static bool locatePayload(const uint8_t* data, std::size_t length, Payload& out);

    // Appends left, right, left, right... as floats in [-1, 1) for every whole sample frame
    // of the datagram's payload; bytes of an unfinished last frame are ignored. Returns the
    // number of sample frames read (0 for a datagram that is dropped).
    std::size_t append(const uint8_t* data, std::size_t length, std::vector<float>& out) const;

    int sampleWidth() const { return sampleWidth_; }
    std::size_t frameSize() const { return frameSize_; }
    std::size_t leftOffset() const { return leftOffset_; }
    std::size_t rightOffset() const { return rightOffset_; }

private:
    float sampleAt(const uint8_t* p) const;

    int sampleWidth_;
    std::size_t frameSize_;
    std::size_t leftOffset_;
    std::size_t rightOffset_;
};

} // namespace tvq
