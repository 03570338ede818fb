// Remote browsers against the HTTP front, from a non-loopback address inside a private network
// namespace: closed until a password is set, then login, cookie, logout; role headers only from
// trusted proxies.

#include "FrontTestServer.h"
#include "PrivateNetwork.h"
#include "support/HangDeadline.h"
#include "support/LogCapture.h"

#include "service/sessions/DeviceCookie.h"
#include "service/sessions/LoginThrottle.h"
#include "service/sessions/PasswordAttempts.h"
#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/String.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <thread>

namespace tvq {
namespace {

// Drives a front server over real connections and checks status, body, cookies and log lines of
// its replies. The initializer runs before main, so the environment is registered by the time the
// tests start and can move the process into its namespace first. The fixture then gives each test
// a fresh password file and its own server, while password, sessions, trusted proxies and login
// throttle are process-wide and shared between the test code and the server. Tests therefore set a
// password or a proxy list by direct call and watch its effect through requests, usually login,
// cookie, then a guarded route.
const bool registered = test::PrivateNetworkEnvironment::install();

// Puts the shared state back to a known start before a test and supplies two remote clients, one
// at the client address and one at the server's own.
class RemoteAccessTest : public ::testing::Test {
protected:
    // The skip comes first because the server could not listen on its address without the
    // namespace. The shared state is reset before the server starts, so its first request already
    // sees the new password file, standalone admin and an empty proxy list.
    void SetUp() override {
        if (!test::PrivateNetworkEnvironment::ready)
            GTEST_SKIP() << "no private network namespace: " << test::PrivateNetworkEnvironment::problem;
        dir_.createDirectories();
        passwordFile_ = dir_.path() + "/ui_password.dat";
        SessionAuth::init(passwordFile_);
        setStandaloneAdmin(true);
        setTrustedProxies({});
        // Counts as a successful login of the test client, which clears the failures and lock-out
        // an earlier test left in the shared throttle. Without it a test that locks the address
        // would make the next login answer 429.
        LoginThrottle::shared().succeeded(Poco::Net::IPAddress(test::PrivateNetwork::clientAddress));
        server_ = std::make_unique<test::FrontTestServer>(log_.logger(),
                                                          test::PrivateNetwork::serverAddress);
    }
    // Also runs after a skipped SetUp, when server_ is still null, so it touches nothing but the
    // shared proxy list.
    void TearDown() override { setTrustedProxies({}); }

    // Sends from the client address, which is neither loopback nor the server's own, so the front
    // treats the caller as a remote browser. Headers are given by the test; cookies are not kept
    // between calls and have to be passed back by hand.
    test::Reply remote(const std::string& method, const std::string& uri,
                       const std::string& body = "",
                       const std::map<std::string, std::string>& h = {}) {
        return test::request(server_->host(), server_->port(), method, uri, body, h,
                             test::PrivateNetwork::clientAddress);
    }
    // From the server's own (non-loopback) address: another remote client.
    test::Reply other(const std::string& method, const std::string& uri, const std::string& body = "",
                      const std::map<std::string, std::string>& h = {}) {
        return test::request(server_->host(), server_->port(), method, uri, body, h,
                             test::PrivateNetwork::serverAddress);
    }
    // Turns the session cookie of a login reply into the value of a Cookie header. A reply without
    // that cookie gives an empty string, so callers that depend on the login check for it first.
    std::string cookieHeader(const test::Reply& login) {
        for (const auto& c : login.cookies)
            if (c.getName() == "tvq_session") return "tvq_session=" + c.getValue();
        return {};
    }

