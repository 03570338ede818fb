// Record versions against the running API: for every kind of record a user edits, a write
// that sends the version it was based on is stored while that version is current and refused
// with 409 and the current record once another save moved the record on; a write that sends
// no version is stored as always. A version moves only with a person's edit: not with what
// rules, scripts, devices or the scheduler write, and not with a restart.

#include "ApiTestEnv.h"

#include "automation/Scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonArray;
using test::jsonObject;

// The record with that id in a JSON array (member "id", or "idx" for variables); null when absent.
Poco::JSON::Object::Ptr findIn(const Poco::JSON::Array::Ptr& list, const std::string& id) {
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        Poco::JSON::Object::Ptr o = list->getObject(static_cast<unsigned>(i));
        if (!o) continue;
        const std::string key = o->has("id") ? o->getValue<std::string>("id") : o->get("idx").toString();
        if (key == id) return o;
    }
    return nullptr;
}

// One kind of record: how to make one, read it as the app reads it, and save a new mark (a
// name or a code) into it with or without a version; what a delete looks like, where it has one.
struct RecordKind {
    std::string name;
    std::string markKey;
    std::function<std::string(ApiEnv&)> create;  // the id
    std::function<Poco::JSON::Object::Ptr(ApiEnv&, const std::string& id)> read;
    std::string writeMethod;
    std::function<std::string(const std::string& id)> writeUri;
    std::function<std::string(const std::string& id, const std::string& mark, const std::string& version)> writeBody;
    std::function<std::string(const std::string& id)> deleteUri;  // null: no delete
};

using Edit = std::function<test::Reply(ApiEnv&, const std::string& id)>;

// Of one kind: what moves the record without a person (a rule, a script, a device, the
// scheduler, an apply), the member of the read record where that shows ("" where it shows
// nowhere), and one write for each field a person edits, each changing that field alone.
struct UnattendedAndEdits {
    std::function<void(ApiEnv&, const std::string& id)> unattendedWrite;
    std::string unattendedMember;
    std::vector<Edit> personEdits;
};

// ,"version":"v" when v is given.
std::string versionMember(const std::string& v) { return v.empty() ? "" : R"(,"version":")" + v + "\""; }

Edit editWith(const std::string& method, std::function<std::string(const std::string&)> uri, const std::string& body) {
    return [=](ApiEnv& env, const std::string& id) { return env.call(method, uri(id), body); };
}

// What the service itself writes into each kind while nobody edits it.
void addUnattendedWrites(std::map<std::string, UnattendedAndEdits>& kinds) {
    kinds["routing group"].unattendedWrite = [](ApiEnv& env, const std::string& id) {
        ASSERT_EQ(env.call("POST", "/api/routing-groups/" + id + "/apply").status, 200);
    };
    kinds["scheduled task"].unattendedWrite = [](ApiEnv& env, const std::string&) {
        // The scheduler's pass at a whole second: the task (every second) fires and its firing
        // time is stored.
        Scheduler scheduler(*env.database, static_cast<DanteController*>(nullptr), env.valueStore.get(),
                            env.log.logger());
        static int64_t second = static_cast<int64_t>(std::time(nullptr));
        scheduler.runPass(++second);
    };
    kinds["scheduled task"].unattendedMember = "lastTriggered";
    kinds["global variable"].unattendedWrite = [](ApiEnv& env, const std::string& id) {
        // A script rule feeding the slot, as tvq.vars.set does from any rule.
        static int fed = 0;
        const std::string code = "tvq.vars.set(" + id + ", 'fed " + std::to_string(++fed) + "')";
        auto rule = env.call("POST", "/api/rules", R"({"name":"feeder","code":")" + code + "\"}");
        ASSERT_EQ(rule.status, 201) << rule.body;
        const std::string rid = jsonObject(rule.body)->getValue<std::string>("id");
        auto run = env.call("POST", "/api/rules/" + rid + "/run");
        ASSERT_EQ(run.status, 200) << run.body;
        ASSERT_EQ(env.call("DELETE", "/api/rules/" + rid).status, 200);
    };
    kinds["global variable"].unattendedMember = "value";
    kinds["node"].unattendedWrite = [](ApiEnv& env, const std::string& id) {
        auto node = env.fakes.node(id);
        ASSERT_TRUE(node);
        node->forceState(Failed);
    };
    // Its state is not checked to have moved: the node may be reconnecting meanwhile.
    kinds["script rule"].unattendedWrite = [](ApiEnv& env, const std::string& id) {
        ASSERT_EQ(env.call("POST", "/api/rules/" + id + "/run").status, 200);
    };
    kinds["data point"].unattendedWrite = [](ApiEnv& env, const std::string&) {
        // The device sends a value for the rule's source: the rule takes it and fires.
        static int sent = 0;
        env.valueStore->ingest("osc", "127.0.0.1:9", "/a", Poco::Dynamic::Var(std::to_string(++sent)));
    };
    kinds["data point"].unattendedMember = "value";
    kinds["store entry"].unattendedWrite = [](ApiEnv& env, const std::string&) {
        static int sent = 0;  // the tally its device sends
        env.valueStore->ingest("mqtt", "127.0.0.1:1883", "/studio1/tally", Poco::Dynamic::Var("tally " + std::to_string(++sent)));
    };
    kinds["store entry"].unattendedMember = "value";
}

