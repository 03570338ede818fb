// Bad input on the REST routes gets a clear 400 (or 404) and changes nothing: names and texts
// have a bound and no control or bidi characters, ports are whole numbers, cron texts are
// matched before they are stored, switches take known values, and a Dante command names its
// devices within the protocol's name length.

#include "ApiTestEnv.h"

#include "facility/DanteController.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

namespace tvq {
namespace {

using test::ApiEnv;

// Both tests are tables of requests sent through an API environment on a temporary directory. The
// first notes the store's listing, sends bodies that must be refused, compares each status and
// error text, and then reads the lists and a setting back to prove that nothing was kept. The
// second sends values on or inside the same limits and expects them to be accepted. This helper
// adds quotes but escapes nothing, so it suits only text that needs no JSON escapes, such as the
// runs of one letter used below.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

TEST(InputChecksRoutes, BadInputIsRefusedWithItsReasonAndNothingIsStored) {
    test::LogCapture log;
    DanteController dante(log.logger()); // not started: commands only queue
    test::ApiTempDir dir;
    // The environment is given the controller's address, so the controller is declared first and
    // is destroyed after it. The first extra, the syslog server, stays null: the syslog rows below
    // expect 400 all the same, so a bad switch value is refused before the absence of the server
    // matters.
    ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});

    // Taken before the first request and compared byte for byte at the end.
    const std::string storeBefore = env.call("GET", "/api/store").body;
    // 1048576 bytes pass the limits of name (256), cron (1024) and path (8192) but not the 4194304
    // of a value, which is why the value rows send 5000000 bytes instead.
    const std::string mega(1024 * 1024, 'a');
    const std::string nulAndRle = R"("Desk\u0000\u202e")";
    // Without the NUL the name gets past the control character check and reaches the one for bidi
    // characters.
    const std::string rle = R"("Desk\u202e")";
    const struct {
        const char* method;
        std::string uri;
        std::string body;
        int status;
        std::string error;
    } cases[] = {
        {"POST", "/api/nodes", R"({"type":"osc","name":)" + quoted(mega) + "}", 400,
         "name too long (at most 256 bytes)"},
        {"POST", "/api/nodes", R"({"type":"osc","name":)" + nulAndRle + "}", 400,
         "name must not hold control characters"},
        {"POST", "/api/nodes", R"({"type":"osc","name":)" + rle + "}", 400,
         "name must not hold bidi control characters"},
        {"POST", "/api/nodes", R"({"type":"osc","port":1.5})", 400, "port must be a whole number"},
        {"POST", "/api/nodes", R"({"type":"osc","port":"1.5"})", 400, "port must be a whole number"},
        {"POST", "/api/nodes", R"({"type":"osc","port":true})", 400, "port must be a whole number"},
        {"POST", "/api/nodes", R"({"type":"osc","port":70000})", 400, "port must be between 0 and 65535"},
        {"POST", "/api/nodes", R"({"type":"osc","ip":"127.0.0.1\r\nX-Injected: yes\r\nX-B: "})", 400,
         "ip must not hold control characters"},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":"* * * * *\u0000"})", 400,
         "cron must not hold control characters"},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":"* * * * *\u200f"})", 400,
         "cron must not hold bidi control characters"},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":)" + quoted(mega) + "}", 400,
         "cron too long (at most 1024 bytes)"},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":"every day"})", 400,
         "cron must have 5 or 6 fields"},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":"*/0 * * * *"})", 400,
         "cron has a minute field \"*/0\" that matches no value from 0 to 59"},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":"* * * * *","enabled":"off"})", 400,
         "enabled must be true, false, yes, on, 1, 0 or empty"},
        {"POST", "/api/syslog/enabled", R"({"enabled":"maybe"})", 400, "enabled must be true, false, yes, on, 1, 0 or empty"},
        {"POST", "/api/syslog/enabled", R"({"enabled":[1]})", 400, "enabled must be true, false, yes, on, 1, 0 or empty"},
        {"POST", "/api/store/rule", R"({"name":"r","protocol":"udp","ip":"127.0.0.1","path":)" + quoted(mega) + "}",
         400, "path too long (at most 8192 bytes)"},
        {"POST", "/api/store/store",
         R"({"protocol":"udp","ip":"127.0.0.1","path":"/p","value":)" + quoted(std::string(5000000, 'v')) + "}", 400,
         "value too long (at most 4194304 bytes)"},
        {"PUT", "/api/vars/1", R"({"name":"big","value":)" + quoted(std::string(5000000, 'v')) + "}", 400,
         "value too long (at most 4194304 bytes)"},
        {"POST", "/api/dante/subscribe",
         R"({"rxDevice":"Ghost-With-A-Name-Past-The-Bound","rxChannel":"1","txDevice":"TX","txChannel":"1"})", 400,
         "rxDevice too long (at most 31 bytes)"},
    };
    for (const auto& c : cases) {
        const auto reply = env.call(c.method, c.uri, c.body);
        // Cut to 120 bytes because some bodies are megabytes long and would swamp a failure
        // message.
        const std::string what = std::string(c.method) + " " + c.uri + " " + c.body.substr(0, 120);
        EXPECT_EQ(reply.status, c.status) << what;
        // The reply is parsed, not compared as raw text, because the error about the minute field
        // holds quotes that the body carries escaped.
        EXPECT_EQ(test::jsonObject(reply.body)->getValue<std::string>("error"), c.error) << what;
    }
    // "keepValue" is a flag: anything but true or false is refused, never read as absent (which
    // would empty the value) or as true.
    for (const char* flag : {"null", "{}", "[]", R"("no")", R"("true")", "1"}) {
        // Every flag goes to both routes, twelve requests in all. The bodies stop after the colon
        // and the loop closes them, giving for example {"name":"v","keepValue":null}. The first
        // element spells out its tuple type so that the compiler can deduce the type of the list;
        // the second then needs only braces.
        for (const auto& [method, uri, body] :
             {std::tuple<const char*, std::string, std::string>{"PUT", "/api/vars/1", R"({"name":"v","keepValue":)"},
              {"POST", "/api/store/store", R"({"name":"s","protocol":"udp","ip":"127.0.0.1","path":"/p","keepValue":)"}}) {
            const auto reply = env.call(method, uri, body + flag + "}");
            EXPECT_EQ(reply.status, 400) << uri << " " << flag;
            EXPECT_EQ(test::jsonObject(reply.body)->getValue<std::string>("error"), "'keepValue' must be true or false")
                << uri << " " << flag;
        }
    }
    // The directory was new, so an empty array here means that none of the refused requests left
    // an entry.
    for (const char* list : {"/api/nodes", "/api/scheduled-tasks", "/api/rules", "/api/vars"})
        EXPECT_EQ(env.call("GET", list).body, "[]") << list;
    EXPECT_EQ(env.call("GET", "/api/store").body, storeBefore);
    // The fallback comes back only if the key was never written; "0" or "1" would mean that a
    // refused switch had still been stored.
    EXPECT_EQ(env.database->getSetting("syslog.enabled", "unset"), "unset");
}