    Poco::TemporaryFile dir_{};
    std::string passwordFile_;
    test::LogCapture log_;
    // Declared last so that it is destroyed first, before the log capture whose logger it was
    // given and the folder holding the password file.
    std::unique_ptr<test::FrontTestServer> server_;
};

TEST_F(RemoteAccessTest, ClosedUntilPasswordIsSet) {
    // Without a password there is nothing to log in with, so the refusal is 403 with a hint and
    // not the 401 that asks for a login.
    auto api = remote("GET", "/api/health");
    EXPECT_EQ(api.status, 403);
    EXPECT_EQ(api.body, R"({"ok":false,"error":"Set a password for LAN/WAN login"})");
    EXPECT_EQ(Poco::toLower(api.header("Connection")), "close");
    EXPECT_TRUE(log_.contains(std::string("Blocked unauthorized GET /api/health from ") +
                              test::PrivateNetwork::clientAddress + ":"));

    auto ws = remote("GET", "/ws?x=1");
    EXPECT_EQ(ws.status, 403);
    // The query is left out of the log line: the request was for /ws?x=1.
    EXPECT_TRUE(log_.contains("Blocked unauthorized GET /ws from "));

    // The login route is closed as well, so a guess cannot even be checked in this state.
    auto login = remote("POST", "/api/login", R"({"password":"x"})");
    EXPECT_EQ(login.status, 403);
    EXPECT_EQ(login.body, R"({"ok":false,"error":"Set a password for LAN/WAN login"})");

    // The web app needs this answer before any login to choose what to show, so it is 200 even
    // while the rest is closed. loginRequired is false and needsPassword true, because a login
    // form would be of no use yet.
    auto me = remote("GET", "/api/me");
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body,
              R"({"authed":false,"local":false,"loginRequired":false,"needsPassword":true,"role":"none","user":""})");

    // Public paths and the embedded app need no login.
    EXPECT_EQ(remote("GET", "/health").status, 200);
    EXPECT_EQ(remote("GET", "/api/manifest").status, 200);
}

TEST_F(RemoteAccessTest, RefusalsCarryCorsHeadersForAllowedOrigins) {
    // Held in a local so that it lasts for the whole request.
    test::DevOrigins dev(true);
    auto r = remote("GET", "/api/nodes", "", {{"Origin", "http://127.0.0.1:5173"}});
    EXPECT_EQ(r.status, 403);
    // A browser hides a cross-origin reply from the page unless the reply names its origin, so a
    // bare 403 would look like a network error. With credentials allowed the origin has to be
    // spelled out; a wildcard is not accepted.
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "http://127.0.0.1:5173");
    EXPECT_EQ(r.header("Access-Control-Allow-Credentials"), "true");
}

TEST_F(RemoteAccessTest, BlockedRequestsAreLoggedEvenWithoutRequestLines) {
    test::LogCapture quietLog;
    // The last argument turns request lines off. This second server has its own log, so nothing
    // the fixture's server writes can satisfy or spoil the checks.
    test::FrontTestServer quiet(quietLog.logger(), test::PrivateNetwork::serverAddress, false);
    auto r = test::request(quiet.host(), quiet.port(), "GET", "/api/nodes?x=1", "", {},
                           test::PrivateNetwork::clientAddress);
    EXPECT_EQ(r.status, 403);
    // The query tells the two kinds of line apart: a request line would hold ?x=1, while the
    // blocked line names the bare path.
    EXPECT_FALSE(quietLog.contains("GET /api/nodes?x=1"));
    EXPECT_TRUE(quietLog.contains("Blocked unauthorized GET /api/nodes from "));
}

