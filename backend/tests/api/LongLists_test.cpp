// Listings of many and of large entries, sent as they are written: each is complete, in
// order, and has the bytes the whole-list writers give (texts that need escapes and bytes
// that are not UTF-8 included).

#include "ApiTestEnv.h"
#include "support/ListTexts.h"

#include "facility/SyslogServer.h"
#include "storage/ConfigTransfer.h"

#include <Poco/Message.h>
#include <Poco/RegularExpression.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <sstream>
#include <vector>

namespace tvq {
namespace {

using test::ApiEnv;
using test::listTexts;

std::string printed(const Poco::JSON::Array::Ptr& list) {
    std::ostringstream out;
    list->stringify(out);
    return out.str();
}

// The replies of four callers asking for `path` at once.
std::vector<test::Reply> fourAtOnce(ApiEnv& env, const std::string& path) {
    std::vector<std::future<test::Reply>> asked;
    for (int caller = 0; caller < 4; ++caller)
        asked.push_back(std::async(std::launch::async, [&env, &path] { return env.call("GET", path); }));
    std::vector<test::Reply> replies;
    for (auto& reply : asked) replies.push_back(reply.get());
    return replies;
}

// A text of `bytes` bytes that differs with `seed`, with escapes along the way.
std::string bulkText(std::size_t bytes, int seed) {
    std::string text = "#" + std::to_string(seed) + " \"/\\\n";
    while (text.size() < bytes) text += "line " + std::to_string(text.size()) + "\t\xC3\xA9\n";
    text.resize(bytes);
    return text;
}

TEST(LongLists, ScriptRulesAreCompleteWithTheBytesOfTheWholeList) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    int n = 0;
    for (const std::string& value : listTexts()) {
        ScriptRule rule;
        rule.id = "rule-" + std::to_string(n++);
        rule.name = value;
        rule.code = value;
        rule.outputNodeId = value;
        rule.outputPath = value;
        rule.language = ScriptLanguage(n % 3);
        ASSERT_TRUE(env.ruleEngine->load(rule));
    }
    for (int big = 0; big < 6; ++big) {
        ScriptRule rule;
        rule.id = "big-" + std::to_string(big);
        rule.code = bulkText((1u << 20) + big, big);
        ASSERT_TRUE(env.ruleEngine->load(rule));
    }
    const auto whole = env.ruleEngine->listJson();
    EXPECT_EQ(whole->size(), listTexts().size() + 6);
    const std::string expected = printed(whole);
    // Four callers at once each get the whole list.
    for (const test::Reply& r : fourAtOnce(env, "/api/rules")) {
        EXPECT_EQ(r.status, 200);
        std::size_t versions = 0;
        EXPECT_EQ(test::withoutVersions(r.body, &versions), expected);
        EXPECT_EQ(versions, whole->size());
    }
}

TEST(LongLists, SyslogIsCompleteNewestFirstWithTheBytesOfTheWholeList) {
    test::LogCapture log;
    constexpr std::size_t kKept = 300;
    SyslogServer syslog(5514, kKept, log.logger());
    test::ApiTempDir dir;
    ApiEnv env(dir.path(), test::ApiExtras{&syslog, nullptr});

    for (int i = 0; i < 200; ++i) syslog.logInternal("info", "bulk", bulkText(8192, i));
    for (const std::string& value : listTexts()) {
        Poco::Message msg(value, value, Poco::Message::PRIO_WARNING);
        msg.set("host", value);
        msg.set("addr", "127.0.0.9");
        msg.set("app", value);
        msg.set("facility", value);
        syslog.ingest(msg);
    }
    for (int i = 200; i < 400; ++i) syslog.logInternal("info", "bulk", bulkText(8192, i));

    const auto reply = env.call("GET", "/api/syslog");
    EXPECT_EQ(reply.status, 200);
    // The whole list holds bytes that are not UTF-8, which the parser refuses: the reply is
    // compared with it as text.
    const auto list = syslog.entriesJson();
    EXPECT_EQ(reply.body, printed(list));
    ASSERT_EQ(list->size(), kKept);
    EXPECT_EQ(list->getObject(0)->getValue<std::string>("message"), bulkText(8192, 399));
    // The oldest kept is one of the first bulk messages: those before it were trimmed.
    const int oldest = int(400 + listTexts().size() - kKept);
    ASSERT_LT(oldest, 200);
    EXPECT_EQ(list->getObject(kKept - 1)->getValue<std::string>("message"), bulkText(8192, oldest));
}

TEST(LongLists, ValueStoreIsCompleteInListOrderWithTheBytesOfItsSnapshot) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    ValueStore& store = *env.valueStore;
    int n = 0;
    for (const std::string& value : listTexts()) {
        const std::string path = "/p" + std::to_string(n++);
        for (auto kind : {ValueStore::Kind::Rule, ValueStore::Kind::Store, ValueStore::Kind::Subscribe}) {
            const std::string id = store.upsert(kind, value, "osc", "127.0.0.1:9", path, value, value);
            ASSERT_FALSE(id.empty());
            if (kind == ValueStore::Kind::Rule) store.setCode(kind, id, value);
        }
    }
    // More entries than a page holds, and codes larger than a page's bytes.
    constexpr int kBulk = 100;
    for (int i = 0; i < kBulk; ++i) {
        const std::string id = store.upsert(ValueStore::Kind::Rule, "bulk " + std::to_string(i), "osc",
                                            "127.0.0.1:9", "/bulk/" + std::to_string(i), i, "");
        store.setCode(ValueStore::Kind::Rule, id, bulkText(i % 25 == 0 ? (1u << 20) + i : 4096, i));
    }
    const auto reply = env.call("GET", "/api/store");
    EXPECT_EQ(reply.status, 200);
    std::size_t versions = 0;
    EXPECT_EQ(test::withoutVersions(reply.body, &versions), store.snapshotText());
    EXPECT_EQ(versions, store.rules().size() + store.stores().size() + store.subscribes().size());
    EXPECT_EQ(store.rules().size(), listTexts().size() + kBulk);
    EXPECT_EQ(store.stores().size(), listTexts().size());
}

