/*
 * Builds SAP datagrams by hand and checks what readSap extracts from them, then checks the small
 * text helpers that work on the SDP or on a peer's address. The sap() helper lays out the header,
 * authentication bytes and payload, and read() passes the result to the parser as pointer and
 * length. A datagram that cannot be used shows up as an empty sdp rather than as an error, so the
 * negative cases compare with an empty string. The helpers are called directly with text and need
 * no datagram.
 */
#include "facility/SapReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvq {
namespace {

const std::string kSdp = "v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\ns=Studio A\r\nc=IN IP4 239.69.1.10/32\r\n"
                         "t=0 0\r\nm=audio 5004 RTP/AVP 96\r\na=rtpmap:96 L24/48000/8\r\n";

// The fixed part is 8 bytes, four of them the IPv4 source, and authWords counts 32-bit words. With
// authWords = 2, eight 0xAA bytes follow and the payload starts at offset 16 instead of 8.
std::vector<uint8_t> sap(uint8_t flags, const std::string& payload, uint8_t authWords = 0) {
    std::vector<uint8_t> d = {flags, authWords, 0x12, 0x34, 10, 0, 0, 5};
    d.insert(d.end(), authWords * 4u, 0xAA);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

SapAnnouncement read(const std::vector<uint8_t>& d) { return readSap(d.data(), d.size()); }

TEST(SapReader, PayloadWithAndWithoutTypeGiveTheSameSdp) {
    const auto plain = read(sap(0x20, kSdp));
    // The NUL is added as a char because it has to end the type inside the payload; in a plain
    // literal it would end the string.
    const auto typed = read(sap(0x20, std::string("application/sdp") + '\0' + kSdp));
    const auto withAuth = read(sap(0x20, kSdp, 2));
    EXPECT_EQ(plain.sdp, kSdp);
    EXPECT_EQ(typed.sdp, kSdp);
    EXPECT_EQ(withAuth.sdp, kSdp);
    EXPECT_FALSE(plain.deletion);
    EXPECT_TRUE(read(sap(0x24, kSdp)).deletion);
}

TEST(SapReader, OddDatagramsGiveNoSdp) {
    EXPECT_EQ(read({0x20, 0, 0, 0, 1}).sdp, "");
    EXPECT_EQ(read(sap(0x20, "")).sdp, "");
    EXPECT_EQ(read(sap(0x20, "", 3)).sdp, "");                     // authentication runs past the end
    EXPECT_EQ(read(sap(0x20, "application/sdp-no-nul")).sdp, ""); // datagram ends before a NUL
    EXPECT_EQ(read(sap(0x22, kSdp)).sdp, "");                       // encrypted
    EXPECT_EQ(read(sap(0x21, kSdp)).sdp, "");                       // compressed
    // No NUL among the first 65 bytes: the text starts after the 65th.
    const std::string longType(65, 'x');
    EXPECT_EQ(read(sap(0x20, longType + kSdp)).sdp, kSdp);
}

TEST(SapReader, Ipv6OriginatingSource) {
    // 0x30 is the usual 0x20 plus the bit for an IPv6 source. The address then takes 16 bytes, so
    // the payload starts at offset 20.
    std::vector<uint8_t> d = {0x30, 0, 0x12, 0x34};
    d.insert(d.end(), 16, 0xFE);
    d.insert(d.end(), kSdp.begin(), kSdp.end());
    EXPECT_EQ(readSap(d.data(), d.size()).sdp, kSdp);
}

TEST(SapReader, SdpLinesAndChannels) {
    EXPECT_EQ(sdpLineValue(kSdp, "s="), "Studio A");
    // A bare CR or LF ends a line too, empty lines are passed over, and the closing CR is not part
    // of the value.
    EXPECT_EQ(sdpLineValue("v=0\n\n\rs=x\r", "s="), "x");
    EXPECT_EQ(sdpLineValue(kSdp, "i="), "");
    // 0 means that there is no rtpmap line at all. Once there is one, a count that is absent, not
    // a number or too large for an int falls back to 1, and the first rtpmap line decides.
    struct Case {
        const char* sdp;
        int channels;
    } cases[] = {
        {"v=0\r\n", 0},
        {"a=rtpmap:96 L24/48000\r\n", 1},
        {"a=rtpmap:96 L24/48000/8\r\n", 8},
        {"a=rtpmap:96 L24/48000/x\r\n", 1},
        {"a=rtpmap:", 1},
        {"a=rtpmap:96/L24/48000/2", 1},
        {"a=rtpmap:96 L24/48000/ 2 extra", 2},
        {"a=rtpmap:96 L24/48000/99999999999", 1},
        {"a=rtpmap:96 L16/48000/2\r\na=rtpmap:97 L24/48000/8\r\n", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(sdpChannelCount(c.sdp), c.channels) << c.sdp;
}

TEST(SapReader, Summaries) {
    EXPECT_EQ(sapSummary(false, "Studio A", kSdp), "[NEW] Studio A \xE2\x86\x92 239.69.1.10");
    EXPECT_EQ(sapSummary(true, "Studio A", kSdp), "[DEL] Studio A \xE2\x86\x92 239.69.1.10");
    EXPECT_EQ(sapSummary(false, "", ""), "[NEW] (no name)");
    // An IPv6 connection line adds neither arrow nor address to the summary.
    EXPECT_EQ(sapSummary(false, "x", "c=IN IP6 ff0e::1\r\n"), "[NEW] x");
}

TEST(SapReader, HexPreviewCutsAt128Bytes) {
    const uint8_t small[] = {0x41, 0x00, 0x7F, 0x20};
    EXPECT_EQ(hexPreview(small, 4), "41 00 7f 20\nA.. ");
    std::vector<uint8_t> exact(128, 'a'), over(129, 'a');
    const std::string e = hexPreview(exact.data(), exact.size());
    const std::string o = hexPreview(over.data(), over.size());
    EXPECT_EQ(e.find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_NE(o.find("61 \xE2\x80\xA6\n"), std::string::npos);
    // The ellipsis takes three bytes in UTF-8, so the last four bytes are one 'a' and the mark.
    // The cut is shown in both the hex and the text part.
    EXPECT_EQ(o.substr(o.size() - 4), "a\xE2\x80\xA6");
}

TEST(SapReader, PeerHostsAndLivewireNames) {
    EXPECT_EQ(hostOfPeer("10.0.0.5:9875"), "10.0.0.5");
    EXPECT_EQ(hostOfPeer("[fe80::1]:4001"), "fe80::1");
    EXPECT_EQ(hostOfPeer("[fe80::1"), "[fe80::1");
    EXPECT_EQ(hostOfPeer("host"), "host");
    EXPECT_EQ(hostOfPeer(""), "");
    // The literal is split because a hex escape swallows the hex digits after it: \x02 would take
    // "abc" and \x00 the "De". The length 17 is explicit because of the NUL inside, and it ends
    // the data right after the 0x80 byte.
    const std::string lw = std::string("\x01\x02" "abc\x00" "Desk-1 A.b\x80zz", 17);
    EXPECT_EQ(livewireName(reinterpret_cast<const uint8_t*>(lw.data()), lw.size()), "Desk-1 A.b");
    const uint8_t none[] = {1, 'a', 'b', 'c', 0, 0xC3, 0xA9};
    EXPECT_EQ(livewireName(none, sizeof none), "");
}

}  // namespace
}  // namespace tvq