TEST_F(RemoteAccessTest, LoginCookieLogoutCycle) {
    ASSERT_TRUE(SessionAuth::setPassword("s3cret"));

    // With a password set the same request changes from 403 to 401, and the reason lets the page
    // tell a missing login from an ended one.
    auto blocked = remote("GET", "/api/health");
    EXPECT_EQ(blocked.status, 401);
    EXPECT_EQ(blocked.body, R"({"error":"login required","ok":false,"reason":"login-required"})");

    auto wrong = remote("POST", "/api/login", R"({"password":"nope"})");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body, R"({"ok":false,"error":"wrong password"})");
    EXPECT_TRUE(wrong.cookies.empty());
    EXPECT_TRUE(log_.contains(std::string("Failed UI login from ") + test::PrivateNetwork::clientAddress));

    // The trailing slash and the query must not keep the path from matching the login route.
    auto login = remote("POST", "/api/login/?next=1", R"({"password":"s3cret"})");
    EXPECT_EQ(login.status, 200);
    EXPECT_EQ(login.body, R"({"ok":true})");
    const std::string setCookie = login.header("Set-Cookie");
    // rfind with position 0 can match at the very start alone, so this is a prefix test.
    EXPECT_EQ(setCookie.rfind("tvq_session=", 0), 0u) << setCookie;
    EXPECT_NE(setCookie.find("; path=/"), std::string::npos) << setCookie;
    EXPECT_NE(setCookie.find("; expires="), std::string::npos) << setCookie;
    EXPECT_NE(setCookie.find("; HttpOnly"), std::string::npos) << setCookie;
    EXPECT_NE(setCookie.find("; SameSite=Lax"), std::string::npos) << setCookie;
    const std::string cookie = cookieHeader(login);
    // The token is 64 characters long. This has to hold before the cookie is used below, since an
    // empty result of cookieHeader would only show up as a puzzling 401.
    ASSERT_EQ(cookie.size(), std::string("tvq_session=").size() + 64);
    // The order matters to the next checks: the session cookie comes first and the device cookie
    // second. The size is asserted because index 1 is read right after.
    ASSERT_EQ(login.cookies.size(), 2u);
    EXPECT_EQ(login.cookies[1].getName(), DeviceCookie::kName);
    // Reads the cookie the way the server would, under the current password generation. An empty
    // device would mean that the cookie does not verify.
    EXPECT_NE(DeviceCookie::read(login.cookies[1].getValue(), DeviceCookie::now(), SessionAuth::passwordGeneration())
                  .device,
              "");

    auto api = remote("GET", "/api/health", "", {{"Cookie", cookie}});
    EXPECT_EQ(api.status, 200);
    auto me = remote("GET", "/api/me", "", {{"Cookie", cookie}});
    EXPECT_EQ(me.body,
              R"({"authed":true,"local":false,"loginRequired":true,"needsPassword":false,"role":"admin","user":""})");

    auto logout = remote("POST", "/api/logout", "", {{"Cookie", cookie}});
    EXPECT_EQ(logout.status, 200);
    EXPECT_EQ(logout.body, R"({"ok":true})");
    ASSERT_FALSE(logout.cookies.empty());
    // The empty value makes the browser drop its cookie.
    EXPECT_EQ(logout.cookies[0].getValue(), "");
    // The old cookie is sent again on purpose: the session has to end on the server, not merely be
    // forgotten by the browser.
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", cookie}}).status, 401);
}

