/*
 * Checks the LWRP text codec with literal protocol lines and no device or socket. Single fields
 * are tried first, then whole replies parsed into an LwrpDeviceInfo, then the command that sets a
 * route and the recognition of error replies. The cases fix how malformed input is treated: a bad
 * field reads as empty or 0, and a bad DST line is dropped without failing the reply.
 */
#include "facility/LwrpCodec.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

// The key is passed with its colon. A missing key, a key with nothing after it and a quote that is
// never closed all give the same empty string, so callers cannot tell them apart.
TEST(LwrpCodec, Fields) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"VER LWRP:1.4 DEVN:\"Studio A\" NDST:8", "DEVN:", "Studio A"},
        {"VER DEVN:Desk-1 MODEL:x", "DEVN:", "Desk-1"},
        {"VER DEVN:\"open", "DEVN:", ""},
        {"VER DEVN:\"", "DEVN:", ""},
        {"VER MODEL:x", "DEVN:", ""},
        {"VER DEVN:", "DEVN:", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lwrpField(c.line, c.key), c.value) << c.line;
}

TEST(LwrpCodec, VersionLine) {
    struct Case {
        const char* reply;
        const char* devName;
        int numDest;
    } cases[] = {
        {"VER LWRP:1.4 DEVN:\"Studio A\" NDST:8\r\n", "Studio A", 8},
        {"VER DEVN:Desk-1 NDST:12x\r\n", "Desk-1", 12},
        {"VER NDST:x\r\n", "", 0},
        {"VER PRODUCT:\"Node\"\r\n", "", 0},
    };
    // A fresh info per case keeps one reply's values out of the next. Digits are read up to the
    // first other character, so "12x" gives 12 and "x" gives 0.
    for (const auto& c : cases) {
        LwrpDeviceInfo info;
        ASSERT_TRUE(readLwrpReply(c.reply, info)) << c.reply;
        EXPECT_EQ(info.devName, c.devName);
        EXPECT_EQ(info.numDest, c.numDest);
        EXPECT_TRUE(info.destinations.empty());
    }
    // A reply without a VER line must return false and leave the caller's earlier device name in
    // place.
    LwrpDeviceInfo info;
    info.devName = "kept";
    EXPECT_FALSE(readLwrpReply("DST 1 ADDR:\"x\"\r\n", info));
    EXPECT_FALSE(readLwrpReply("VE", info));
    EXPECT_EQ(info.devName, "kept");
}

TEST(LwrpCodec, DestinationLines) {
    const std::string reply =
        "VER DEVN:x PRODUCT:\"Axia Node\" MODEL:\"AES\" NDST:5\r\n"
        "DST 3 NAME:\"Out 3\" ADDR:\"rtp://239.192.1.5:5004\"\r\n"
        "DST 4 ADDR:\"239.192.1.6\"\r\n"
        "DST 5 239.192.0.1  \r\n"
        "DST 0 ADDR:\"x\"\r\nDST 70000 ADDR:\"x\"\r\nDST x\r\n"
        "DST 6 ADDR:\"sip://studio@host\"\r\n"
        "END\r\n";
    LwrpDeviceInfo info;
    ASSERT_TRUE(readLwrpReply(reply, info));
    EXPECT_EQ(info.product, "Axia Node");
    EXPECT_EQ(info.model, "AES");
    // Seven DST lines go in and four come out: ports 3, 4, 5 and 6. Port 0, port 70000 and the
    // non-numeric "x" are skipped.
    ASSERT_EQ(info.destinations.size(), 4u);
    const auto& d3 = info.destinations[0];
    EXPECT_EQ(d3.port, 3);
    EXPECT_EQ(d3.name, "Out 3");
    EXPECT_EQ(d3.sourceUrl, "rtp://239.192.1.5:5004");
    EXPECT_EQ(d3.sourceIp, "239.192.1.5");
    EXPECT_EQ(d3.channel, 261);
    EXPECT_EQ(info.destinations[1].sourceUrl, "239.192.1.6");
    EXPECT_EQ(info.destinations[1].sourceIp, "");
    EXPECT_EQ(info.destinations[1].channel, 0);
    EXPECT_EQ(info.destinations[2].sourceUrl, "239.192.0.1");
    EXPECT_EQ(info.destinations[2].name, "");
    EXPECT_EQ(info.destinations[3].sourceIp, "");
    EXPECT_TRUE(lwrpReplyComplete(reply));
    EXPECT_FALSE(lwrpReplyComplete("VER x\r\n"));
}

TEST(LwrpCodec, RouteCommandAndErrors) {
    EXPECT_EQ(lwrpRouteCommand("pw", 3, "rtp://239.192.1.5:5004"),
              "LOGIN pw\r\nDST 3 ADDR:\"rtp://239.192.1.5:5004\"\r\n");
    // An empty password still sends the LOGIN line, and an empty address is sent as an empty
    // quoted string.
    EXPECT_EQ(lwrpRouteCommand("", 4, ""), "LOGIN \r\nDST 4 ADDR:\"\"\r\n");
    EXPECT_TRUE(lwrpReplyIsError("ERROR 1000 bad command\r\n"));
    EXPECT_TRUE(lwrpReplyIsError("DST 3 ADDR:\"x\"\r\nERROR 1001 login\r\n"));
    EXPECT_FALSE(lwrpReplyIsError("DST 3 ADDR:\"rtp://239.192.1.5:5004\"\r\n"));
    EXPECT_FALSE(lwrpReplyIsError(""));
}

}  // namespace
}  // namespace tvq