// Each field a person edits, one at a time.
void addPersonEdits(std::map<std::string, UnattendedAndEdits>& kinds) {
    const auto group = [](const std::string& id) { return "/api/routing-groups/" + id; };
    kinds["routing group"].personEdits = {
        editWith("PUT", group, R"({"name":"g2"})"),
        editWith("PUT", group, R"({"description":"d"})"),
        editWith("PUT", group, R"({"logEnabled":true})"),
        editWith("PUT", group, R"({"subs":[{"rxDevice":"rx","rxChannel":"1","txDevice":"tx","txChannel":"2"}]})"),
    };
    const auto task = [](const std::string& id) { return "/api/scheduled-tasks/" + id; };
    kinds["scheduled task"].personEdits = {
        editWith("PUT", task, R"({"name":"t2"})"),
        editWith("PUT", task, R"({"cron":"5 * * * *"})"),
        editWith("PUT", task, R"({"targetId":"g2"})"),
        editWith("PUT", task, R"({"payload":"p"})"),
        editWith("PUT", task, R"({"enabled":false})"),
        editWith("PUT", task, R"({"logEnabled":true})"),
    };
    const auto var = [](const std::string& id) { return "/api/vars/" + id; };
    kinds["global variable"].personEdits = {
        editWith("PUT", var, R"({"name":"v2","value":"1"})"),
        editWith("PUT", var, R"({"value":"by hand"})"),
    };
    const auto node = [](const std::string& id) { return "/api/nodes/" + id; };
    kinds["node"].personEdits = {
        editWith("PUT", node, R"({"name":"n2","ip":"10.0.0.5"})"),
        editWith("PUT", node, R"({"name":"n2","ip":"10.0.0.6"})"),
        editWith("PUT", node, R"({"name":"n2","ip":"10.0.0.6","port":4711})"),
        editWith("PUT", node, R"({"name":"n2","ip":"10.0.0.6","port":4711,"password":"tok2"})"),
    };
    const auto rule = [](const std::string& id) { return "/api/rules/" + id; };
    kinds["script rule"].personEdits = {
        editWith("PUT", rule, R"({"name":"r2","code":"x = 1"})"),
        editWith("PUT", rule, R"({"name":"r2","code":"x = 2"})"),
    };
    const auto setting = [](const std::string& name) {
        return [name](ApiEnv& env, const std::string& id) {
            const std::string member = name == "log" ? "enabled" : name;
            const std::string value = name == "mode" ? "\"string\"" : name == "code" ? "\"y\"" : "true";
            return env.call("POST", "/api/store/" + name,
                            R"({"kind":"rule","id":")" + id + R"(",")" + member + "\":" + value + "}");
        };
    };
    kinds["data point"].personEdits = {setting("code"), setting("mode"), setting("active"), setting("log")};
    const auto storeEntry = [](const std::string& member) {
        return [member](ApiEnv& env, const std::string& id) {
            return env.call("POST", "/api/store/store",
                            R"({"id":")" + id + R"(","protocol":"mqtt","ip":"127.0.0.1:1883","path":"/studio1/tally",)" +
                                member + "}");
        };
    };
    // A rename keeping the value, and a value set by hand (which keeps the name only when sent).
    kinds["store entry"].personEdits = {storeEntry(R"("name":"on air","keepValue":true)"),
                                        storeEntry(R"("name":"on air","value":"set by hand")")};
}