// Tabs of one browser share its cookie: a login that carries a live session continues it, so a
// logout in any tab ends the login of all of them.
TEST_F(RemoteAccessTest, ALoginFromABrowserWithALiveSessionContinuesIt) {
    ASSERT_TRUE(SessionAuth::setPassword("one"));
    const std::string first = cookieHeader(remote("POST", "/api/login", R"({"password":"one"})"));
    ASSERT_FALSE(first.empty());
    // The reply carries the same token as the first login, so no second session is created that a
    // logout in one tab would leave alive.
    auto again = remote("POST", "/api/login", R"({"password":"one"})", {{"Cookie", first}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(cookieHeader(again), first);
    // The live session does not stand in for the password: a wrong one is still answered with 401.
    EXPECT_EQ(remote("POST", "/api/login", R"({"password":"wrong"})", {{"Cookie", first}}).status, 401);
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", first}}).status, 200) << "a wrong password ends nothing";

    remote("POST", "/api/logout", "", {{"Cookie", first}});
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", first}}).status, 401);
    // A cookie whose session ended gets a new login, not the old one back.
    const std::string next = cookieHeader(remote("POST", "/api/login", R"({"password":"one"})", {{"Cookie", first}}));
    ASSERT_FALSE(next.empty());
    EXPECT_NE(next, first);
}

// A refused request says "login required" whatever the case, and why its login ended in
// "reason" alone.
TEST_F(RemoteAccessTest, RefusalsSayWhyTheLoginEnded) {
    ASSERT_TRUE(SessionAuth::setPassword("one"));
    // Sends no cookie, so each call opens a new session instead of continuing one.
    auto login = [&] { return cookieHeader(remote("POST", "/api/login", R"({"password":"one"})")); };
    const std::string loggedOut = login();
    remote("POST", "/api/logout", "", {{"Cookie", loggedOut}});
    const std::string changed = login();
    // The order sets the reasons apart. The first session was logged out before this change and
    // must keep that reason, while the second is still live here and is ended by the change
    // itself.
    ASSERT_TRUE(SessionAuth::setPassword("two"));
    // Has the length of a real token but was never issued. The server knows nothing about it, just
    // as with one handed out before a restart, and so reports that.
    const std::string unknown = "tvq_session=" + std::string(64, 'a');

    struct Case {
        std::string cookie, body;
    };
    const std::vector<Case> cases = {
        {"", R"({"error":"login required","ok":false,"reason":"login-required"})"},
        {loggedOut, R"({"error":"login required","ok":false,"reason":"logged-out"})"},
        {changed, R"({"error":"login required","ok":false,"reason":"password-changed"})"},
        {unknown, R"({"error":"login required","ok":false,"reason":"restarted"})"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> headers;
        // The first case has to go out without any Cookie header, not with an empty one.
        if (!c.cookie.empty()) headers["Cookie"] = c.cookie;
        auto r = remote("GET", "/api/nodes", "", headers);
        EXPECT_EQ(r.status, 401) << c.cookie;
        EXPECT_EQ(r.body, c.body) << c.cookie;
    }
}

TEST_F(RemoteAccessTest, PasswordChangeEndsEverySession) {
    ASSERT_TRUE(SessionAuth::setPassword("one"));
    const std::string a = cookieHeader(remote("POST", "/api/login", R"({"password":"one"})"));
    const std::string b = cookieHeader(remote("POST", "/api/login", R"({"password":"one"})"));
    ASSERT_FALSE(a.empty());
    // Two logins without a cookie are two browsers, so they get separate sessions, and the logout
    // of one below must leave the other alive.
    EXPECT_NE(a, b);
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", a}}).status, 200);
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", b}}).status, 200);
    remote("POST", "/api/logout", "", {{"Cookie", a}});
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", b}}).status, 200);

    ASSERT_TRUE(SessionAuth::setPassword(""));
    auto after = remote("GET", "/api/health", "", {{"Cookie", b}});
    // The session is gone and so is the password, so the reply is the closed 403 and not a 401
    // with a reason.
    EXPECT_EQ(after.status, 403);
    EXPECT_EQ(after.body, R"({"ok":false,"error":"Set a password for LAN/WAN login"})");
}

TEST_F(RemoteAccessTest, PasswordRouteFromRemoteNeedsLoginAndWritesTheFile) {
    // The first password cannot be set from a remote address; otherwise whoever came first could
    // take over an open installation. The file check shows that the refusal came before anything
    // was written.
    EXPECT_EQ(remote("POST", "/api/password", R"({"password":"pw"})").status, 403);
    EXPECT_FALSE(Poco::File(passwordFile_).exists());

    ASSERT_TRUE(SessionAuth::setPassword("first"));
    const std::string c = cookieHeader(remote("POST", "/api/login", R"({"password":"first"})"));
    // Uses the longer path of the password route; other tests here post to /api/password.
    auto set = remote("POST", "/api/auth/password", R"({"password":"second","currentPassword":"first"})",
                      {{"Cookie", c}});
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.body, R"({"loginRequired":true,"ok":true,"passwordSet":true})");
    // The change ended the caller's own session too.
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", c}}).status, 401);

    std::string content;
    Poco::FileInputStream in(passwordFile_);
    Poco::StreamCopier::copyToString(in, content);
    // The prefix checked next takes 14 of the 111 characters, which leaves 97 for the rest. A
    // change of the stored format or of the iteration count in the prefix shows up here.
    EXPECT_EQ(content.size(), 111u);
    EXPECT_EQ(content.rfind("pbkdf2$200000$", 0), 0u);
    EXPECT_EQ(remote("POST", "/api/login", R"({"password":"second"})").status, 200);
}

TEST_F(RemoteAccessTest, LoginBodyIsBounded) {
    ASSERT_TRUE(SessionAuth::setPassword("pw"));
    // The JSON around the value adds 15 characters, so the body is 5015 bytes and clearly above
    // the limit of 4096.
    const std::string big = R"({"password":")" + std::string(5000, 'a') + R"("})";
    auto r = remote("POST", "/api/login", big);
    EXPECT_EQ(r.status, 413);
    // The raw string needs the extra delimiter x, because the text itself holds a closing
    // parenthesis followed by a quote, which would end a plain one.
    EXPECT_EQ(r.body, R"x({"ok":false,"error":"request body too large (at most 4096 bytes)"})x");
}

TEST_F(RemoteAccessTest, RoleHeadersCountOnlyFromTrustedProxies) {
    ASSERT_TRUE(SessionAuth::setPassword("pw"));
    const std::string c = cookieHeader(remote("POST", "/api/login", R"({"password":"pw"})"));
    // Carries a valid session together with the role headers, so the same request can be sent
    // before and after its address becomes a trusted proxy.
    const std::map<std::string, std::string> viewer{
        {"Cookie", c}, {"X-Norvelcom-Role", "viewer"}, {"X-Norvelcom-User", "eve"}};

    // Not a trusted proxy: the headers are ignored and the standalone default applies.
    auto me = remote("GET", "/api/me", "", viewer);
    EXPECT_NE(me.body.find(R"("role":"admin","user":"")"), std::string::npos) << me.body;
    EXPECT_EQ(remote("POST", "/api/health", "{}", viewer).status, 200);

    // From here on the client's address counts as a proxy and its headers are believed. The viewer
    // role now outweighs the admin rights the session alone would give, so reading works and
    // writing does not.
    setTrustedProxies(parseProxyList(test::PrivateNetwork::clientAddress));
    me = remote("GET", "/api/me", "", viewer);
    EXPECT_NE(me.body.find(R"("role":"viewer","user":"eve")"), std::string::npos) << me.body;
    auto refused = remote("POST", "/api/health", "{}", viewer);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, R"({"ok":false,"error":"admin role required"})");
    EXPECT_EQ(remote("GET", "/api/health", "", viewer).status, 200);

    auto upper = viewer;
    // Role names are compared without regard to case.
    upper["X-Norvelcom-Role"] = "ADMIN";
    EXPECT_EQ(remote("POST", "/api/health", "{}", upper).status, 200);
    auto empty = viewer;
    // An empty role header is not the same as a missing one: it gives the role none and does not
    // fall back to the standalone admin.
    empty["X-Norvelcom-Role"] = "";
    me = remote("GET", "/api/me", "", empty);
    EXPECT_NE(me.body.find(R"("role":"none")"), std::string::npos) << me.body;
}

TEST_F(RemoteAccessTest, WrongPasswordsAreThrottledPerAddress) {
    ASSERT_TRUE(SessionAuth::setPassword("right"));
    const std::string wrong = R"({"password":"wrong"})";
    const std::string right = R"({"password":"right"})";
    // These failures are free: each is checked and answered at once, without a lock-out.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) EXPECT_EQ(remote("POST", "/api/login", wrong).status, 401);
    EXPECT_EQ(remote("POST", "/api/login", wrong).status, 401) << "checked, and starts the first lock-out";

    // Sends the right password so that the 429 can come from the lock-out alone.
    auto locked = remote("POST", "/api/login", right);
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.response.getReason(), "Too Many Requests");
    EXPECT_EQ(locked.header("Retry-After"), "1");
    EXPECT_EQ(locked.body, R"({"ok":false,"error":"too many failed attempts"})");
    EXPECT_TRUE(locked.cookies.empty()) << "not even the right password passes";
    EXPECT_EQ(log_.count("Login locked for 10.77.0.2 for 1 s", Poco::Message::PRIO_WARNING), 1u);
    EXPECT_EQ(other("POST", "/api/login", right).status, 200) << "another address is not held up";

    // Waits a little longer than the lock-out of one second. The next wrong password is checked
    // again, and since the earlier failures still count it starts a longer lock-out straight away.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(remote("POST", "/api/login", wrong).status, 401);
    auto longer = remote("POST", "/api/login", right);
    EXPECT_EQ(longer.status, 429);
    EXPECT_EQ(longer.header("Retry-After"), "2") << "the lock-out doubles";
    // A try during a lock-out is turned away unchecked and starts no further one, which is why the
    // count below stays at two.
    EXPECT_EQ(remote("POST", "/api/login", wrong).status, 429);
    EXPECT_EQ(log_.count("Login locked for "), 2u) << "each lock-out is logged once";

    // Outlasts the second lock-out of two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(remote("POST", "/api/login", right).status, 200);
    EXPECT_EQ(remote("POST", "/api/login", wrong).status, 401) << "the right password reset the count";
    // Passes only because the success before had cleared the count; otherwise the wrong password
    // in between would have started a third lock-out and this would be 429.
    EXPECT_EQ(remote("POST", "/api/login", right).status, 200);
}

