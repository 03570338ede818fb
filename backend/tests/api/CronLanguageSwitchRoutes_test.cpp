// What the routes take as a cron, a script language and a switch: a cron is stored whenever
// the scheduler can fire on it, every language text names a language, and a switch takes
// booleans, numbers and every text the JSON library reads as it is meant ("true", "false",
// "yes", "on", "1", "0" in any letter case, "" for off). Anything else is refused with its
// member named, and nothing changes.

#include "ApiTestEnv.h"

#include "facility/DiscoveryService.h"
#include "facility/SyslogServer.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

std::string jsonText(const std::string& text) {
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(Poco::Dynamic::Var(text), out);
    return out.str();
}

std::string errorOf(const test::Reply& reply) {
    const auto obj = jsonObject(reply.body);
    return obj->has("error") ? obj->getValue<std::string>("error") : std::string();
}

// The table the web app's task form is tested with: its verdicts are the service's.
Poco::JSON::Object::Ptr cronVerdicts() {
    std::ifstream file(std::string(TVQ_SOURCE_DIR) + "/web/tests/unit/cron-verdicts.json");
    std::stringstream text;
    text << file.rdbuf();
    Poco::JSON::Parser parser;
    return parser.parse(text.str()).extract<Poco::JSON::Object::Ptr>();
}

class CronRoutes : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    ApiEnv env_{dir_.path()};

    test::Reply create(const std::string& cron) {
        return env_.call("POST", "/api/scheduled-tasks",
                         R"({"name":"t","targetId":"g","cron":)" + jsonText(cron) + "}");
    }
};

TEST_F(CronRoutes, TheServiceAndTheTaskFormGiveTheSameVerdicts) {
    const auto verdicts = cronVerdicts();
    const auto accepted = verdicts->getArray("accepted");
    const auto refused = verdicts->getArray("refused");
    ASSERT_GT(accepted->size(), 10u);
    ASSERT_GT(refused->size(), 10u);
    for (std::size_t i = 0; i < accepted->size(); ++i) {
        const std::string cron = accepted->getElement<std::string>(static_cast<unsigned>(i));
        const auto reply = create(cron);
        EXPECT_EQ(reply.status, 201) << jsonText(cron) << " " << reply.body;
        if (reply.status == 201) EXPECT_EQ(jsonObject(reply.body)->getValue<std::string>("cron"), cron);
    }
    for (std::size_t i = 0; i < refused->size(); ++i) {
        const std::string cron = refused->getElement<std::string>(static_cast<unsigned>(i));
        const auto reply = create(cron);
        EXPECT_EQ(reply.status, 400) << jsonText(cron) << " " << reply.body;
    }
    EXPECT_EQ(jsonArray(env_.call("GET", "/api/scheduled-tasks").body)->size(), accepted->size());
}

TEST_F(CronRoutes, ARefusalSaysWhyTheCronCanNeverFire) {
    const struct {
        std::string cron;
        std::string error;
    } cases[] = {
        {"0 6 * * MON-FRI", R"(cron has a day of week field "MON-FRI" that matches no value from 0 to 6)"},
        {"*/0,5 * * * *", R"(cron has a minute field "*/0,5" that matches no value from 0 to 59)"},
        {"50-10 * * * *", R"(cron has a minute field "50-10" that matches no value from 0 to 59)"},
        {"0 0 * * 7", R"(cron has a day of week field "7" that matches no value from 0 to 6)"},
        {"0 0 31 2 *", R"(cron has day of month "31", month "2" and day of week "*", which no date has together)"},
        {"* * * *", "cron must have 5 or 6 fields"},
        {"* * * * * * *", "cron must have 5 or 6 fields"},
        {"0 6 * * *\x01", "cron must not hold control characters"},
        {std::string(1025, '*'), "cron too long (at most 1024 bytes)"},
    };
    for (const auto& c : cases) {
        const auto reply = create(c.cron);
        EXPECT_EQ(reply.status, 400) << c.cron;
        EXPECT_EQ(errorOf(reply), c.error) << c.cron;
    }
    EXPECT_EQ(env_.call("GET", "/api/scheduled-tasks").body, "[]");

    // A change to a cron that never fires is refused and the stored one stays.
    const std::string id = jsonObject(create("5x * * * *").body)->getValue<std::string>("id");
    const auto put = env_.call("PUT", "/api/scheduled-tasks/" + id, R"({"cron":"* * * * MON"})");
    EXPECT_EQ(put.status, 400);
    EXPECT_EQ(errorOf(put), R"(cron has a day of week field "MON" that matches no value from 0 to 6)");
    EXPECT_EQ(jsonObject(env_.call("GET", "/api/scheduled-tasks/" + id).body)->getValue<std::string>("cron"),
              "5x * * * *");
    // An empty cron is stored by a change: the scheduler skips it.
    EXPECT_EQ(env_.call("PUT", "/api/scheduled-tasks/" + id, R"({"cron":""})").status, 200);
}

