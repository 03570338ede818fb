// The monitor's RTP reader on arbitrary datagrams and stream formats.
#include "facility/MonitorRtpReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first three bytes choose the format; the rest is the datagram.
    const int channels = 1 + data[0] % 64;
    const tvq::MonitorRtpReader reader(data[1] & 1 ? "L24" : "L16", channels, int(data[1] >> 1) - 8,
                                       int(data[2]) - 8);
    std::vector<float> out;
    const std::size_t frames = reader.append(data + 3, size - 3, out);
    if (out.size() != 2 * frames)
        __builtin_trap();
    for (float v : out)
        if (!(v >= -1.0f && v < 1.0f))
            __builtin_trap();
    return 0;
}
