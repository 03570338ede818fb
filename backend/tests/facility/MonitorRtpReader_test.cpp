/*
 * Feeds hand-built RTP datagrams to MonitorRtpReader and checks the interleaved stereo floats it
 * appends. The helpers rtp() and l24Frames() build header and payload, so a test only states what
 * differs. Sample width, channel offsets and payload location are checked separately, then
 * together through append(). No socket is involved.
 */
#include "facility/MonitorRtpReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tvq {
namespace {

// An RTP version 2 header with the given first byte and CSRC count, then the payload.
std::vector<uint8_t> rtp(std::vector<uint8_t> payload, uint8_t firstByte = 0x80)
{
    std::vector<uint8_t> d = {firstByte, 96, 0, 1, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
    // The low four bits of the first byte are the CSRC count, and each entry takes 4 bytes. With
    // 0x82 the header grows to 12 + 2 * 4 = 20 bytes.
    d.resize(12 + 4u * (firstByte & 0x0F), 0xEE);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

std::vector<uint8_t> l24Frames(int channels, int frames)
{
    // channel c of frame f holds (f * 16 + c) in its lowest byte
    std::vector<uint8_t> p;
    // The byte wraps from frame 16 on (16 * 16 = 256), so only short runs have distinct values.
    // The tests with 48 frames check lengths and counts, not samples.
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            p.insert(p.end(), {0, 0, uint8_t(f * 16 + c)});
    return p;
}

// Only the three characters L24, in either case, select 3 bytes. A trailing space or an empty
// codec falls back to 2.
TEST(MonitorRtpReaderTest, SampleWidthFollowsTheCodecTextExactly)
{
    const struct {
        const char* codec;
        int width;
    } cases[] = {{"L24", 3}, {"l24", 3}, {"L16", 2}, {"", 2}, {"L24 ", 2}, {"L2", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(MonitorRtpReader(c.codec, 2, 0, 1).sampleWidth(), c.width) << '"' << c.codec << '"';
}

TEST(MonitorRtpReaderTest, ChannelIndexesAreClamped)
{
    // Offsets are the clamped channel times 3 bytes. With 8 channels, -3 becomes 0 and 99 becomes
    // 7, giving offsets 0 and 21. A mono source uses channel 0 for both sides.
    const struct {
        int channels, left, right;
        std::size_t leftOffset, rightOffset;
    } cases[] = {{1, 0, 1, 0, 0}, {8, -3, 99, 0, 21}, {8, 2, 7, 6, 21}, {64, 63, 64, 189, 189}};
    for (const auto& c : cases) {
        const MonitorRtpReader r("L24", c.channels, c.left, c.right);
        EXPECT_EQ(r.leftOffset(), c.leftOffset);
        EXPECT_EQ(r.rightOffset(), c.rightOffset);
        EXPECT_EQ(r.frameSize(), std::size_t(3 * c.channels));
    }
    EXPECT_FALSE(MonitorRtpReader::validChannels(0));
    EXPECT_FALSE(MonitorRtpReader::validChannels(65));
    EXPECT_TRUE(MonitorRtpReader::validChannels(1));
    EXPECT_TRUE(MonitorRtpReader::validChannels(64));
}

TEST(MonitorRtpReaderTest, PicksTheChosenPairFromEveryFrame)
{
    const MonitorRtpReader r("L24", 8, 2, 5);
    std::vector<float> out;
    ASSERT_EQ(r.append(rtp(l24Frames(8, 3)).data(), rtp(l24Frames(8, 3)).size(), out), 3u);
    ASSERT_EQ(out.size(), 6u);
    const float unit = 1.0f / 8388608.0f;
    // Output is left, right for each frame, so out[4] and out[5] belong to frame 2, whose samples
    // start at 2 * 16 = 32.
    EXPECT_FLOAT_EQ(out[0], 2 * unit);
    EXPECT_FLOAT_EQ(out[1], 5 * unit);
    EXPECT_FLOAT_EQ(out[4], (32 + 2) * unit);
    EXPECT_FLOAT_EQ(out[5], (32 + 5) * unit);
}

TEST(MonitorRtpReaderTest, ExtremeSamplesScaleToTheFullRange)
{
    // Both readers append to the same vector, so the L16 results follow the L24 ones. Dividing by
    // 2^23 or 2^15 makes the lowest sample exactly -1, while the highest stays one step below 1.
    std::vector<float> out;
    const auto d24 = rtp({0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00});
    MonitorRtpReader("L24", 2, 0, 1).append(d24.data(), d24.size(), out);
    const auto d16 = rtp({0x80, 0x00, 0x7F, 0xFF});
    MonitorRtpReader("L16", 2, 0, 1).append(d16.data(), d16.size(), out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[0], 8388607.0f / 8388608.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
    EXPECT_FLOAT_EQ(out[2], -1.0f);
    EXPECT_FLOAT_EQ(out[3], 32767.0f / 32768.0f);
}

TEST(MonitorRtpReaderTest, PayloadBoundaries)
{
    std::vector<uint8_t> withExtension = rtp({}, 0x90);
    // The extension is a 4-byte header plus one 4-byte word, so the payload moves from offset 12
    // to 20.
    withExtension.insert(withExtension.end(), {0xBE, 0xDE, 0, 1, 9, 9, 9, 9}); // one word of extension
    const auto frames = l24Frames(2, 2);
    withExtension.insert(withExtension.end(), frames.begin(), frames.end());

    std::vector<uint8_t> padded = rtp(l24Frames(2, 2), 0xA0);
    padded.insert(padded.end(), {0, 0, 0, 4}); // 4 bytes of padding, counted in the last one

    // Offset and length are compared only for accepted datagrams. The plain one holds 48 frames *
    // 2 channels * 3 bytes = 288. A datagram whose payload comes out empty is refused, as is
    // padding of 0 bytes.
    const struct {
        const char* name;
        std::vector<uint8_t> datagram;
        bool ok;
        std::size_t offset, length;
    } cases[] = {
        {"plain", rtp(l24Frames(2, 48)), true, 12, 288},
        {"two CSRCs", rtp(l24Frames(2, 1), 0x82), true, 20, 6},
        {"extension skipped", withExtension, true, 20, 12},
        {"padding stripped", padded, true, 12, 12},
        {"version 1", rtp(l24Frames(2, 1), 0x40), false, 0, 0},
        {"version 0", rtp(l24Frames(2, 1), 0x00), false, 0, 0},
        {"header only", rtp({}), false, 0, 0},
        {"short header", {0x80, 96, 0}, false, 0, 0},
        {"CSRCs beyond the end", rtp({}, 0x8F), false, 0, 0},
        {"extension beyond the end", rtp({0xBE, 0xDE, 0, 9}, 0x90), false, 0, 0},
        {"padding zero", rtp({1, 2, 3, 0}, 0xA0), false, 0, 0},
        {"padding longer than the datagram", rtp({1, 2, 3, 200}, 0xA0), false, 0, 0},
        {"padding eats the payload", rtp({1, 2, 3, 4}, 0xA0), false, 0, 0},
    };
    for (const auto& c : cases) {
        MonitorRtpReader::Payload p;
        EXPECT_EQ(MonitorRtpReader::locatePayload(c.datagram.data(), c.datagram.size(), p), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(p.offset, c.offset) << c.name;
            EXPECT_EQ(p.length, c.length) << c.name;
        }
    }
}

TEST(MonitorRtpReaderTest, WholeFramesOnly)
{
    const MonitorRtpReader r("L24", 2, 0, 1);
    std::vector<float> out;
    auto payload = l24Frames(2, 48);
    payload.insert(payload.end(), {7, 7}); // 290 bytes: the last 2 do not fill a frame
    const auto d = rtp(payload);
    EXPECT_EQ(r.append(d.data(), d.size(), out), 48u);
    EXPECT_EQ(out.size(), 96u);

    const auto shortOne = rtp({1, 2, 3, 4, 5}); // less than one stereo L24 frame
    EXPECT_EQ(r.append(shortOne.data(), shortOne.size(), out), 0u);
    const auto foreign = rtp(l24Frames(2, 4), 0x40);
    // A rejected datagram returns 0 and must leave the samples already collected alone, so the
    // size stays at 96.
    EXPECT_EQ(r.append(foreign.data(), foreign.size(), out), 0u);
    EXPECT_EQ(out.size(), 96u);
}

} // namespace
} // namespace tvq