std::vector<RecordKind> recordKinds() {
    std::vector<RecordKind> kinds;
    kinds.push_back({"routing group", "name",
                     [](ApiEnv& env) {
                         return jsonObject(env.call("POST", "/api/routing-groups",
                                                    R"({"name":"g","subs":[{"rxDevice":"rx","rxChannel":"1"}]})")
                                               .body)
                             ->getValue<std::string>("id");
                     },
                     [](ApiEnv& env, const std::string& id) {
                         auto r = env.call("GET", "/api/routing-groups/" + id);
                         return r.status == 200 ? jsonObject(r.body) : nullptr;
                     },
                     "PUT", [](const std::string& id) { return "/api/routing-groups/" + id; },
                     [](const std::string&, const std::string& mark, const std::string& v) {
                         return R"({"name":")" + mark + "\"" + versionMember(v) + "}";
                     },
                     [](const std::string& id) { return "/api/routing-groups/" + id; }});
    kinds.push_back({"scheduled task", "name",
                     [](ApiEnv& env) {
                         return jsonObject(env.call("POST", "/api/scheduled-tasks",
                                                    R"({"name":"t","cron":"* * * * * *","targetId":"g"})")
                                               .body)
                             ->getValue<std::string>("id");
                     },
                     [](ApiEnv& env, const std::string& id) {
                         auto r = env.call("GET", "/api/scheduled-tasks/" + id);
                         return r.status == 200 ? jsonObject(r.body) : nullptr;
                     },
                     "PUT", [](const std::string& id) { return "/api/scheduled-tasks/" + id; },
                     [](const std::string&, const std::string& mark, const std::string& v) {
                         return R"({"name":")" + mark + "\"" + versionMember(v) + "}";
                     },
                     [](const std::string& id) { return "/api/scheduled-tasks/" + id; }});
    kinds.push_back({"global variable", "name",
                     [](ApiEnv& env) {
                         env.call("PUT", "/api/vars/3", R"({"name":"v","value":"1"})");
                         return std::string("3");
                     },
                     [](ApiEnv& env, const std::string& id) { return findIn(jsonArray(env.call("GET", "/api/vars").body), id); },
                     "PUT", [](const std::string& id) { return "/api/vars/" + id; },
                     [](const std::string&, const std::string& mark, const std::string& v) {
                         return R"({"name":")" + mark + R"(","value":"1")" + versionMember(v) + "}";
                     },
                     nullptr});
    kinds.push_back({"node", "name",
                     [](ApiEnv& env) {
                         return jsonObject(env.call("POST", "/api/nodes",
                                                    R"({"type":"fake","name":"n","ip":"10.0.0.5","password":"tok"})")
                                               .body)
                             ->getValue<std::string>("id");
                     },
                     [](ApiEnv& env, const std::string& id) { return findIn(jsonArray(env.call("GET", "/api/nodes").body), id); },
                     "PUT", [](const std::string& id) { return "/api/nodes/" + id; },
                     [](const std::string&, const std::string& mark, const std::string& v) {
                         return R"({"name":")" + mark + R"(","ip":"10.0.0.5")" + versionMember(v) + "}";
                     },
                     [](const std::string& id) { return "/api/nodes/" + id; }});
    kinds.push_back({"script rule", "name",
                     [](ApiEnv& env) {
                         return jsonObject(env.call("POST", "/api/rules", R"({"name":"r","code":"x = 1"})").body)
                             ->getValue<std::string>("id");
                     },
                     [](ApiEnv& env, const std::string& id) { return findIn(jsonArray(env.call("GET", "/api/rules").body), id); },
                     "PUT", [](const std::string& id) { return "/api/rules/" + id; },
                     [](const std::string&, const std::string& mark, const std::string& v) {
                         return R"({"name":")" + mark + R"(","code":"x = 1")" + versionMember(v) + "}";
                     },
                     [](const std::string& id) { return "/api/rules/" + id; }});
    kinds.push_back({"data point", "code",
                     [](ApiEnv& env) {
                         return jsonObject(env.call("POST", "/api/store/rule",
                                                    R"({"name":"p","protocol":"osc","ip":"127.0.0.1:9","path":"/a"})")
                                               .body)
                             ->getValue<std::string>("id");
                     },
                     [](ApiEnv& env, const std::string& id) {
                         return findIn(jsonObject(env.call("GET", "/api/store").body)->getArray("rule"), id);
                     },
                     "POST", [](const std::string&) { return std::string("/api/store/code"); },
                     [](const std::string& id, const std::string& mark, const std::string& v) {
                         return R"({"kind":"rule","id":")" + id + R"(","code":")" + mark + "\"" + versionMember(v) + "}";
                     },
                     [](const std::string& id) { return "/api/store/rule/" + id; }});
    // A store entry's rename: the entry it names, its value kept as it is at the write.
    kinds.push_back({"store entry", "name",
                     [](ApiEnv& env) {
                         return jsonObject(env.call("POST", "/api/store/store",
                                                    R"({"name":"tally","protocol":"mqtt","ip":"127.0.0.1:1883",)"
                                                    R"("path":"/studio1/tally","value":"OFF"})")
                                               .body)
                             ->getValue<std::string>("id");
                     },
                     [](ApiEnv& env, const std::string& id) {
                         return findIn(jsonObject(env.call("GET", "/api/store").body)->getArray("store"), id);
                     },
                     "POST", [](const std::string&) { return std::string("/api/store/store"); },
                     [](const std::string& id, const std::string& mark, const std::string& v) {
                         return R"({"id":")" + id + R"(","name":")" + mark +
                                R"(","protocol":"mqtt","ip":"127.0.0.1:1883","path":"/studio1/tally","keepValue":true)" +
                                versionMember(v) + "}";
                     },
                     [](const std::string& id) { return "/api/store/store/" + id; }});
    return kinds;
}

