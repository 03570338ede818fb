// Syslog routes against the running API. The receiver is never started here (it would listen
// on every interface); switching it off and the entry list are driven instead.

#include "ApiTestEnv.h"

#include "facility/SyslogServer.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;

// Drives the enable and list routes in two setups. With no SyslogServer given to the environment,
// reads answer with defaults and switching on gets 503. With one passed through ApiExtras, entries
// are logged straight into the object and read back over HTTP.
TEST(SyslogRoutes, WithoutAServer) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    EXPECT_EQ(env.call("GET", "/api/syslog/enabled").body, R"({"enabled":false,"ok":true,"port":514})");
    EXPECT_EQ(env.call("GET", "/api/syslog").body, "[]");
    auto post = env.call("POST", "/api/syslog/enabled", R"({"enabled":true})");
    EXPECT_EQ(post.status, 503);
    EXPECT_EQ(post.body, R"({"error":"syslog server unavailable","ok":false})");
    // An empty body gets the body error although no server exists, so the body is checked before
    // the server.
    EXPECT_EQ(env.call("POST", "/api/syslog/enabled", "").body, R"({"error":"json body required","ok":false})");
    EXPECT_EQ(env.call("DELETE", "/api/syslog").status, 404);
}

TEST(SyslogRoutes, SwitchOffStoresTheStateAndEntriesAreListed) {
    test::LogCapture log;
    SyslogServer syslog(5514, 10, log.logger());
    test::ApiTempDir dir;
    ApiEnv env(dir.path(), test::ApiExtras{&syslog, nullptr});
    EXPECT_EQ(env.call("GET", "/api/syslog/enabled").body, R"({"enabled":false,"ok":true,"port":5514})");
    EXPECT_EQ(env.call("POST", "/api/syslog/enabled", "{}").body, R"({"enabled":false,"ok":true})");
    // A body without the enabled member counts as off, and the state is stored as text.
    EXPECT_EQ(env.database->getSetting("syslog.enabled", ""), "0");

    syslog.logInternal("info", "app", "first");
    syslog.logInternal("warning", "app", "second");
    auto entries = jsonArray(env.call("GET", "/api/syslog/other").body);
    ASSERT_EQ(entries->size(), 2u);
    // Index 0 holds the entry logged last: the list runs newest first.
    EXPECT_EQ(entries->getObject(0)->getValue<std::string>("message"), "second");

    // The flag lives outside env, so it is put back for later tests; EXPECT lets that line run
    // after a failure.
    setStandaloneAdmin(false);
    EXPECT_EQ(env.call("POST", "/api/syslog/enabled", "{}").status, 403);
    setStandaloneAdmin(true);
}

}  // namespace
}  // namespace tvq