// A task whose cron never fires comes only from an older backup (the import takes it back): the
// list says why it never fires, and a change that keeps its cron as it is goes through.
TEST_F(CronRoutes, ATaskThatNeverFiresIsShownSoAndCanBeChangedOtherwise) {
    ScheduledTask old;
    old.id = "99999999-9999-4999-8999-999999999999";
    old.name = "weekdays";
    old.cron = "0 6 * * MON-FRI";
    old.targetId = "g";
    ASSERT_TRUE(env_.database->saveScheduledTask(old));
    const std::string firing = jsonObject(create("0\t6 * * 1-5").body)->getValue<std::string>("id");

    auto neverFires = [&](const std::string& id) {
        return jsonObject(env_.call("GET", "/api/scheduled-tasks/" + id).body)->getValue<std::string>("neverFires");
    };
    const std::string why = R"(its cron has a day of week field "MON-FRI" that matches no value from 0 to 6)";
    EXPECT_EQ(neverFires(old.id), why);
    EXPECT_EQ(neverFires(firing), "");
    const auto list = jsonArray(env_.call("GET", "/api/scheduled-tasks").body);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->getObject(1)->getValue<std::string>("neverFires"), why); // "weekdays" sorts after "t"

    const auto kept = env_.call("PUT", "/api/scheduled-tasks/" + old.id,
                                R"({"name":"weekdays, off","enabled":false,"cron":"0 6 * * MON-FRI"})");
    ASSERT_EQ(kept.status, 200) << kept.body;
    EXPECT_FALSE(jsonObject(kept.body)->getValue<bool>("enabled"));
    EXPECT_EQ(jsonObject(kept.body)->getValue<std::string>("neverFires"), why);
    const auto other = env_.call("PUT", "/api/scheduled-tasks/" + old.id, R"({"cron":"0 7 * * MON-FRI"})");
    EXPECT_EQ(other.status, 400);
    EXPECT_EQ(errorOf(other), R"(cron has a day of week field "MON-FRI" that matches no value from 0 to 6)");
    EXPECT_EQ(env_.call("PUT", "/api/scheduled-tasks/" + old.id, R"({"cron":"0 6 * * 1-5"})").status, 200);
    EXPECT_EQ(neverFires(old.id), "");
    EXPECT_EQ(env_.call("PUT", "/api/scheduled-tasks/" + old.id, R"({"cron":""})").status, 200);
    EXPECT_EQ(neverFires(old.id), "its cron is empty");
}

class LanguageRoutes : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    ApiEnv env_{dir_.path()};

    std::string languageOf(const std::string& id) {
        auto list = jsonArray(env_.call("GET", "/api/rules").body);
        for (std::size_t i = 0; i < list->size(); ++i) {
            auto rule = list->getObject(static_cast<unsigned>(i));
            if (rule->getValue<std::string>("id") == id) return rule->getValue<std::string>("language");
        }
        return "(no rule " + id + ")";
    }
};