std::map<std::string, UnattendedAndEdits> unattendedAndEdits() {
    std::map<std::string, UnattendedAndEdits> kinds;
    addUnattendedWrites(kinds);
    addPersonEdits(kinds);
    return kinds;
}

std::string versionOf(const Poco::JSON::Object::Ptr& record) {
    return record ? record->optValue<std::string>("version", "") : std::string();
}

TEST(RecordVersions, AWriteIsCheckedAgainstTheVersionItWasBasedOn) {
    for (const RecordKind& kind : recordKinds()) {
        SCOPED_TRACE(kind.name);
        test::ApiTempDir dir;
        ApiEnv env(dir.path());
        const std::string id = kind.create(env);
        ASSERT_FALSE(id.empty());
        const std::string seen = versionOf(kind.read(env, id));
        ASSERT_EQ(seen.size(), 32u);

        // The version it was based on is current: stored, and the reply names the new version.
        auto first = env.call(kind.writeMethod, kind.writeUri(id), kind.writeBody(id, "first", seen));
        ASSERT_EQ(first.status, 200) << first.body;
        const std::string afterFirst = versionOf(kind.read(env, id));
        EXPECT_NE(afterFirst, seen);
        EXPECT_EQ(jsonObject(first.body)->optValue<std::string>("version", ""), afterFirst);

        // Based on the version before that save: refused with the record as it is now, nothing stored.
        auto stale = env.call(kind.writeMethod, kind.writeUri(id), kind.writeBody(id, "stale", seen));
        EXPECT_EQ(stale.status, 409) << stale.body;
        auto refusal = jsonObject(stale.body);
        EXPECT_EQ(refusal->getValue<std::string>("error"), "saved elsewhere meanwhile: this is the record as it is now");
        EXPECT_FALSE(refusal->getValue<bool>("ok"));
        auto current = refusal->getObject("current");
        ASSERT_TRUE(current) << stale.body;
        EXPECT_EQ(current->getValue<std::string>(kind.markKey), "first");
        EXPECT_EQ(versionOf(current), afterFirst);
        EXPECT_EQ(kind.read(env, id)->getValue<std::string>(kind.markKey), "first");

        // No version: stored as always. A reply that is the record carries its version; a
        // plain acknowledgement stays as it was.
        auto plain = env.call(kind.writeMethod, kind.writeUri(id), kind.writeBody(id, "plain", ""));
        EXPECT_EQ(plain.status, 200) << plain.body;
        auto plainReply = jsonObject(plain.body);
        if (plainReply->has(kind.markKey))
            EXPECT_EQ(versionOf(plainReply), versionOf(kind.read(env, id)));
        else
            EXPECT_FALSE(plainReply->has("version")) << plain.body;
        EXPECT_EQ(kind.read(env, id)->getValue<std::string>(kind.markKey), "plain");

        if (!kind.deleteUri) continue;
        auto staleDelete = env.call("DELETE", kind.deleteUri(id) + "?version=" + afterFirst);
        EXPECT_EQ(staleDelete.status, 409) << staleDelete.body;
        ASSERT_TRUE(kind.read(env, id)) << "a refused delete removes nothing";
        auto removed = env.call("DELETE", kind.deleteUri(id) + "?version=" + versionOf(kind.read(env, id)));
        EXPECT_EQ(removed.status, 200) << removed.body;
        EXPECT_FALSE(kind.read(env, id));
        // Gone: a versioned write is told so.
        auto gone = env.call(kind.writeMethod, kind.writeUri(id), kind.writeBody(id, "late", afterFirst));
        EXPECT_EQ(gone.status, 404) << gone.body;
        EXPECT_FALSE(jsonObject(gone.body)->getValue<std::string>("error").empty()) << gone.body;
    }
}