// A browser that logged in before logs in as its device: its address's lock-out does not hold it,
// and only its own wrong passwords count against its cookie, which after a few counts for nothing.
TEST_F(RemoteAccessTest, ADeviceCookiePassesItsAddressLockOutUntilItGuessesWrongItself) {
    ASSERT_TRUE(SessionAuth::setPassword("right"));
    const std::string wrong = R"({"password":"wrong"})";
    const std::string right = R"({"password":"right"})";
    const auto deviceCookie = [](const test::Reply& login) {
        for (const auto& c : login.cookies)
            if (c.getName() == DeviceCookie::kName) return std::string(DeviceCookie::kName) + "=" + c.getValue();
        return std::string();
    };
    const std::string device = deviceCookie(remote("POST", "/api/login", right));
    ASSERT_FALSE(device.empty());
    // Differs from the real cookie in its last character alone: a final 0 becomes 1, anything else
    // becomes 0. The value is always changed, so it can no longer verify.
    std::string forged = device;
    forged.back() = forged.back() == '0' ? '1' : '0';

    // Runs once more than the free failures, and that extra failure locks the address.
    for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i) EXPECT_EQ(remote("POST", "/api/login", wrong).status, 401);
    EXPECT_EQ(remote("POST", "/api/login", right, {{"Cookie", forged}}).status, 429) << "the address is locked out";
    const auto in = remote("POST", "/api/login", right, {{"Cookie", device}});
    EXPECT_EQ(in.status, 200) << in.body;
    // The renewed cookie is the one used from here on, as a browser would do after the login
    // replaced its old one.
    const std::string renewed = deviceCookie(in);
    ASSERT_NE(renewed, "") << "renewed at each login";

    // These are charged to the cookie and not to the address, so they get 401 without being held
    // up by the address's lock-out.
    for (int i = 0; i < kDeviceWrongPasswords; ++i)
        EXPECT_EQ(remote("POST", "/api/login", wrong, {{"Cookie", renewed}}).status, 401) << "the cookie's own";
    // Now it counts for nothing: a wrong password is the address's again, and starts a lock-out
    // (waiting out the one before when it still runs), which then holds the cookie's browser too.
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    int status = 0;
    // A 429 means that the earlier lock-out is still running, so the try was not checked and is
    // repeated. The loop ends at the first 401, which is the checked failure that starts the new
    // lock-out, or at the deadline so that a fault cannot hang the test.
    while ((status = remote("POST", "/api/login", wrong, {{"Cookie", renewed}}).status) == 429 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(status, 401);
    EXPECT_EQ(remote("POST", "/api/login", right, {{"Cookie", renewed}}).status, 429);
}

