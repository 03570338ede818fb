// Whom a password check counts against: behind a trusted proxy, the client it forwards; from
// anyone else, the socket's address whatever headers it sends.

#include "service/sessions/LoginThrottleKey.h"
#include "service/sessions/Roles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tvq {
namespace {

// Each case builds a request with the given header fields, asks for the key as if it came from the
// given peer, and compares the text.
TEST(LoginThrottleKey, ATrustedProxysForwardedClientAndNobodyElses)
{
    const Poco::Net::IPAddress proxy("10.77.0.1");
    const Poco::Net::IPAddress stranger("10.77.0.9");
    // The list of proxies is shared by the whole process, so it is set once for all cases and
    // emptied again at the end.
    setTrustedProxies({proxy});
    using Fields = std::vector<std::pair<const char*, const char*>>;
    // Three shapes of key occur: "client X via P" when the proxy names a usable address, "proxy P"
    // when it names none, and the bare address for any other peer. An IPv6 client is cut to its
    // /64, so 2001:db8::7 becomes 2001:db8::/64 and its neighbours in that network share one
    // count.
    struct Case {
        const char* what;
        Poco::Net::IPAddress peer;
        // A list of pairs and not a map, because the order of the fields and a name that occurs
        // twice, even in other letter case, are part of what is tested.
        Fields fields;
        std::string key;
    } cases[] = {
        {"proxy, one X-Forwarded-For", proxy, {{"X-Forwarded-For", "10.9.0.5"}}, "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, the last entry is the one it appended", proxy, {{"X-Forwarded-For", "1.2.3.4, 10.9.0.5"}},
         "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, two X-Forwarded-For fields", proxy,
         {{"X-Forwarded-For", "1.2.3.4"}, {"x-forwarded-for", "10.9.0.6"}}, "client 10.9.0.6 via 10.77.0.1"},
        {"proxy, IPv6", proxy, {{"X-Forwarded-For", "2001:db8::7"}}, "client 2001:db8::/64 via 10.77.0.1"},
        {"proxy, IPv4 with a port", proxy, {{"X-Forwarded-For", "10.9.0.5:4711"}}, "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, bracketed IPv6 with a port", proxy, {{"X-Forwarded-For", "[2001:db8::7]:4711"}},
         "client 2001:db8::/64 via 10.77.0.1"},
        {"proxy, Forwarded", proxy, {{"Forwarded", "for=10.9.0.5;proto=http;by=10.77.0.1"}},
         "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, Forwarded, last element, quoted IPv6", proxy,
         {{"Forwarded", "for=1.2.3.4, For=\"[2001:db8::7]:4711\""}}, "client 2001:db8::/64 via 10.77.0.1"},
        {"proxy, both: X-Forwarded-For wins", proxy,
         {{"Forwarded", "for=1.2.3.4"}, {"X-Forwarded-For", "10.9.0.5"}}, "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, malformed X-Forwarded-For, Forwarded beside it not read", proxy,
         {{"X-Forwarded-For", "10.9.0.5, not-an-address"}, {"Forwarded", "for=1.2.3.4"}}, "proxy 10.77.0.1"},
        {"proxy, empty last X-Forwarded-For entry", proxy, {{"X-Forwarded-For", "10.9.0.5,"}}, "proxy 10.77.0.1"},
        {"proxy, bad port", proxy, {{"X-Forwarded-For", "10.9.0.5:99999"}}, "proxy 10.77.0.1"},
        {"proxy, IPv4 in brackets", proxy, {{"X-Forwarded-For", "[10.9.0.5]"}}, "proxy 10.77.0.1"},
        {"proxy, Forwarded for=unknown", proxy, {{"Forwarded", "for=unknown"}}, "proxy 10.77.0.1"},
        {"proxy, Forwarded obfuscated", proxy, {{"Forwarded", "for=_hidden"}}, "proxy 10.77.0.1"},
        {"proxy, Forwarded without for", proxy, {{"Forwarded", "proto=https"}}, "proxy 10.77.0.1"},
        {"proxy, no header", proxy, {}, "proxy 10.77.0.1"},
        {"untrusted peer, X-Forwarded-For ignored", stranger, {{"X-Forwarded-For", "10.9.0.5"}}, "10.77.0.9"},
        {"untrusted peer, Forwarded ignored", stranger, {{"Forwarded", "for=10.9.0.5"}}, "10.77.0.9"},
        {"loopback, X-Forwarded-For ignored", Poco::Net::IPAddress("127.0.0.1"),
         {{"X-Forwarded-For", "10.9.0.5"}}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest head("POST", "/api/login", Poco::Net::HTTPMessage::HTTP_1_1);
        // add() keeps an earlier field of the same name, where set() would replace it and leave
        // the case with two X-Forwarded-For fields only one.
        for (const auto& [name, value] : c.fields)
            head.add(name, value);
        EXPECT_EQ(loginThrottleKey(head, c.peer), c.key) << c.what;
    }
    // Leaves no trusted proxy behind for tests that run later in this process.
    setTrustedProxies({});
}

} // namespace
} // namespace tvq