std::string memberText(const Poco::JSON::Object::Ptr& record, const std::string& member) {
    return record && record->has(member) ? record->get(member).toString() : std::string();
}

// A version means a person's edit: what rules, scripts, devices, the scheduler or an apply
// write leaves it as it is, so a person's save based on the version read before those writes
// is stored; a restart (a second set of services loading the same database) reads the same
// version, so a form opened before it saves without a question; each field a person edits
// moves it.
TEST(RecordVersions, AVersionMovesWithAPersonsEditAloneAndSurvivesARestart) {
    const auto others = unattendedAndEdits();
    for (const RecordKind& kind : recordKinds()) {
        SCOPED_TRACE(kind.name);
        const UnattendedAndEdits& moves = others.at(kind.name);
        test::ApiTempDir dir;
        auto env = std::make_unique<ApiEnv>(dir.path());
        const std::string id = kind.create(*env);
        ASSERT_FALSE(id.empty());
        const Poco::JSON::Object::Ptr before = kind.read(*env, id);
        const std::string seen = versionOf(before);
        ASSERT_EQ(seen.size(), 32u);

        for (int i = 0; i < 2; ++i) moves.unattendedWrite(*env, id);
        const Poco::JSON::Object::Ptr moved = kind.read(*env, id);
        if (!moves.unattendedMember.empty())
            ASSERT_NE(memberText(moved, moves.unattendedMember), memberText(before, moves.unattendedMember))
                << "the unattended write showed nowhere";
        EXPECT_EQ(versionOf(moved), seen) << "moved without a person";

        // A person's save based on the version read before those writes: stored.
        auto renamed = env->call(kind.writeMethod, kind.writeUri(id), kind.writeBody(id, "renamed", seen));
        ASSERT_EQ(renamed.status, 200) << renamed.body;
        const std::string afterRename = versionOf(kind.read(*env, id));
        EXPECT_NE(afterRename, seen);
        EXPECT_EQ(kind.read(*env, id)->getValue<std::string>(kind.markKey), "renamed");
        moves.unattendedWrite(*env, id);  // the live state differs from what a person set
        EXPECT_EQ(versionOf(kind.read(*env, id)), afterRename);

        // A restart: the same record, the same version; a form opened before it saves.
        env.reset();
        env = std::make_unique<ApiEnv>(dir.path());
        EXPECT_EQ(versionOf(kind.read(*env, id)), afterRename) << "changed by a restart";
        auto afterRestart = env->call(kind.writeMethod, kind.writeUri(id), kind.writeBody(id, "again", afterRename));
        EXPECT_EQ(afterRestart.status, 200) << afterRestart.body;

        // Each field a person edits moves it.
        ASSERT_FALSE(moves.personEdits.empty());
        for (std::size_t i = 0; i < moves.personEdits.size(); ++i) {
            SCOPED_TRACE("person edit " + std::to_string(i));
            const std::string was = versionOf(kind.read(*env, id));
            auto edit = moves.personEdits[i](*env, id);
            ASSERT_EQ(edit.status, 200) << edit.body;
            EXPECT_NE(versionOf(kind.read(*env, id)), was);
        }
    }
}

// A hand value set over a rule's writes is stored, and the rule's next write wins again: the
// live value is last-writer-wins. What a person set is what is kept over a restart.
TEST(RecordVersions, AHandValueOverARulesWritesIsStoredAndKept) {
    test::ApiTempDir dir;
    auto env = std::make_unique<ApiEnv>(dir.path());
    ASSERT_EQ(env->call("PUT", "/api/vars/1", R"({"name":"tally","value":"0"})").status, 200);
    const std::string seen = versionOf(findIn(jsonArray(env->call("GET", "/api/vars").body), "1"));
    env->globalVars->setLiveValue(1, "from the rule");
    auto hand = env->call("PUT", "/api/vars/1", R"({"value":"by hand","version":")" + seen + "\"}");
    ASSERT_EQ(hand.status, 200) << hand.body;
    EXPECT_EQ(findIn(jsonArray(env->call("GET", "/api/vars").body), "1")->getValue<std::string>("value"), "by hand");
    const std::string handVersion = jsonObject(hand.body)->getValue<std::string>("version");
    env->globalVars->setLiveValue(1, "from the rule again");
    auto listed = findIn(jsonArray(env->call("GET", "/api/vars").body), "1");
    EXPECT_EQ(listed->getValue<std::string>("value"), "from the rule again");
    EXPECT_EQ(versionOf(listed), handVersion);
    env.reset();
    env = std::make_unique<ApiEnv>(dir.path());
    listed = findIn(jsonArray(env->call("GET", "/api/vars").body), "1");
    EXPECT_EQ(listed->getValue<std::string>("value"), "by hand");
    EXPECT_EQ(listed->getValue<std::string>("name"), "tally");
    EXPECT_EQ(versionOf(listed), handVersion);
}