TEST(InputChecksRoutes, InputWithinTheBoundsIsTaken) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    // A playout list as JSON, three megabytes long, kept as one variable's value.
    const std::string playlist = "[" + std::string(3000000, ' ') + "{\"title\":\"Ende\"}]";
    // Built with the JSON library because the playlist holds quotes that must be escaped. Its
    // 3000018 bytes stay under the 4194304 allowed for a value.
    Poco::JSON::Object playlistBody;
    playlistBody.set("name", "list");
    playlistBody.set("value", playlist);
    std::ostringstream playlistJson;
    playlistBody.stringify(playlistJson);
    // The rows sit on the edges of what is accepted: a name of exactly 256 bytes, a port as text
    // and as a number, cron texts of five and of six fields, and a null switch. Adding a node,
    // task or rule answers 201, while setting a variable or a store rule answers 200.
    const struct {
        const char* method;
        std::string uri;
        std::string body;
        int status;
    } cases[] = {
        {"POST", "/api/nodes", R"({"type":"osc","name":"Bühne Süd","ip":"127.0.0.1","port":"9000"})", 201},
        {"POST", "/api/nodes", R"({"type":"osc","name":)" + quoted(std::string(256, 'n')) + R"(,"port":9000})", 201},
        {"POST", "/api/scheduled-tasks", R"({"name":"t","targetId":"g","cron":"0 6-18/2 * 1,6 1-5","enabled":false})",
         201},
        {"POST", "/api/scheduled-tasks", R"({"name":"u","targetId":"g","cron":"*/10 * * * * *","enabled":null})", 201},
        {"POST", "/api/rules", R"({"name":"j","language":"javascript"})", 201},
        {"PUT", "/api/vars/2", playlistJson.str(), 200},
        {"POST", "/api/store/rule", R"({"name":"r","protocol":"udp","ip":"127.0.0.1","path":"/a/b?c=d"})", 200},
    };
    for (const auto& c : cases) {
        const auto reply = env.call(c.method, c.uri, c.body);
        // The start of the reply is printed too, since it holds the reason if a row is refused.
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.uri << " " << c.body.substr(0, 120) << " "
                                          << reply.body.substr(0, 200);
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of three megabytes.
    // Index 2 is the one in the PUT path above.
    EXPECT_TRUE(env.globalVars->getValue(2) == playlist);
}

}  // namespace
}  // namespace tvq