// A listing is built once for every caller while its source is unchanged: whatever changes it,
// through the API or not (a device's value, a script's write), is in the next listing.
TEST(LongLists, SharedListingsFollowEveryChangeOfTheirSource) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    ValueStore& store = *env.valueStore;
    GlobalVars& vars = *env.globalVars;
    RuleEngine& engine = *env.ruleEngine;
    using Kind = ValueStore::Kind;
    const std::string rule = store.upsert(Kind::Rule, "cue", "osc", "127.0.0.1:9", "/cue", 1, "");
    const std::string level = store.upsert(Kind::Store, "level", "osc", "127.0.0.1:9", "/level", 1, "");
    ScriptRule script;
    script.id = "script-1";
    script.name = "follow";
    const auto storeText = [&] { return store.snapshotText(); };
    // The whole list, with the value a person set beside a script's ("savedValue") where they differ.
    const auto varsText = [&] {
        Poco::JSON::Array::Ptr list = vars.toJson();
        for (std::size_t i = 0; i < list->size(); ++i) {
            Poco::JSON::Object::Ptr slot = list->getObject(static_cast<unsigned>(i));
            const std::string edited = vars.getEditedValue(slot->getValue<std::size_t>("idx"));
            if (edited != slot->getValue<std::string>("value")) slot->set("savedValue", edited);
        }
        return printed(list);
    };
    const auto rulesText = [&] { return printed(engine.listJson()); };
    const struct {
        const char* path;
        const char* change;
        std::function<void()> make;
        std::function<std::string()> whole;  // the list as its whole-list writer gives it
    } kChanges[] = {
        {"/api/store", "a device's value", [&] { store.ingest("osc", "127.0.0.1:9", "/level", Poco::Dynamic::Var("-12 dB")); }, storeText},
        {"/api/store", "a rule's code", [&] { store.setCode(Kind::Rule, rule, "return 2"); }, storeText},
        {"/api/store", "an entry added", [&] { store.upsert(Kind::Subscribe, "fader", "osc", "127.0.0.1:9", "/fader", 0, ""); }, storeText},
        {"/api/store", "an entry removed", [&] { store.remove(Kind::Store, level); }, storeText},
        {"/api/vars", "a person's value", [&] { vars.setValue(3, "cue 1"); }, varsText},
        {"/api/vars", "a script's value", [&] { vars.setLiveValue(3, "cue 2"); }, varsText},
        {"/api/vars", "a name", [&] { vars.setName(998, "tally"); }, varsText},
        {"/api/rules", "a rule loaded", [&] { engine.load(script); }, rulesText},
        {"/api/rules", "a rule changed", [&] { script.code = "return 1"; engine.update(script.id, script); }, rulesText},
        {"/api/rules", "a rule created", [&] { engine.create(script); }, rulesText},
        {"/api/rules", "a rule removed", [&] { engine.remove(script.id); }, rulesText},
    };
    for (const auto& c : kChanges) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.change);
        const std::string before = env.call("GET", c.path).body;
        c.make();
        // Four callers at once share one listing, each whole.
        for (const test::Reply& r : fourAtOnce(env, c.path)) {
            EXPECT_EQ(r.status, 200);
            EXPECT_NE(r.body, before);
            EXPECT_EQ(test::withoutVersions(r.body), c.whole());
        }
    }
}