// A rename that keeps the value, sent while a rule feeds the slot, leaves the rule's newest value
// live and the person's value stored: nothing a rule wrote is undone or kept over a restart.
TEST(RecordVersions, ARenameKeepingTheValueLeavesTheRulesValueLive) {
    test::ApiTempDir dir;
    auto env = std::make_unique<ApiEnv>(dir.path());
    ASSERT_EQ(env->call("PUT", "/api/vars/1", R"({"name":"tally","value":"OFF"})").status, 200);
    const std::string seen = versionOf(findIn(jsonArray(env->call("GET", "/api/vars").body), "1"));
    env->globalVars->setLiveValue(1, "ON");
    env->globalVars->setLiveValue(1, "OFF by the rule");
    auto rename = env->call("PUT", "/api/vars/1", R"({"name":"studio1_tally","keepValue":true,"version":")" + seen + "\"}");
    ASSERT_EQ(rename.status, 200) << rename.body;
    auto listed = findIn(jsonArray(env->call("GET", "/api/vars").body), "1");
    EXPECT_EQ(listed->getValue<std::string>("name"), "studio1_tally");
    EXPECT_EQ(listed->getValue<std::string>("value"), "OFF by the rule");
    // What a person saved is listed beside the rule's value, for an editor to compare with.
    EXPECT_EQ(listed->getValue<std::string>("savedValue"), "OFF");
    EXPECT_EQ(versionOf(listed), jsonObject(rename.body)->getValue<std::string>("version"));
    env.reset();
    env = std::make_unique<ApiEnv>(dir.path());
    listed = findIn(jsonArray(env->call("GET", "/api/vars").body), "1");
    EXPECT_EQ(listed->getValue<std::string>("name"), "studio1_tally");
    EXPECT_EQ(listed->getValue<std::string>("value"), "OFF");
}

// A rule writing a value into a free slot is no person taking it: the slot keeps the free slot's
// version, so a new variable typed into it meanwhile is stored there, named as typed, and the
// rule's value stays live.
TEST(RecordVersions, ARulesValueInAFreeSlotLeavesItFreeForANewVariable) {
    const std::string freeSlot(32, '0');
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    env.globalVars->setLiveValue(3, "ON");
    auto listed = findIn(jsonArray(env.call("GET", "/api/vars").body), "3");
    ASSERT_TRUE(listed);
    EXPECT_EQ(versionOf(listed), freeSlot);
    EXPECT_EQ(listed->getValue<std::string>("savedValue"), "") << "no person saved a value here";
    auto named = env.call("PUT", "/api/vars/3", R"({"name":"onair","keepValue":true)" + versionMember(freeSlot) + "}");
    ASSERT_EQ(named.status, 200) << named.body;
    listed = findIn(jsonArray(env.call("GET", "/api/vars").body), "3");
    EXPECT_EQ(listed->getValue<std::string>("name"), "onair");
    EXPECT_EQ(listed->getValue<std::string>("value"), "ON");
    EXPECT_NE(versionOf(listed), freeSlot);
}