// Only a posted password is a login try: a link to the login route, opened or reloaded, counts
// for nothing against the browser's address.
TEST_F(RemoteAccessTest, OnlyAPostedPasswordIsALoginTry) {
    ASSERT_TRUE(SessionAuth::setPassword("right"));
    // GET is repeated to stand for a reloaded link. If these requests were charged as failures,
    // they would add up against the address before the real login at the end.
    for (const char* method : {"GET", "GET", "GET", "GET", "GET", "PUT", "DELETE"}) {
        const auto refused = remote(method, "/api/login", R"({"password":"wrong"})");
        EXPECT_EQ(refused.status, 405) << method;
        // A 405 reply has to name the methods the route does accept.
        EXPECT_EQ(refused.header("Allow"), "POST") << method;
        EXPECT_TRUE(refused.cookies.empty()) << method;
    }
    EXPECT_EQ(remote("POST", "/api/login", R"({"password":"right"})").status, 200);
}

TEST_F(RemoteAccessTest, PasswordChangeFromARemoteSessionNeedsTheCurrentPassword) {
    ASSERT_TRUE(SessionAuth::setPassword("first"));
    const std::string c = cookieHeader(remote("POST", "/api/login", R"({"password":"first"})"));
    ASSERT_FALSE(c.empty());
    // A missing and an empty current password get the same answer, a wrong one another. The last
    // row tries to remove the password, which needs the current one just as setting a new one
    // does.
    struct Case {
        std::string body;
        int status;
        std::string reply;
    } refused[] = {
        {R"({"password":"taken"})", 403, R"({"error":"current password required","ok":false})"},
        {R"({"password":"taken","currentPassword":""})", 403, R"({"error":"current password required","ok":false})"},
        {R"({"password":"taken","currentPassword":"guess"})", 403, R"({"error":"current password wrong","ok":false})"},
        {R"({"password":"","currentPassword":"guess"})", 403, R"({"error":"current password wrong","ok":false})"},
    };
    for (const auto& r : refused) {
        auto reply = remote("POST", "/api/password", r.body, {{"Cookie", c}});
        EXPECT_EQ(reply.status, r.status) << r.body;
        EXPECT_EQ(reply.body, r.reply) << r.body;
    }
    // Asks SessionAuth directly, which works because the server runs in the same process and
    // shares its state.
    EXPECT_TRUE(SessionAuth::verifyPassword("first")) << "nothing changed";
    EXPECT_EQ(remote("GET", "/api/health", "", {{"Cookie", c}}).status, 200) << "and the session lives on";

    auto changed = remote("POST", "/api/password", R"({"password":"second","currentPassword":"first"})",
                          {{"Cookie", c}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_TRUE(SessionAuth::verifyPassword("second"));
}

TEST_F(RemoteAccessTest, WrongCurrentPasswordsCountTowardsTheThrottle) {
    ASSERT_TRUE(SessionAuth::setPassword("first"));
    const std::string c = cookieHeader(remote("POST", "/api/login", R"({"password":"first"})"));
    // One more than the free failures, so the last guess starts the lock-out. A live session does
    // not exempt its holder; otherwise a stolen cookie would allow unlimited guessing.
    for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i)
        remote("POST", "/api/password", R"({"password":"x","currentPassword":"guess"})", {{"Cookie", c}});
    // Gives the right current password, so the refusal is due to the lock-out alone, and the check
    // at the end shows that the password was left as it was.
    auto locked = remote("POST", "/api/password", R"({"password":"x","currentPassword":"first"})", {{"Cookie", c}});
    EXPECT_EQ(locked.status, 429);
    EXPECT_FALSE(locked.header("Retry-After").empty());
    EXPECT_TRUE(SessionAuth::verifyPassword("first"));
}

TEST_F(RemoteAccessTest, ProxiedRequestsWithoutAKnownRoleLogInLikeRemoteClients) {
    // Makes the test client itself the trusted proxy, so the headers given to remote() are taken
    // as the proxy's word.
    setTrustedProxies(parseProxyList(test::PrivateNetwork::clientAddress));
    struct Case {
        const char* what;
        std::map<std::string, std::string> headers;
        const char* method;
        int status;
    } closed[] = {
        // No password set: remote access is closed to anything the proxy does not vouch for.
        {"no role header", {}, "GET", 403},
        {"empty role", {{"X-Norvelcom-Role", ""}}, "GET", 403},
        {"unknown role", {{"X-Norvelcom-Role", "root"}}, "GET", 403},
        {"viewer reads", {{"X-Norvelcom-Role", "viewer"}}, "GET", 200},
        {"viewer may not write", {{"X-Norvelcom-Role", "viewer"}}, "POST", 403},
        {"operator may not write", {{"X-Norvelcom-Role", "Operator"}}, "POST", 403},
        {"admin writes", {{"X-Norvelcom-Role", "ADMIN"}}, "POST", 200},
    };
    for (const auto& c : closed) {
        // The comparison goes through std::string because two character pointers would be compared
        // by address and not by content.
        auto r = remote(c.method, "/api/health", c.method == std::string("POST") ? "{}" : "", c.headers);
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    // The WebSocket path stands behind the same gate: an unknown role opens it no more than it
    // opens the API.
    EXPECT_EQ(remote("GET", "/ws", "", {{"X-Norvelcom-Role", "nobody"}}).status, 403);

    // Setting a password turns the same unvouched requests from closed, 403, into login required,
    // 401.
    ASSERT_TRUE(SessionAuth::setPassword("pw"));
    EXPECT_EQ(remote("GET", "/api/health").status, 401) << "login required";
    EXPECT_EQ(remote("GET", "/api/health", "", {{"X-Norvelcom-Role", "guest"}}).status, 401);
    const std::string cookie = cookieHeader(remote("POST", "/api/login", R"({"password":"pw"})"));
    // Without a role header a logged-in browser behind the proxy is treated like a direct one and
    // gets the standalone admin role.
    auto me = remote("GET", "/api/me", "", {{"Cookie", cookie}});
    EXPECT_EQ(me.body,
              R"({"authed":true,"local":false,"loginRequired":true,"needsPassword":false,"role":"admin","user":""})");
    auto unknown = remote("GET", "/api/me", "", {{"Cookie", cookie}, {"X-Norvelcom-Role", "guest"}});
    EXPECT_NE(unknown.body.find(R"("role":"none")"), std::string::npos) << unknown.body;
    // The session is valid, so this is a 403 for lack of the role and not a 401. An unknown role
    // header must take rights away, never leave the session's admin in place.
    EXPECT_EQ(remote("POST", "/api/health", "{}", {{"Cookie", cookie}, {"X-Norvelcom-Role", "guest"}}).status, 403);
}

}  // namespace
}  // namespace tvq
