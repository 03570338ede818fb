/*
 * Checks the text helpers of the Dante and RAVENNA code against fixed inputs: text resolved to a
 * receive channel, subscription codes turned into words, and service instance names and IPv4
 * addresses turned into display text.
 */
#include "facility/DanteTexts.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

using namespace tvq::dante;

TEST(DanteTexts, ResolveRxChannel) {
    // Some names look like numbers on purpose. Channel 2 is called "3", yet the text "3" gives
    // channel 3, so a usable number wins over a name. "0" and "70000" lie outside 1 to 65535 and
    // fall back to the names of channels 5 and 6.
    const std::vector<NamedChannel> channels = {{1, "Mic"}, {2, "3"}, {4, "3 "}, {5, "0"}, {6, "70000"}, {7, "1"}};
    struct Case {
        const char* text;
        uint16_t expected;
    };
    // A leading blank or plus sign still makes a number, a trailing blank does not, so "3 " finds
    // channel 4 by name. Names match by case, and 0 means nothing matched.
    for (const Case& c : std::vector<Case>{{"3", 3},
                                           {" 3", 3},
                                           {"+3", 3},
                                           {"3 ", 4},
                                           {"0", 5},
                                           {"70000", 6},
                                           {"Mic", 1},
                                           {"mic", 0},
                                           {"300", 300},
                                           {"65535", 65535},
                                           {"-1", 0},
                                           {"", 0},
                                           {"99999999999999999999", 0}})
        EXPECT_EQ(resolveRxChannel(c.text, channels), c.expected) << "'" << c.text << "'";
}

TEST(DanteTexts, SubscriptionStatusNames) {
    EXPECT_EQ(subscriptionStatusName(0), "");
    EXPECT_EQ(subscriptionStatusName(1), "unresolved");
    EXPECT_EQ(subscriptionStatusName(9), "dynamic");
    EXPECT_EQ(subscriptionStatusName(14), "manual");
    EXPECT_EQ(subscriptionStatusName(15), "no_connection");
    for (uint16_t fault : {6, 11, 12, 13, 16, 0xFFFF}) EXPECT_EQ(subscriptionStatusName(fault), "fault") << fault;
}

TEST(DanteTexts, RavennaNamesAndAddresses) {
    EXPECT_EQ(ravennaNameFromInstance("Mic 1._ravenna_session._sub._rtsp._tcp.local."), "Mic 1._ravenna_session._sub");
    EXPECT_EQ(ravennaNameFromInstance("Node._http._tcp.local."), "Node");
    EXPECT_EQ(ravennaNameFromInstance("Mic 1._rtsp._tcp.local."), "Mic 1");
    EXPECT_EQ(ravennaNameFromInstance("plain"), "plain");
    // inet_pton stores the address in network byte order, which is the order ipv4Text expects.
    uint32_t address = 0;
    inet_pton(AF_INET, "10.1.2.3", &address);
    EXPECT_EQ(ipv4Text(address), "10.1.2.3");
    EXPECT_EQ(ipv4Text(0), "0.0.0.0");
}