// A free slot is not listed, yet a new variable is written into one: it has a fixed version, so
// two users adding a variable into the same free slot at once cannot both store theirs.
TEST(RecordVersions, ANewVariableIsCheckedAgainstTheFreeSlotItWasWrittenInto) {
    const std::string freeSlot(32, '0');
    struct Case {
        std::string what;
        std::string before;  // written without a version before the write under test; "" none
        std::string sent;    // the version the write sends
        int status;
        std::string storedName;
    };
    const std::vector<Case> cases = {
        {"free slot, sent as free", "", freeSlot, 200, "mine"},
        {"taken meanwhile, sent as free", R"({"name":"theirs","value":"t"})", freeSlot, 409, "theirs"},
        {"taken meanwhile, no version", R"({"name":"theirs","value":"t"})", "", 200, "mine"},
        {"free slot, no version", "", "", 200, "mine"},
        // A slot holding only a value, emptied meanwhile: it is free again, and a write based on
        // the value it held is stale.
        {"emptied meanwhile, sent as it was", R"({"value":"x"})", "as-read", 409, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ApiTempDir dir;
        ApiEnv env(dir.path());
        std::string sent = c.sent;
        if (!c.before.empty()) ASSERT_EQ(env.call("PUT", "/api/vars/7", c.before).status, 200);
        if (sent == "as-read") {
            sent = versionOf(findIn(jsonArray(env.call("GET", "/api/vars").body), "7"));
            ASSERT_EQ(env.call("PUT", "/api/vars/7", R"({"value":""})").status, 200);
        }
        auto write = env.call("PUT", "/api/vars/7", R"({"name":"mine","value":"m")" + versionMember(sent) + "}");
        EXPECT_EQ(write.status, c.status) << write.body;
        auto listed = findIn(jsonArray(env.call("GET", "/api/vars").body), "7");
        EXPECT_EQ(listed ? listed->getValue<std::string>("name") : std::string(), c.storedName);
        if (c.status == 409) {
            // The record as it is now: the other user's variable, or the free slot with its version.
            auto current = jsonObject(write.body)->getObject("current");
            ASSERT_TRUE(current) << write.body;
            EXPECT_EQ(current->getValue<std::string>("name"), c.storedName);
            EXPECT_EQ(versionOf(current), listed ? versionOf(listed) : freeSlot);
        } else if (sent.empty()) {
            EXPECT_EQ(write.body, R"({"ok":true})") << "no version: answered as always";
        } else {
            EXPECT_EQ(jsonObject(write.body)->getValue<std::string>("version"), versionOf(listed));
        }
    }
    // The free slot's version is the one token, not a digest that could pass for a record's.
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    ASSERT_EQ(env.call("PUT", "/api/vars/2", R"({"name":"n","value":""})").status, 200);
    EXPECT_NE(versionOf(findIn(jsonArray(env.call("GET", "/api/vars").body), "2")), freeSlot);
}

// Apply with a version applies the rows of that version or nothing.
TEST(RecordVersions, ApplyWithAStaleVersionAppliesNothing) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    auto group = jsonObject(env.call("POST", "/api/routing-groups",
                                     R"({"name":"g","subs":[{"rxDevice":"rx","rxChannel":"1"}]})")
                                .body);
    const std::string id = group->getValue<std::string>("id");
    const std::string seen = versionOf(group);
    env.call("PUT", "/api/routing-groups/" + id,
             R"({"subs":[{"rxDevice":"rx","rxChannel":"1"},{"rxDevice":"rx","rxChannel":"9"}]})");
    auto stale = env.call("POST", "/api/routing-groups/" + id + "/apply", R"({"version":")" + seen + "\"}");
    EXPECT_EQ(stale.status, 409) << stale.body;
    EXPECT_EQ(jsonObject(stale.body)->getObject("current")->getValue<int>("subCount"), 2);
    const std::string now = versionOf(jsonObject(env.call("GET", "/api/routing-groups/" + id).body));
    auto applied = env.call("POST", "/api/routing-groups/" + id + "/apply", R"({"version":")" + now + "\"}");
    EXPECT_EQ(applied.status, 200) << applied.body;
    EXPECT_EQ(jsonObject(applied.body)->getValue<std::string>("version"), now);
    EXPECT_EQ(env.call("POST", "/api/routing-groups/" + id + "/apply").status, 200) << "no version: as always";
}

// A group's version depends on its rows, not on the order a body gave them in.
TEST(RecordVersions, AGroupsVersionIsTheSameInTheSaveReplyAndInAReadBack) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    auto saved = jsonObject(
        env.call("POST", "/api/routing-groups",
                 R"({"name":"g","subs":[{"rxDevice":"z","rxChannel":"2"},{"rxDevice":"a","rxChannel":"1"}]})")
            .body);
    const std::string id = saved->getValue<std::string>("id");
    EXPECT_EQ(versionOf(saved), versionOf(jsonObject(env.call("GET", "/api/routing-groups/" + id).body)));
}

// The stored credential is part of a node's version, though the browser never sees it: a
// token set by another user makes a form opened before it stale.
TEST(RecordVersions, ANodesCredentialChangedElsewhereMakesItsFormStale) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const std::string id = jsonObject(env.call("POST", "/api/nodes",
                                               R"({"type":"fake","name":"n","ip":"10.0.0.5","password":"old"})")
                                          .body)
                               ->getValue<std::string>("id");
    const std::string seen = versionOf(findIn(jsonArray(env.call("GET", "/api/nodes").body), id));
    ASSERT_EQ(env.call("PUT", "/api/nodes/" + id, R"({"name":"n","ip":"10.0.0.5","password":"tok-789"})").status, 200);
    auto list = env.call("GET", "/api/nodes");
    EXPECT_EQ(list.body.find("tok-789"), std::string::npos) << "the credential itself is never sent";
    EXPECT_NE(versionOf(findIn(jsonArray(list.body), id)), seen);
    auto removeToken = env.call("PUT", "/api/nodes/" + id,
                                R"({"name":"n","ip":"10.0.0.5","password":"","version":")" + seen + "\"}");
    EXPECT_EQ(removeToken.status, 409) << removeToken.body;
    EXPECT_EQ(removeToken.body.find("tok-789"), std::string::npos);
    for (const NodeRow& row : env.database->loadNodeRows())
        if (row.id == id) EXPECT_EQ(row.password, "tok-789");
}