TEST_F(LanguageRoutes, EveryTextNamesALanguageAndTheListNamesIt) {
    const struct {
        std::string member; // the "language" member as JSON, or empty for none
        std::string stored;
    } cases[] = {
        {"", "lua"},
        {R"("lua")", "lua"},
        {R"("Lua")", "lua"},
        {R"("")", "lua"},
        {R"("xyz")", "lua"},
        {R"("cobol")", "lua"},
        {R"("JS")", "lua"},
        {R"("JavaScript")", "lua"},
        {R"("js")", "javascript"},
        {R"("javascript")", "javascript"},
        {R"("ai")", "ai-prompt"},
        {R"("ai-prompt")", "ai-prompt"},
        {"null", "lua"},
        {"7", "lua"},
        {"true", "lua"},
        {R"("lua\u0000js\u202e")", "lua"},
        {jsonText(std::string(100000, 'j')), "lua"},
    };
    for (const auto& c : cases) {
        const std::string body =
            R"({"name":"r","code":"return 1")" + (c.member.empty() ? "" : R"(,"language":)" + c.member) + "}";
        const auto reply = env_.call("POST", "/api/rules", body);
        ASSERT_EQ(reply.status, 201) << c.member.substr(0, 40) << " " << reply.body;
        const std::string id = jsonObject(reply.body)->getValue<std::string>("id");
        EXPECT_EQ(languageOf(id), c.stored) << c.member.substr(0, 40);
    }

    // A change names its language the same way; the row that is loaded again holds the name.
    const std::string id = jsonObject(env_.call("POST", "/api/rules", R"({"language":"ai"})").body)->getValue<std::string>("id");
    EXPECT_EQ(env_.call("PUT", "/api/rules/" + id, R"({"language":"Lua","code":"return 2"})").status, 200);
    EXPECT_EQ(languageOf(id), "lua");
    RuleEngine loaded(env_.globalVars, env_.nodeManager, env_.log.logger());
    env_.database->loadRules(loaded);
    std::string stored;
    const auto list = loaded.listJson();
    for (std::size_t i = 0; i < list->size(); ++i)
        if (list->getObject(static_cast<unsigned>(i))->getValue<std::string>("id") == id)
            stored = list->getObject(static_cast<unsigned>(i))->getValue<std::string>("language");
    EXPECT_EQ(stored, "lua");
}

