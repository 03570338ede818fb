// Who a caller is, decided once from its head and its socket peer: this machine, a trusted proxy
// and the role, user and client it names, the client network, the session. An IPv4 address mapped
// into IPv6 (how IPv4 callers reach a socket bound to "::") is its IPv4 address throughout.

#include "service/sessions/Caller.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tvq {
namespace {

// Feeds hand-built request heads and peer addresses to decideCaller and compares the answers with
// literal tables. The first test checks the whole decision, from the plain address to the lock-out
// key; the second checks the key alone against many spellings of a forwarded client. The trusted
// proxies, the password and the standalone-admin switch are settings held outside the Caller, so
// they must be in place before a head is decided. Both tests empty the proxy list at their end, so
// that a later test in the same process does not inherit it.
TEST(Caller, WhoACallerIsTableOfCases)
{
    // Holds the password file for this test; Poco deletes the folder with its contents when this
    // object goes out of scope.
    Poco::TemporaryFile folder;
    folder.createDirectories();
    // The store needs its file path before a password is set, and the session rows need both
    // before a token is made.
    SessionAuth::init(folder.path() + "/ui_password.dat");
    ASSERT_TRUE(SessionAuth::setPassword("secret-enough"));
    // One token serves the rows with a session, so a live session is the same string wherever it
    // is expected below.
    const std::string token = SessionAuth::createSession();
    // One proxy listed mapped into IPv6: the list matches the IPv4 address it carries.
    setTrustedProxies({Poco::Net::IPAddress("::ffff:10.77.0.1"), Poco::Net::IPAddress("127.0.0.2")});
    setStandaloneAdmin(true); // a caller no proxy names a role for is an admin to the handlers
    constexpr Role A = Role::Admin, O = Role::Operator, N = Role::None;
    // The peer, role, forwarded and session fields are the input; the fields from address on are
    // what the decision must say.
    struct Case {
        const char* what;
        const char* peer;
        const char* role;      // X-Norvelcom-Role; nullptr: none
        const char* forwarded; // X-Forwarded-For; nullptr: none
        bool session;          // with a live session cookie
        const char* address;   // as the caller is known
        bool thisMachine, vouched;
        // Admin here does not mean let in. A stranger without a session also gets Admin, through
        // the standalone switch, and is kept out by admitted being false. A proxy naming an
        // unknown role gets None, not that default.
        Role grants;
        const char* user;      // the user a trusted proxy names ("ann" whenever the head names one)
        // Privileged needs this machine or a proxy vouching for an admin; a session alone does not
        // give it, though its role reads Admin. Admitted is wider: this machine, any vouched role,
        // or a live session, which also admits a caller whose proxy named an unknown role.
        bool privileged, admitted;
        // Empty for this machine and for a proxy that forwards no client, where there is no single
        // client to count against.
        const char* client;
        const char* lockOut;
    } cases[] = {
        {"IPv4", "10.77.0.2", nullptr, nullptr, false, "10.77.0.2", false, false, A, "", false, false,
         "client 10.77.0.2", "10.77.0.2"},
        {"IPv4 mapped into IPv6", "::ffff:10.77.0.2", nullptr, nullptr, false, "10.77.0.2", false, false, A, "", false,
         false, "client 10.77.0.2", "10.77.0.2"},
        {"IPv6 counts as its /64", "2001:db8:1:2::77", nullptr, nullptr, false, "2001:db8:1:2::77", false, false, A, "",
         false, false, "client 2001:db8:1:2::/64", "2001:db8:1:2::/64"},
        {"IPv4 with a session", "10.77.0.2", nullptr, nullptr, true, "10.77.0.2", false, false, A, "", false, true,
         "client 10.77.0.2", "10.77.0.2"},
        {"IPv6 with a session", "2001:db8:1:2::77", nullptr, nullptr, true, "2001:db8:1:2::77", false, false, A, "",
         false, true, "client 2001:db8:1:2::/64", "2001:db8:1:2::/64"},
        {"naming a role and a client from no proxy", "10.77.0.2", "viewer", "192.0.2.9", false, "10.77.0.2", false,
         false, A, "", false, false, "client 10.77.0.2", "10.77.0.2"},
        {"loopback IPv4", "127.0.0.1", nullptr, nullptr, false, "127.0.0.1", true, false, A, "", true, true, "",
         "127.0.0.1"},
        {"loopback IPv4, another address", "127.0.1.7", "viewer", nullptr, false, "127.0.1.7", true, false, A, "", true,
         true, "", "127.0.1.7"},
        {"loopback IPv6", "::1", nullptr, nullptr, false, "::1", true, false, A, "", true, true, "", "::/64"},
        {"loopback mapped into IPv6", "::ffff:127.0.0.1", nullptr, nullptr, false, "127.0.0.1", true, false, A, "", true,
         true, "", "127.0.0.1"},
        {"proxy, admin, forwarded client", "10.77.0.1", "admin", "192.0.2.7", false, "10.77.0.1", false, true, A, "ann",
         true, true, "client 192.0.2.7 via 10.77.0.1", "client 192.0.2.7 via 10.77.0.1"},
        {"proxy, Operator, forwarded client", "10.77.0.1", "Operator", "192.0.2.7", false, "10.77.0.1", false, true, O,
         "ann", false, true, "client 192.0.2.7 via 10.77.0.1", "client 192.0.2.7 via 10.77.0.1"},
        {"proxy, viewer, no forwarded client", "10.77.0.1", "viewer", nullptr, false, "10.77.0.1", false, true,
         Role::Viewer, "ann", false, true, "", "proxy 10.77.0.1"},
        {"proxy, unknown role", "10.77.0.1", "root", "192.0.2.7", false, "10.77.0.1", false, false, N, "ann", false,
         false, "client 192.0.2.7 via 10.77.0.1", "client 192.0.2.7 via 10.77.0.1"},
        {"proxy, unknown role, with a session", "10.77.0.1", "root", "192.0.2.7", true, "10.77.0.1", false, false, N,
         "ann", false, true, "client 192.0.2.7 via 10.77.0.1", "client 192.0.2.7 via 10.77.0.1"},
        {"proxy leaving login to the service", "10.77.0.1", nullptr, "2001:db8:5::9", false, "10.77.0.1", false, false,
         A, "ann", false, false, "client 2001:db8:5::/64 via 10.77.0.1", "client 2001:db8:5::/64 via 10.77.0.1"},
        {"proxy mapped into IPv6, admin", "::ffff:10.77.0.1", "admin", "192.0.2.7", false, "10.77.0.1", false, true, A,
         "ann", true, true, "client 192.0.2.7 via 10.77.0.1", "client 192.0.2.7 via 10.77.0.1"},
        {"proxy on this machine, mapped, viewer, mapped client", "::ffff:127.0.0.2", "viewer", "::ffff:192.0.2.8",
         false, "127.0.0.2", false, true, Role::Viewer, "ann", false, true, "client 192.0.2.8 via 127.0.0.2",
         "client 192.0.2.8 via 127.0.0.2"},
        {"proxy on this machine leaving login to the service", "127.0.0.2", nullptr, "192.0.2.8", false, "127.0.0.2",
         false, false, A, "ann", false, false, "client 192.0.2.8 via 127.0.0.2", "client 192.0.2.8 via 127.0.0.2"},
    };
    for (const auto& c : cases) {
        Poco::Net::HTTPRequest head("GET", "/api/nodes", Poco::Net::HTTPMessage::HTTP_1_1);
        // Sent in every row, so an empty expected user shows that the name is dropped when the
        // peer is not a listed proxy, loopback included.
        head.set("X-Norvelcom-User", "ann");
        if (c.role)
            head.set("X-Norvelcom-Role", c.role);
        if (c.forwarded)
            head.set("X-Forwarded-For", c.forwarded);
        if (c.session)
            head.set("Cookie", std::string(SessionAuth::kCookieName) + "=" + token);
        // The peer goes in separately from the head, as a socket would report it, so nothing in
        // the head can change which address is checked against the proxy list.
        const Caller caller = decideCaller(head, Poco::Net::IPAddress(c.peer));
        EXPECT_EQ(caller.address.toString(), c.address) << c.what;
        EXPECT_EQ(caller.thisMachine, c.thisMachine) << c.what;
        EXPECT_EQ(caller.vouched(), c.vouched) << c.what;
        EXPECT_EQ(caller.role, c.grants) << c.what;
        EXPECT_EQ(caller.user, c.user) << c.what;
        EXPECT_EQ(caller.privileged(), c.privileged) << c.what;
        EXPECT_EQ(caller.admitted(), c.admitted) << c.what;
        // Expects the token itself, not just a yes or no, and an empty string without a cookie.
        EXPECT_EQ(caller.liveSession(), c.session ? token : "") << c.what;
        EXPECT_EQ(caller.clientShare(), c.client) << c.what;
        EXPECT_EQ(caller.lockOutKey(), c.lockOut) << c.what;
    }
    // Has to follow the table, whose rows were decided with a password set.
    SessionAuth::setPassword("");
    // No password: whoever needs a login is shut out altogether, this machine and a vouched proxy are not.
    const Poco::Net::HTTPRequest bare("GET", "/api/nodes");
    // This peer is neither loopback nor on the proxy list, and the bare head carries no session,
    // so a login is its one way in.
    EXPECT_TRUE(decideCaller(bare, Poco::Net::IPAddress("10.77.0.2")).blockedWithoutPassword());
    // The mapped form checks that the address is unwrapped before the loopback test here too.
    EXPECT_FALSE(decideCaller(bare, Poco::Net::IPAddress("::ffff:127.0.0.1")).blockedWithoutPassword());
    setTrustedProxies({});
}

TEST(Caller, LockOutsCountATrustedProxysForwardedClientAndNobodyElses)
{
    const Poco::Net::IPAddress proxy("10.77.0.1");
    // Not on the list set below, so its forwarding headers must leave the key at its own address.
    const Poco::Net::IPAddress stranger("10.77.0.9");
    setTrustedProxies({proxy});
    using Fields = std::vector<std::pair<const char*, const char*>>;
    // An expected key starting with "proxy" marks input that yields no client: callers whose
    // header is missing or malformed share that one key per proxy.
    struct Case {
        const char* what;
        Poco::Net::IPAddress peer;
        // An ordered list of pairs, not a map, because a row may send the same field twice, and
        // the order of the repeats decides which entry is last.
        Fields fields;
        std::string key;
    } cases[] = {
        {"proxy, one X-Forwarded-For", proxy, {{"X-Forwarded-For", "10.9.0.5"}}, "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, the last entry is the one it appended", proxy, {{"X-Forwarded-For", "1.2.3.4, 10.9.0.5"}},
         "client 10.9.0.5 via 10.77.0.1"},
        {"proxy, two X-Forwarded-For fields", proxy,
         {{"X-Forwarded-For", "1.2.3.4"}, {"x-forwarded-for", "10.9.0.6"}}, "client 10.9.0.6 via 10.77.0.1"},
        {"proxy, IPv6", proxy, {{"X-Forwarded-For", "2001:db8::7"}}, "client 2001:db8::/64 via 10.77.0.1"},
        {"proxy, IPv4 mapped into IPv6", proxy, {{"X-Forwarded-For", "::ffff:10.9.0.5"}}, "client 10.9.0.5 via 10.77.0.1"},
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
        // Uses add, since set would replace an earlier field of the same name: Poco compares names
        // without regard to case, so "x-forwarded-for" would overwrite "X-Forwarded-For" and the
        // two-field row would test just one.
        for (const auto& [name, value] : c.fields)
            head.add(name, value);
        EXPECT_EQ(decideCaller(head, c.peer).lockOutKey(), c.key) << c.what;
    }
    // The list outlives the test, so it is emptied here as well.
    setTrustedProxies({});
}

} // namespace
} // namespace tvq