// Each store lists its own entries, also while another's listing is held.
TEST(LongLists, ValueStoreListingsOfTwoStoresStayApart) {
    test::ApiTempDir one, other;
    ApiEnv first(one.path()), second(other.path());
    first.valueStore->upsert(ValueStore::Kind::Store, "first", "osc", "127.0.0.1:9", "/one", 1, "");
    second.valueStore->upsert(ValueStore::Kind::Store, "second", "osc", "127.0.0.1:9", "/two", 2, "");
    for (ApiEnv* env : {&first, &second, &first})
        EXPECT_EQ(test::withoutVersions(env->call("GET", "/api/store").body), env->valueStore->snapshotText());
}

// The syslog's listing too is built once for every caller until an entry arrives; each server
// lists its own.
TEST(LongLists, SyslogListingFollowsEveryEntryOfItsOwnServer) {
    test::LogCapture log;
    SyslogServer first(5514, 100, log.logger()), second(5515, 100, log.logger());
    test::ApiTempDir one, other;
    ApiEnv firstEnv(one.path(), test::ApiExtras{&first, nullptr}), secondEnv(other.path(), test::ApiExtras{&second, nullptr});
    second.logInternal("info", "app", "the other server's");
    for (int i = 0; i < 3; ++i) {
        first.logInternal("info", "app", "entry " + std::to_string(i));
        for (const test::Reply& r : fourAtOnce(firstEnv, "/api/syslog")) {
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.body, printed(first.entriesJson()));
        }
        EXPECT_EQ(secondEnv.call("GET", "/api/syslog").body, printed(second.entriesJson()));
    }
}

// The export time aside, the download has the bytes of the document's tree printed with
// indent 2, read a page of rules at a time.
TEST(LongLists, ExportHasTheBytesOfTheDocumentTree) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    ValueStore& store = *env.valueStore;
    int n = 0;
    for (const std::string& value : listTexts()) {
        const std::string id = store.upsert(ValueStore::Kind::Rule, value, "osc", "127.0.0.1:9",
                                            "/p" + std::to_string(n++), value, value);
        store.setCode(ValueStore::Kind::Rule, id, value);
        store.upsert(ValueStore::Kind::Store, value, "osc", "127.0.0.1:9", "/s" + std::to_string(n), value, "");
    }
    for (int i = 0; i < 70; ++i) {
        const std::string id = store.upsert(ValueStore::Kind::Rule, "bulk " + std::to_string(i), "osc",
                                            "127.0.0.1:9", "/bulk/" + std::to_string(i), i, "");
        store.setCode(ValueStore::Kind::Rule, id, bulkText(i % 30 == 0 ? (1u << 20) + i : 512, i));
    }
    const auto reply = env.call("GET", "/api/config/export");
    ASSERT_EQ(reply.status, 200);

    ConfigTransfer transfer(env.database, env.globalVars, env.nodeManager, env.valueStore, env.log.logger(),
                            dir.path());
    std::ostringstream tree;
    transfer.exportConfig()->stringify(tree, 2);
    const Poco::RegularExpression exportedAt(R"re("exportedAt": "[^"]*")re");
    std::string downloaded = reply.body, printedTree = tree.str();
    exportedAt.subst(downloaded, "\"exportedAt\": \"\"");
    exportedAt.subst(printedTree, "\"exportedAt\": \"\"");
    EXPECT_EQ(downloaded, printedTree);
    EXPECT_NE(downloaded.find("bulk 69"), std::string::npos);
}

TEST(LongLists, GlobalVariablesAreCompleteWithTheBytesOfTheWholeList) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    std::size_t index = 0;
    for (const std::string& value : listTexts()) {
        env.globalVars->setName(index, value);
        env.globalVars->setValue(index + 500, value);
        index += 7;
    }
    env.globalVars->setValue(999, bulkText(3u << 20, 999));
    const auto reply = env.call("GET", "/api/vars");
    EXPECT_EQ(reply.status, 200);
    const auto whole = env.globalVars->toJson();
    EXPECT_EQ(whole->size(), 2 * (listTexts().size() - 1) + 1);  // the empty text sets neither slot
    std::size_t versions = 0;
    EXPECT_EQ(test::withoutVersions(reply.body, &versions), printed(whole));
    EXPECT_EQ(versions, whole->size());
}

TEST(LongLists, EmptyListsKeepTheirShape) {
    test::LogCapture log;
    SyslogServer syslog(5514, 0, log.logger());
    test::ApiTempDir dir;
    ApiEnv env(dir.path(), test::ApiExtras{&syslog, nullptr});
    syslog.logInternal("info", "app", "not kept");
    EXPECT_EQ(env.call("GET", "/api/syslog").body, "[]");
    EXPECT_EQ(env.call("GET", "/api/rules").body, "[]");
    EXPECT_EQ(env.call("GET", "/api/vars").body, "[]");
    EXPECT_EQ(env.call("GET", "/api/store").body, R"({"rule":[],"store":[],"subscribe":[]})");
}

}  // namespace
}  // namespace tvq