TEST_F(LanguageRoutes, CodeIsCheckedAsTheLanguageItIsStoredAs) {
    // "Lua" and "JS" are stored and run as Lua, so their code must compile as Lua.
    for (const char* language : {"Lua", "JS", ""}) {
        const auto reply = env_.call("POST", "/api/rules",
                                     std::string(R"({"name":"bad","language":")") + language + R"(","code":"x = = 1"})");
        EXPECT_EQ(reply.status, 400) << language;
        EXPECT_EQ(reply.body, R"({"error":"line 1: unexpected symbol near '='","line":1,"ok":false})") << language;
        const auto check = env_.call("POST", "/api/rules/check",
                                     std::string(R"({"language":")") + language + R"(","code":"x = = 1"})");
        EXPECT_EQ(check.status, 400) << language;
    }
    EXPECT_EQ(env_.call("GET", "/api/rules").body, "[]");
    // JavaScript is stored and not run: its code is not checked as Lua.
    EXPECT_EQ(env_.call("POST", "/api/rules", R"({"name":"js","language":"js","code":"x = = 1"})").status, 201);
    EXPECT_EQ(env_.call("POST", "/api/rules/check", R"({"language":"js","code":"x = = 1"})").status, 200);
}

// Every value a switch takes, with the flag it means.
struct SwitchValue {
    const char* json;
    bool on;
};
const SwitchValue kSwitchValues[] = {
    {"true", true},          {"false", false},      {"1", true},           {"0", false},         {"2", true},
    {"-1", true},            {"0.0", false},        {"0.5", true},         {R"("true")", true},  {R"("false")", false},
    {R"("1")", true},        {R"("0")", false},     {R"("True")", true},   {R"("TRUE")", true},  {R"("False")", false},
    {R"("FALSE")", false},   {R"("yes")", true},    {R"("on")", true},     {R"("On")", true},    {R"("")", false},
};
// Values a switch refuses: texts the JSON library would read as on though they mean off, texts
// that mean nothing, lists and objects.
const char* const kNotSwitches[] = {R"("off")", R"("no")", R"("OFF")", R"("00")",  R"("maybe")",
                                    R"("flase")", "[true]",   R"({"on":true})"};
constexpr const char* kSwitchRefusal = " must be true, false, yes, on, 1, 0 or empty";

TEST(SwitchRoutes, DiscoverySwitchesTakeBooleansNumbersAndTheirTexts) {
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    test::ApiTempDir dir;
    test::ApiExtras extras;
    extras.discovery = &discovery;
    ApiEnv env(dir.path(), extras);
    // mdns and dante open no listener of their own: the stored setting shows the flag read.
    for (const char* name : {"mdns", "dante"}) {
        const std::string key = std::string("discovery.") + name;
        for (const auto& v : kSwitchValues) {
            const auto reply =
                env.call("POST", std::string("/api/discovery/") + name, std::string(R"({"enabled":)") + v.json + "}");
            EXPECT_EQ(reply.status, 200) << name << " " << v.json;
            EXPECT_EQ(env.database->getSetting(key, "unset"), v.on ? "1" : "0") << name << " " << v.json;
        }
        for (const char* bad : kNotSwitches) {
            const auto reply =
                env.call("POST", std::string("/api/discovery/") + name, std::string(R"({"enabled":)") + bad + "}");
            EXPECT_EQ(reply.status, 400) << name << " " << bad;
            EXPECT_EQ(errorOf(reply), std::string("enabled") + kSwitchRefusal) << name << " " << bad;
            EXPECT_EQ(env.database->getSetting(key, "unset"), "0") << name << " " << bad;
        }
    }
}

TEST(SwitchRoutes, TheSyslogSwitchTakesTheSameValues) {
    test::LogCapture log;
    // Never started here: it would listen on every interface. Off values stop it; on values
    // pass the check and then meet the missing server.
    SyslogServer syslog(5514, 10, log.logger());
    test::ApiTempDir dir;
    ApiEnv with(dir.path(), test::ApiExtras{&syslog, nullptr});
    test::ApiTempDir bareDir;
    ApiEnv without(bareDir.path());
    for (const auto& v : kSwitchValues) {
        const std::string body = std::string(R"({"enabled":)") + v.json + "}";
        if (v.on) {
            EXPECT_EQ(without.call("POST", "/api/syslog/enabled", body).status, 503) << v.json;
        } else {
            const auto reply = with.call("POST", "/api/syslog/enabled", body);
            EXPECT_EQ(reply.body, R"({"enabled":false,"ok":true})") << v.json;
        }
    }
    for (const char* bad : kNotSwitches) {
        const auto reply = with.call("POST", "/api/syslog/enabled", std::string(R"({"enabled":)") + bad + "}");
        EXPECT_EQ(reply.status, 400) << bad;
        EXPECT_EQ(errorOf(reply), std::string("enabled") + kSwitchRefusal) << bad;
    }
    EXPECT_FALSE(syslog.isRunning());
}

class StoreSwitchRoutes : public ::testing::Test {
protected:
    test::ApiTempDir dir_;
    ApiEnv env_{dir_.path()};

    Poco::JSON::Object::Ptr onlyRule() {
        auto rules = jsonObject(env_.call("GET", "/api/store").body)->getArray("rule");
        EXPECT_EQ(rules->size(), 1u);
        return rules->getObject(0);
    }
};

TEST_F(StoreSwitchRoutes, ActiveAndLogFlagsTakeBooleansNumbersAndTheirTexts) {
    const std::string id =
        jsonObject(env_.call("POST", "/api/store/rule", R"({"name":"r"})").body)->getValue<std::string>("id");
    const std::string entry = R"("kind":"rule","id":")" + id + R"(")";
    for (const auto& v : kSwitchValues) {
        EXPECT_EQ(env_.call("POST", "/api/store/active", "{" + entry + R"(,"active":)" + v.json + "}").status, 200)
            << v.json;
        EXPECT_EQ(onlyRule()->getValue<bool>("active"), v.on) << v.json;
        EXPECT_EQ(env_.call("POST", "/api/store/log", "{" + entry + R"(,"byName":"0","enabled":)" + v.json + "}").status,
                  200)
            << v.json;
        EXPECT_EQ(onlyRule()->getValue<bool>("logEnabled"), v.on) << v.json;
    }
    // The last value was off; a refused one changes nothing.
    for (const char* bad : kNotSwitches) {
        for (const char* member : {"active", "enabled", "byName"}) {
            const std::string route = std::string(member) == "active" ? "/api/store/active" : "/api/store/log";
            const auto reply = env_.call("POST", route, "{" + entry + ",\"" + member + "\":" + bad + "}");
            EXPECT_EQ(reply.status, 400) << member << " " << bad;
            EXPECT_EQ(errorOf(reply), std::string(member) + kSwitchRefusal) << member << " " << bad;
        }
    }
    EXPECT_FALSE(onlyRule()->getValue<bool>("active"));
    EXPECT_FALSE(onlyRule()->getValue<bool>("logEnabled"));
}

TEST(TaskAndGroupSwitchRoutes, FlagsTakeBooleansNumbersAndTheirTexts) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    for (const auto& v : kSwitchValues) {
        const auto created = env.call("POST", "/api/scheduled-tasks",
                                      std::string(R"({"name":"t","cron":"* * * * *","targetId":"g","enabled":)") +
                                          v.json + R"(,"logEnabled":)" + v.json + "}");
        ASSERT_EQ(created.status, 201) << v.json;
        auto task = jsonObject(created.body);
        EXPECT_EQ(task->getValue<bool>("enabled"), v.on) << v.json;
        EXPECT_EQ(task->getValue<bool>("logEnabled"), v.on) << v.json;
        const std::string id = task->getValue<std::string>("id");
        // A change turns both round.
        const char* other = v.on ? R"("0")" : "1";
        task = jsonObject(env.call("PUT", "/api/scheduled-tasks/" + id,
                                   std::string(R"({"enabled":)") + other + R"(,"logEnabled":)" + other + "}")
                              .body);
        EXPECT_EQ(task->getValue<bool>("enabled"), !v.on) << v.json;
        EXPECT_EQ(task->getValue<bool>("logEnabled"), !v.on) << v.json;
    }

    const auto group = env.call("POST", "/api/routing-groups", R"({"name":"G","captureFromCurrent":"1"})");
    ASSERT_EQ(group.status, 201) << group.body;
    const std::string groupId = jsonObject(group.body)->getValue<std::string>("id");
    for (const auto& v : kSwitchValues) {
        const auto changed =
            env.call("PUT", "/api/routing-groups/" + groupId, std::string(R"({"logEnabled":)") + v.json + "}");
        ASSERT_EQ(changed.status, 200) << v.json;
        EXPECT_EQ(jsonObject(changed.body)->getValue<bool>("logEnabled"), v.on) << v.json;
    }

    const std::string tasksBefore = env.call("GET", "/api/scheduled-tasks").body;
    const std::string groupBefore = env.call("GET", "/api/routing-groups/" + groupId).body;
    for (const char* bad : kNotSwitches) {
        const struct {
            const char* method;
            std::string uri;
            std::string body;
            std::string error;
        } refusals[] = {
            {"POST", "/api/scheduled-tasks", std::string(R"({"name":"t","cron":"* * * * *","targetId":"g","enabled":)") + bad + "}",
             std::string("enabled") + kSwitchRefusal},
            {"POST", "/api/scheduled-tasks", std::string(R"({"name":"t","cron":"* * * * *","targetId":"g","logEnabled":)") + bad + "}",
             std::string("logEnabled") + kSwitchRefusal},
            {"POST", "/api/routing-groups", std::string(R"({"name":"H","captureFromCurrent":)") + bad + "}",
             std::string("captureFromCurrent") + kSwitchRefusal},
            {"PUT", "/api/routing-groups/" + groupId, std::string(R"({"logEnabled":)") + bad + "}",
             std::string("logEnabled") + kSwitchRefusal},
            {"PUT", "/api/routing-groups/" + groupId, std::string(R"({"isDefault":)") + bad + "}",
             std::string("isDefault") + kSwitchRefusal},
        };
        for (const auto& r : refusals) {
            const auto reply = env.call(r.method, r.uri, r.body);
            EXPECT_EQ(reply.status, 400) << r.method << " " << r.uri << " " << bad;
            EXPECT_EQ(errorOf(reply), r.error) << r.method << " " << r.uri << " " << bad;
        }
    }
    EXPECT_EQ(env.call("GET", "/api/scheduled-tasks").body, tasksBefore);
    EXPECT_EQ(env.call("GET", "/api/routing-groups/" + groupId).body, groupBefore);
    EXPECT_EQ(jsonArray(env.call("GET", "/api/routing-groups").body)->size(), 1u);
}

}  // namespace
}  // namespace tvq