// A node removed elsewhere: a change or a removal says so with 404 and a reason.
TEST(RecordVersions, AMissingNodeIsToldAsNotFound) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    const std::string id = "0b0f9a8e-1d0e-4f4e-9a53-5c1d2c3b4a59";
    test::expectRoutes(env, {
        {"PUT", "/api/nodes/" + id, R"({"name":"n","ip":"10.0.0.5"})", 404,
         R"j({"error":"updateNode failed (id unknown?)","ok":false})j"},
        {"DELETE", "/api/nodes/" + id, "", 404, R"({"error":"node not found","ok":false})"},
    });
}

// A store entry fed by a device's tally, renamed by a person keeping its value: the device's
// newest value stays live and the person's value is what the database keeps, so a restart shows
// the name and never a tally value read before the rename. An entry removed meanwhile is not
// made again by a rename that names it, nor by one that keeps a value it no longer has.
TEST(RecordVersions, AStoreEntryRenameKeepingTheValueLeavesTheTallyLive) {
    test::ApiTempDir dir;
    auto env = std::make_unique<ApiEnv>(dir.path());
    const std::string source = R"("protocol":"mqtt","ip":"127.0.0.1:1883","path":"/studio1/tally")";
    auto made = env->call("POST", "/api/store/store", "{\"name\":\"tally\",\"value\":\"OFF\"," + source + "}");
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string id = jsonObject(made.body)->getValue<std::string>("id");
    const auto listed = [&] { return findIn(jsonObject(env->call("GET", "/api/store").body)->getArray("store"), id); };
    const std::string seen = versionOf(listed());
    env->valueStore->ingest("mqtt", "127.0.0.1:1883", "/studio1/tally", Poco::Dynamic::Var("ON"));
    env->valueStore->ingest("mqtt", "127.0.0.1:1883", "/studio1/tally", Poco::Dynamic::Var("OFF by the device"));
    auto rename = env->call("POST", "/api/store/store",
                            R"({"id":")" + id + R"(","name":"on air","keepValue":true,"version":")" + seen + "\"," + source + "}");
    ASSERT_EQ(rename.status, 200) << rename.body;
    EXPECT_EQ(jsonObject(rename.body)->getValue<std::string>("id"), id);
    EXPECT_EQ(listed()->getValue<std::string>("name"), "on air");
    EXPECT_EQ(listed()->getValue<std::string>("value"), "OFF by the device");
    EXPECT_EQ(versionOf(listed()), jsonObject(rename.body)->getValue<std::string>("version"));
    env->valueStore->ingest("mqtt", "127.0.0.1:1883", "/studio1/tally", Poco::Dynamic::Var("ON"));
    env.reset();
    env = std::make_unique<ApiEnv>(dir.path());
    ASSERT_TRUE(listed());
    EXPECT_EQ(listed()->getValue<std::string>("name"), "on air");
    EXPECT_EQ(listed()->getValue<std::string>("value"), "OFF") << "the value a person set, not a device's";

    ASSERT_EQ(env->call("DELETE", "/api/store/store/" + id).status, 200);
    const std::string afterDelete = env->call("GET", "/api/store").body;
    const struct {
        const char* what;
        std::string body;
    } gone[] = {
        {"named, with its version", R"({"id":")" + id + R"(","name":"late","keepValue":true,"version":")" + seen + "\"," + source + "}"},
        {"named, no version", R"({"id":")" + id + R"(","name":"late","keepValue":true,)" + source + "}"},
        {"named, with a value", R"({"id":")" + id + R"(","name":"late","value":"ON",)" + source + "}"},
        {"by its source, keeping a value", R"({"name":"late","keepValue":true,)" + source + "}"},
    };
    for (const auto& c : gone) {
        auto late = env->call("POST", "/api/store/store", c.body);
        EXPECT_EQ(late.status, 404) << c.what << ": " << late.body;
        EXPECT_EQ(jsonObject(late.body)->getValue<std::string>("error"), "data point not found") << c.what;
        EXPECT_EQ(env->call("GET", "/api/store").body, afterDelete) << c.what << ": made again";
    }
}

}  // namespace
}  // namespace tvq
