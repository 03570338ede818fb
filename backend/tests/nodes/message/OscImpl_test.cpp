/*
 * Checks how a written value becomes an OSC datagram, from the bottom up. The packet functions
 * come first: value typing, address splitting and address validity. Then a node sends to a local
 * UDP peer, and the received bytes are compared with spelled-out ones, while the node's tree
 * leaves must tell the same story. Refused writes are judged by their log line and by silence on
 * the peer's socket. The last two tests form a pair: one starts this program again in a fresh
 * network namespace, the other runs there and lets oscdump decode the packets.
 */
#include "nodes/message/OscImpl.h"
#include "nodes/message/OscPacket.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/UdpPeer.h"

#include <Poco/Environment.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Path.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <gtest/gtest.h>

#include <clocale>
#include <thread>
#include <unistd.h>

using namespace tvq;
using namespace tvq::nodes;
using tvq::test::LogCapture;
using tvq::test::leaf;
using tvq::test::UdpPeer;

namespace {

// Takes ints so that zero bytes and values above 0x7F can be listed without casts. A string
// literal would end at the first zero, and OSC padding is made of zeros.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out.push_back(static_cast<char>(b));
    return out;
}

} // namespace

TEST(OscPacket, ValuesAreTypedByFixedRules) {
    struct Case {
        std::string value;
        OscArgKind kind;
        std::string description;
    };
    // Rows sit on the borders of the rules. 2147483647 is the last value that fits 32 bits, so
    // 2147483648 turns into a float, and 1e39 is beyond a float's range (about 3.4e38) and stays
    // text. A leading blank is tolerated, a trailing one makes a string. A pair of quotes forces a
    // string and is stripped, while a lone quote is kept.
    const Case cases[] = {
        {"", OscArgKind::None, "(kein Argument)"},
        {"42", OscArgKind::Int, "i 42"},
        {" -7", OscArgKind::Int, "i -7"},
        {"TRUE", OscArgKind::Int, "i 1"},
        {"false", OscArgKind::Int, "i 0"},
        {"2147483647", OscArgKind::Int, "i 2147483647"},
        {"-2147483648", OscArgKind::Int, "i -2147483648"},
        {"2147483648", OscArgKind::Float, "f 2147483648.000000"},
        {"3000000000", OscArgKind::Float, "f 3000000000.000000"},
        {"0.5", OscArgKind::Float, "f 0.500000"},
        {"0x10", OscArgKind::Float, "f 16.000000"},
        {"1e39", OscArgKind::String, "s 1e39"},
        {"inf", OscArgKind::String, "s inf"},
        {"nan", OscArgKind::String, "s nan"},
        {"12 ", OscArgKind::String, "s 12 "},
        {"hello", OscArgKind::String, "s hello"},
        {"\"42\"", OscArgKind::String, "s 42"},
        {"\"\"", OscArgKind::String, "s "},
        {"\"", OscArgKind::String, "s \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(classifyOscArgument(c.value).kind, c.kind);
        std::string description;
        const std::string packet = encodeOscMessage("/a", c.value, description);
        EXPECT_EQ(description, c.description);
        // Strings are zero-padded to four bytes and numbers take four, so this holds for every
        // kind of argument.
        EXPECT_EQ(packet.size() % 4, 0u);
    }
}

TEST(OscPacket, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text behind the pointer.
    const std::string saved = previous ? previous : "C";
    // German uses a decimal comma: a conversion that followed the locale would stop reading "0.5"
    // at the dot and print "0,500000". A failed setlocale changes nothing, so the skip has nothing
    // to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    std::string description;
    const std::string packet = encodeOscMessage("/a", "0.5", description);
    // The locale belongs to the whole process; left in place, it would leak into the tests that
    // run after this one.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(description, "f 0.500000");
    // "/a" fills four bytes with its padding, so the type tag starts at offset 4. 0.5 is
    // 0x3F000000 as a big-endian float.
    EXPECT_EQ(packet.substr(4), bytes({',', 'f', 0, 0, 0x3F, 0, 0, 0}));
}

TEST(OscPacket, SegmentsAndAddresses) {
    // Empty segments are kept: the leading slash gives one, a double slash another, and an empty
    // text is one empty segment, not none.
    EXPECT_EQ(splitSegments(""), std::vector<std::string>{""});
    EXPECT_EQ(splitSegments("/a//b"), (std::vector<std::string>{"", "a", "", "b"}));
    // The placeholder counts only as a whole segment; within "x@value" it is ordinary text.
    EXPECT_TRUE(hasValueSegment("/cart/@value/play"));
    EXPECT_FALSE(hasValueSegment("/cart/x@value"));
    EXPECT_EQ(substituteValue("/cart/@value/play", "3/go"), "/cart/3/go/play");
    // Bytes above 0x7F pass, so UTF-8 names work, while DEL and tab are refused like the OSC
    // pattern characters.
    for (const char* good : {"/a", "/cart/1", "/f\xC3\xBC\x72"}) EXPECT_TRUE(isValidOscAddress(good)) << good;
    for (const char* bad : {"", "/", "a/b", "/a b", "/a#", "/a*", "/a,", "/a?", "/a[", "/a]", "/a{", "/a}", "/a\x7F",
                            "/a\t"})
        EXPECT_FALSE(isValidOscAddress(bad)) << bad;
}

TEST(OscImpl, PacketsAreByteExact) {
    UdpPeer peer;
    LogCapture log;
    OscImpl node("o1", "osc", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_TRUE(log.contains("OSC target: osc://127.0.0.1:" + std::to_string(peer.port())));
    // 13 characters and the closing zero make 14 bytes, padded to 16.
    const std::string cartLevel = bytes({'/', 'c', 'a', 'r', 't', '/', '1', '/', 'l', 'e', 'v', 'e', 'l', 0, 0, 0});
    struct Case {
        std::string path, value, packet, lastArgs;
    };
    // The "/OSC" prefix is removed only as a whole segment, so "/OSCx/y" goes out unchanged. With
    // @value the value moves into the address and the message has no argument, only the tag ",".
    // "3" and "/3" give the same packet. "/cart/3/play" has 12 characters and still gets four
    // zeros, because a terminator is required.
    const Case cases[] = {
        {"/OSC/cart/1/level", "42", cartLevel + bytes({',', 'i', 0, 0, 0, 0, 0, 0x2A}), "i 42"},
        {"/OSC/cart/1/level", "0.5", cartLevel + bytes({',', 'f', 0, 0, 0x3F, 0, 0, 0}), "f 0.500000"},
        {"/OSC/cart/1/level", "TRUE", cartLevel + bytes({',', 'i', 0, 0, 0, 0, 0, 1}), "i 1"},
        {"/OSC/cart/1/level", "false", cartLevel + bytes({',', 'i', 0, 0, 0, 0, 0, 0}), "i 0"},
        {"/OSC/cart/1/level", "hello", cartLevel + bytes({',', 's', 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}),
         "s hello"},
        {"/OSC/cart/1/level", "\"42\"", cartLevel + bytes({',', 's', 0, 0, '4', '2', 0, 0}), "s 42"},
        {"/OSC/cart/1/level", "", cartLevel + bytes({',', 0, 0, 0}), "(kein Argument)"},
        {"/OSC/cart/1/level", "-1", cartLevel + bytes({',', 'i', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "i -1"},
        {"/OSC/cart/@value/play", "3", bytes({'/', 'c', 'a', 'r', 't', '/', '3', '/', 'p', 'l', 'a', 'y', 0, 0, 0, 0,
                                               ',', 0, 0, 0}),
         "(kein Argument)"},
        {"/OSC/cart/@value/play", "/3", bytes({'/', 'c', 'a', 'r', 't', '/', '3', '/', 'p', 'l', 'a', 'y', 0, 0, 0, 0,
                                                ',', 0, 0, 0}),
         "(kein Argument)"},
        {"/OSCx/y", "1", bytes({'/', 'O', 'S', 'C', 'x', '/', 'y', 0, ',', 'i', 0, 0, 0, 0, 0, 1}), "i 1"},
        {"/OSC/cart/x@value", "7", bytes({'/', 'c', 'a', 'r', 't', '/', 'x', '@', 'v', 'a', 'l', 'u', 'e', 0, 0, 0,
                                           ',', 'i', 0, 0, 0, 0, 0, 7}),
         "i 7"},
        {"/OSC/f\xC3\xBCr", "1", bytes({'/', 'f', 0xC3, 0xBC, 'r', 0, 0, 0, ',', 'i', 0, 0, 0, 0, 0, 1}), "i 1"},
    };
    uint64_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " <- " + c.value);
        EXPECT_TRUE(node.set(c.path, c.value));
        EXPECT_EQ(peer.receive(), c.packet);
        EXPECT_EQ(leaf(node, "lastArgs"), c.lastArgs);
        // Counting along shows that each write raises the counter by exactly one.
        EXPECT_EQ(leaf(node, "sent"), std::to_string(++sent));
    }
    // A value may span several segments: "3/x" turns the one placeholder into two.
    EXPECT_TRUE(node.set("/OSC/cart/@value/go", "3/x"));
    EXPECT_EQ(peer.receive().substr(0, 16), bytes({'/', 'c', 'a', 'r', 't', '/', '3', '/', 'x', '/', 'g', 'o', 0, 0,
                                                   0, 0}));
    EXPECT_EQ(leaf(node, "lastAddress"), "/cart/3/x/go");
}

TEST(OscImpl, RefusalsSendNothing) {
    UdpPeer peer;
    LogCapture log;
    OscImpl node("o1", "osc", "127.0.0.1", peer.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    struct Case {
        std::string path, value;
        bool result;
        std::string logPart;
    };
    // Two kinds of outcome: an empty value or a bare "/" for @value counts as handled and returns
    // true, although nothing is sent; the other rows return false. The last row also shows that a
    // line break is logged as \x0A, so it cannot split the log line.
    const Case cases[] = {
        {"/OSC/cart/@value/play", "", true, "OSC @value: leerer Wert — keine Nachricht ('/OSC/cart/@value/play')"},
        {"/OSC/cart/@value/play", "/", true, "OSC @value: leerer Wert"},
        {"/OSC/cart/@value/play", "3/", false,
         "OSC set: der Rule-Wert '3/' ergibt ein leeres Adresssegment ('/OSC/cart/@value/play') — nichts gesendet"},
        {"/OSC/cart/@value/play", "3//go", false, "ergibt ein leeres Adresssegment"},
        {"/OSC/cart/@value/play", "3 go", false,
         "OSC set: keine gueltige Adresse '/cart/3 go/play' (aus '/OSC/cart/@value/play' mit dem Rule-Wert "
         "eingesetzt) — erwartet wird ein Pfad wie /cart/3/play (ohne Leerzeichen und ohne # * , ? [ ] { })"},
        {"/OSC", "1", false, "OSC set: keine gueltige Adresse '/OSC' — erwartet wird"},
        {"cart/1", "1", false, "OSC set: keine gueltige Adresse 'cart/1' — erwartet wird"},
        {"/OSC/a\nb", "1", false, "keine gueltige Adresse '/OSC/a\\x0Ab'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " <- " + c.value);
        // Several rows expect similar text, so a line left from the row before could satisfy the
        // check.
        log.clear();
        EXPECT_EQ(node.set(c.path, c.value), c.result);
        EXPECT_TRUE(log.contains(c.logPart));
    }
    // Checked once after the loop: a datagram sent by any row would still be waiting here.
    EXPECT_TRUE(peer.nothingWaiting());
    EXPECT_EQ(leaf(node, "sent"), "0");
    auto refused = node.action("/OSC", "1");
    EXPECT_EQ(refused->getValue<std::string>("error"), "OSC action failed (path '/OSC')");
    EXPECT_FALSE(node.subscribe("/OSC/x", [](const std::string&, const std::string&) {}));

    node.disconnect();
    EXPECT_EQ(leaf(node, "state"), "disconnected");
    log.clear();
    // The address is valid, so only the missing connection can cause this refusal.
    EXPECT_FALSE(node.set("/OSC/a", "1"));
    EXPECT_TRUE(log.contains("OSC set: not connected"));
}

TEST(OscImpl, UnresolvableTargetFails) {
    LogCapture log;
    // The .invalid domain is reserved and never resolves, so the result does not depend on the
    // network. UDP has no handshake; it is the name lookup that makes connect fail.
    OscImpl node("o1", "osc", "no-such-host.invalid", 9253, "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("OSC connect failed: "));
}

// oscdump binds every interface of its host, so it runs in a network namespace of its
// own: this test starts the test program again there (see the next test).
TEST(OscImpl, OscdumpReadsWhatTheNodeSends) {
    char self[4096];
    // readlink writes no closing zero, hence the byte held back and the terminator set by hand.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    Poco::Process::Env env;
    env["TVQ_OSC_NETNS"] = "1";
    Poco::Pipe out;
    // -n gives a new network namespace and -r maps the user to root in it, so no real root is
    // needed. The filter picks the inner test alone, which also keeps this test from starting
    // itself again. Both output streams share one pipe, so unshare's own error text is caught too.
    Poco::ProcessHandle handle = Poco::Process::launch(
        "unshare", {"-rn", self, "--gtest_filter=OscImpl.InsideNamespace"}, std::string(), nullptr, &out, &out, env);
    Poco::PipeInputStream stream(out);
    // Read to the end before waiting: a child that filled the pipe would block, and wait() would
    // never return.
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const int code = handle.wait();
    if (text.find("unshare:") != std::string::npos) GTEST_SKIP() << "no network namespace here: " << text;
    EXPECT_EQ(code, 0) << text;
    // The exit code is also 0 when the inner test skips itself; only this line proves that it ran
    // and passed.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

TEST(OscImpl, InsideNamespace) {
    if (Poco::Environment::get("TVQ_OSC_NETNS", "") != "1") GTEST_SKIP() << "runs only inside its namespace";
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    uint16_t port = 0;
    {
        // Port 0 lets the kernel pick a free port. The probe closes at the end of the block, so
        // that oscdump can bind that port.
        Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0), false);
        port = probe.address().port();
    }
    Poco::Pipe out;
    // Ends oscdump however the test ends.
    struct Dump {
        Poco::ProcessHandle handle;
        ~Dump() {
            // An exception leaving a destructor would end the whole program, for example when the
            // process is already gone.
            try {
                Poco::Process::kill(handle);
                handle.wait();
            } catch (...) {
            }
        }
    } dump{Poco::Process::launch("oscdump", {"-L", std::to_string(port)}, nullptr, &out, nullptr)};
    // Bound once our own bind of the port fails.
    for (int i = 0; i < 200; ++i) {
        try {
            Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", port), false);
        } catch (const Poco::Net::NetException&) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    LogCapture log;
    OscImpl node("o1", "osc", "127.0.0.1", port, "", &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_TRUE(node.set("/OSC/cart/1/level", "42"));
    EXPECT_TRUE(node.set("/OSC/cart/1/level", "0.5"));
    EXPECT_TRUE(node.set("/OSC/title", "hello"));
    EXPECT_TRUE(node.set("/OSC/cart/@value/play", "3"));
    EXPECT_TRUE(node.set("/OSC/done", ""));
    Poco::PipeInputStream stream(out);
    std::vector<std::string> lines;
    std::string line;
    // oscdump keeps running, so the stream has no end to wait for: the "/done" message marks the
    // last line. -L makes oscdump write line by line even into a pipe.
    while (std::getline(stream, line)) {
        // "<timestamp> <address> <types> <args...>"
        lines.push_back(line.substr(line.find(' ') + 1));
        if (line.find("/done") != std::string::npos) break;
    }
    const std::vector<std::string> expected = {"/cart/1/level i 42", "/cart/1/level f 0.500000",
                                               "/title s \"hello\"", "/cart/3/play ", "/done "};
    ASSERT_EQ(lines.size(), expected.size());
    // Only the beginnings are compared, so anything oscdump prints after the expected text does
    // not matter.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
}
