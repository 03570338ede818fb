/*
 * Exercises the value store on a single thread through its public calls, from creating and loading
 * entries to changing, removing and listing them. Many tests attach a recorder to a store, make
 * one call and compare the lines it collected, which fixes both what was called and in which
 * order. take() hands over the lines and starts afresh, so each comparison covers just the calls
 * since the last one. Where setup should leave no lines, the entries are loaded, or the recorder
 * is attached after they were made. The stored state itself is read back with find, which fills a
 * DataPoint, or through the lists and the snapshot.
 */
#include "core/ValueStore.h"

#include "support/StoreRecorder.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <map>

using namespace tvq;
using Kind = ValueStore::Kind;
using Lines = std::vector<std::string>;

namespace {

// Well-formed UUID texts, because loadEntry refuses an id that is not one.
const std::string kId1 = "11111111-1111-4111-8111-111111111111";
const std::string kId2 = "22222222-2222-4222-8222-222222222222";

// Loads an inactive entry of the source node n1 with the value "v", no destination and logging
// off, leaving the test to name just what it is about.
bool load(ValueStore& store, Kind kind, const std::string& id, const std::string& name, const std::string& path,
          const std::string& variable = "", const std::string& code = "", const std::string& mode = "") {
    // Mode comes before code here, while the parameters of this helper have code first. Both are
    // strings, so the compiler would not notice a mix-up.
    return store.loadEntry(kind, id, name, "node", "n1", path, "v", variable, "", mode, code, false, false);
}

} // namespace

TEST(ValueStore, KindNames) {
    EXPECT_STREQ(ValueStore::kindName(Kind::Rule), "rule");
    EXPECT_STREQ(ValueStore::kindName(Kind::Store), "store");
    EXPECT_STREQ(ValueStore::kindName(Kind::Subscribe), "subscribe");
    EXPECT_EQ(ValueStore::kindFromName("store"), Kind::Store);
    // The match is exact in case, and an unknown name gives an empty optional instead of some
    // default kind.
    EXPECT_FALSE(ValueStore::kindFromName("Store").has_value());
}

TEST(ValueStore, UpsertRuleCreatesDerivedSubscribeOnce) {
    ValueStore store;
    test::StoreRecorder rec(store);

    const std::string id = store.upsert(Kind::Rule, "r1", "node", "n1", "/fader", std::string("1"), "node://n2/x");
    // The order matters: both entries are persisted first, then the source is subscribed, and the
    // listeners hear of it last. The derived entry takes over the name of the rule that caused it.
    EXPECT_EQ(rec.take(), (Lines{"persist added rule r1", "persist added subscribe r1", "sub+ r1", "listen rule r1",
                                 "listen subscribe r1"}));
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, id, dp));
    EXPECT_EQ(dp.destination, "node://n2/x");
    // No mode was passed, so this is the default for a new rule.
    EXPECT_EQ(dp.mode, "1:1");

    // Same source, other destination: a second rule, no further subscribe entry.
    const std::string id2 = store.upsert(Kind::Rule, "r2", "node", "n1", "/fader", std::string("2"), "node://n3/y");
    EXPECT_NE(id2, id);
    EXPECT_EQ(rec.take(), (Lines{"persist added rule r2", "listen rule r2"}));

    // Same source and destination: rename and new value of the first rule.
    EXPECT_EQ(store.upsert(Kind::Rule, "renamed", "node", "n1", "/fader", std::string("3"), "node://n2/x"), id);
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule renamed", "listen rule renamed"}));
    ASSERT_TRUE(store.find(Kind::Rule, id, dp));
    EXPECT_EQ(valueText(dp.value), "3");
    EXPECT_EQ(store.rules().size(), 2u);
    EXPECT_EQ(store.subscribes().size(), 1u);
    // The update leaves the rule in its old place in the list.
    EXPECT_EQ(store.rules()[0].name, "renamed");
}

// A refused subscribe is the running state of a source: every entry of it hears it, entries
// made later share it, and nothing of it is persisted.
TEST(ValueStore, SubscribeErrorReachesEveryEntryOfTheSourceAndIsNeverPersisted) {
    ValueStore store;
    const std::string rule = store.upsert(Kind::Rule, "r1", "node", "n1", "/fader", std::string("1"), "node://n2/x");
    store.upsert(Kind::Rule, "other", "node", "n1", "/other", std::string("1"), "node://n2/x");
    // Attached after the two upserts, so their lines do not mix with those of the error.
    test::StoreRecorder rec(store);
    // Two entries share /fader, the rule and its derived subscribe entry. The rule on /other has
    // its own source and is not counted.
    EXPECT_EQ(store.setSubscribeError("node", "n1", "/fader", "bad path"), 2u);
    EXPECT_EQ(rec.take(), (Lines{"listen rule r1", "listen subscribe r1"}));
    EXPECT_EQ(store.setSubscribeError("node", "n1", "/fader", "bad path"), 0u);  // nothing new: nobody told
    EXPECT_EQ(store.subscribeError("node", "n1", "/fader"), "bad path");
    EXPECT_EQ(store.subscribeError("node", "n1", "/other"), "");

    store.upsert(Kind::Store, "s1", "node", "n1", "/fader", std::string("1"));
    // Throws away the lines of the creation, which are not the subject here.
    rec.take();
    EXPECT_EQ(store.stores()[0].subscribeError, "bad path");

    // An empty text clears the error. The store entry has joined the source by now, so three
    // entries change, and they are told in the order rule, store, subscribe.
    EXPECT_EQ(store.setSubscribeError("node", "n1", "/fader", ""), 3u);
    EXPECT_EQ(rec.take(), (Lines{"listen rule r1", "listen store s1", "listen subscribe r1"}));
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, rule, dp));
    EXPECT_TRUE(dp.subscribeError.empty());
}

TEST(ValueStore, UpdatingExistingRuleNeverCreatesMissingSubscribe) {
    ValueStore store;
    // Loading derives no subscribe entry, which gives the rare state this test needs: a rule
    // without one.
    ASSERT_TRUE(store.loadEntry(Kind::Rule, kId1, "r", "node", "n1", "/p", "", "", "d", "", "", true, false));
    test::StoreRecorder rec(store);
    // Source and destination match the loaded rule, so this is an update and returns its id. Only
    // creating an entry derives a subscribe entry.
    EXPECT_EQ(store.upsert(Kind::Rule, "r", "node", "n1", "/p", std::string("x"), "d"), kId1);
    EXPECT_TRUE(store.subscribes().empty());
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule r", "listen rule r"}));
}

TEST(ValueStore, UpsertSubscribeAndStore) {
    ValueStore store;
    test::StoreRecorder rec(store);
    // A subscribe entry made directly opens the subscription just as a derived one does.
    store.upsert(Kind::Subscribe, "s", "osc", "10.0.0.1:9000", "/x", std::string("a"));
    EXPECT_EQ(rec.take(), (Lines{"persist added subscribe s", "sub+ s", "listen subscribe s"}));
    // The store entry finds the subscribe entry already there.
    const std::string id = store.upsert(Kind::Store, "st", "osc", "10.0.0.1:9000", "/x", std::string("a"));
    // There is no "sub+" line, because the source is already subscribed and must not be asked for
    // twice.
    EXPECT_EQ(rec.take(), (Lines{"persist added store st", "listen store st"}));
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Store, id, dp));
    EXPECT_EQ(dp.variable, "var00001");
    // Updating keeps the variable.
    store.upsert(Kind::Store, "st2", "osc", "10.0.0.1:9000", "/x", std::string("b"));
    ASSERT_TRUE(store.find(Kind::Store, id, dp));
    EXPECT_EQ(dp.variable, "var00001");
    EXPECT_EQ(dp.name, "st2");
}

TEST(ValueStore, VariableNamesTakeLowestFreeNumber) {
    ValueStore store;
    const std::string first = store.upsert(Kind::Store, "a", "node", "n", "/1", std::string());
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Store, first, dp));
    EXPECT_EQ(dp.variable, "var00001");
    // Removing the entry frees its number, so the next entry gets var00001 again instead of
    // var00002.
    ASSERT_TRUE(store.remove(Kind::Store, first));
    const std::string again = store.upsert(Kind::Store, "a", "node", "n", "/1", std::string());
    ASSERT_TRUE(store.find(Kind::Store, again, dp));
    EXPECT_EQ(dp.variable, "var00001");

    struct Case {
        Lines variables;
        std::string next;
    };
    // Numbers count by value, not by spelling: var7 and var2 to var6 take their places beside
    // var00001, so 8 is next. Names without a number take none, whereas "var 1" and "var+2" do
    // count as 1 and 2. Counting starts at 1, so var00000 blocks nothing, and a high number such
    // as var99999 does not push the next one up.
    const Case cases[] = {
        {{}, "var00001"},
        {{"var00001", "var00003"}, "var00002"},
        {{"var7", "var00001", "var2", "var3", "var4", "var5", "var6"}, "var00008"},
        {{"varX", "var", "var00001"}, "var00002"},
        {{"var 1", "var+2"}, "var00003"},
        {{"var00000"}, "var00001"},
        {{"var99999", "var00001"}, "var00002"},
    };
    for (const auto& c : cases) {
        ValueStore s;
        int n = 0;
        for (const auto& v : c.variables) {
            // The number has twelve digits, the length of the last group of a UUID, and adding a
            // small n keeps that length. n has been raised by the time the path is built, so the
            // first entry is /p1.
            const std::string id = "33333333-3333-4333-8333-" + std::to_string(100000000000 + n++);
            ASSERT_TRUE(load(s, Kind::Store, id, v, "/p" + std::to_string(n), v));
        }
        EXPECT_EQ(s.nextVariableName(), c.next) << c.variables.size();
    }

    // Numbers past five figures are written in full.
    ValueStore wide;
    ASSERT_TRUE(load(wide, Kind::Store, kId1, "x", "/x", "var1"));
    EXPECT_EQ(wide.nextVariableName(), "var00002");
}

TEST(ValueStore, LoadEntryCallsNothingAndRefusesDuplicates) {
    ValueStore store;
    test::StoreRecorder rec(store);
    EXPECT_TRUE(store.loadEntry(Kind::Rule, kId1, "r", "node", "n1", "/p", "12", "", "dest", "", "code", true, true));
    // The id alone decides: another name and path do not make this a new entry.
    EXPECT_FALSE(store.loadEntry(Kind::Rule, kId1, "r2", "node", "n1", "/q", "", "", "", "", "", false, false));
    EXPECT_FALSE(store.loadEntry(Kind::Rule, "not-a-uuid", "r", "", "", "", "", "", "", "", "", false, false));
    // The same id may exist in another kind's list.
    EXPECT_TRUE(store.loadEntry(Kind::Store, kId1, "s", "node", "n1", "/p", "", "var00001", "", "", "", false, false));
    EXPECT_TRUE(rec.take().empty());
    EXPECT_TRUE(store.subscribes().empty());

    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, kId1, dp));
    // The empty mode passed above has been replaced by the default.
    EXPECT_EQ(dp.mode, "1:1");
    EXPECT_EQ(valueText(dp.value), "12");
    EXPECT_TRUE(dp.active);
    EXPECT_TRUE(dp.logEnabled);
    EXPECT_EQ(dp.code, "code");
    // The id exists as a rule and as a store entry, yet a lookup stays within the kind it was
    // asked for.
    EXPECT_FALSE(store.find(Kind::Subscribe, kId1, dp));
    // Text that is no UUID counts as not found and does not throw.
    EXPECT_FALSE(store.find(Kind::Rule, "garbage", dp));
}

TEST(ValueStore, SettersReportRealChangesOnly) {
    ValueStore store;
    ASSERT_TRUE(store.loadEntry(Kind::Rule, kId1, "r", "node", "n1", "/p", "", "", "", "", "", false, false));
    test::StoreRecorder rec(store);

    EXPECT_TRUE(store.setCode(Kind::Rule, kId1, "x"));
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule r", "listen rule r"}));
    // Setting the value an entry already has returns false, and neither the database nor a
    // listener hears of it.
    EXPECT_FALSE(store.setCode(Kind::Rule, kId1, "x"));
    EXPECT_TRUE(rec.take().empty());

    EXPECT_TRUE(store.setActive(Kind::Rule, kId1, true));
    EXPECT_FALSE(store.setActive(Kind::Rule, kId1, true));
    EXPECT_TRUE(store.setDestination(Kind::Rule, kId1, "node://n2/y"));
    EXPECT_TRUE(store.setMode(Kind::Rule, kId1, "lua"));
    EXPECT_TRUE(store.setLogEnabled(Kind::Rule, kId1, true));
    // The id is valid but belongs to a rule, so no entry is found under this kind and the flag of
    // the rule stays on.
    EXPECT_FALSE(store.setLogEnabled(Kind::Store, kId1, true));   // wrong kind
    EXPECT_FALSE(store.setLogEnabled(Kind::Rule, "bad id", false));
    EXPECT_FALSE(store.setMode(Kind::Rule, kId2, "js"));          // missing
    rec.take();

    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, kId1, dp));
    EXPECT_TRUE(dp.active);
    EXPECT_EQ(dp.destination, "node://n2/y");
    EXPECT_EQ(dp.mode, "lua");
    EXPECT_TRUE(dp.logEnabled);
}

// A rule's last firing belongs to the mode it fired in: a new mode starts from "not fired yet",
// other changes keep it.
TEST(ValueStore, ModeChangeForgetsTheLastFiring) {
    ValueStore store;
    ASSERT_TRUE(store.loadEntry(Kind::Rule, kId1, "r", "node", "n1", "/p", "", "", "lua:x()", "1:1", "", false, false));
    ASSERT_TRUE(store.markFired(Kind::Rule, kId1));
    // Both the time and the sent value have to be present first, or their being empty at the end
    // would prove nothing.
    ASSERT_TRUE(store.setSentValue(Kind::Rule, kId1, "5"));
    EXPECT_TRUE(store.setCode(Kind::Rule, kId1, "return 1"));
    // The rule already has this mode, so this is no change and must not reset the firing.
    EXPECT_FALSE(store.setMode(Kind::Rule, kId1, "1:1"));
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, kId1, dp));
    EXPECT_GT(dp.lastFired.epochMicroseconds(), 0);
    EXPECT_EQ(dp.sentValue, "5");

    EXPECT_TRUE(store.setMode(Kind::Rule, kId1, "lua"));
    ASSERT_TRUE(store.find(Kind::Rule, kId1, dp));
    // Zero microseconds stands for "not fired yet".
    EXPECT_EQ(dp.lastFired.epochMicroseconds(), 0);
    EXPECT_EQ(dp.sentValue, "");
}

TEST(ValueStore, SettersNotifyLiveTemplates) {
    ValueStore store;
    // Meets the conditions of a live template except for being active, so the first setter below
    // is what makes it one.
    ASSERT_TRUE(store.loadEntry(Kind::Rule, kId1, "tpl", "manual", "", "/rule/tpl", "", "", "node://n/x", "string",
                                "${var00001}", false, false));
    test::StoreRecorder rec(store);
    EXPECT_TRUE(store.setActive(Kind::Rule, kId1, true));
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule tpl", "listen rule tpl", "templates tpl"}));
    // Logging has no effect on what a template produces, so the template listener is left out.
    EXPECT_TRUE(store.setLogEnabled(Kind::Rule, kId1, true));
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule tpl", "listen rule tpl"}));
    EXPECT_TRUE(store.setCode(Kind::Rule, kId1, "${value}"));
    EXPECT_EQ(rec.take().back(), "templates tpl");
    EXPECT_TRUE(store.setMode(Kind::Rule, kId1, "lua"));  // no longer a live template
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule tpl", "listen rule tpl"}));
}

TEST(ValueStore, SetLogEnabledByName) {
    ValueStore store;
    ASSERT_TRUE(load(store, Kind::Rule, kId1, "same", "/a"));
    ASSERT_TRUE(load(store, Kind::Rule, kId2, "same", "/b"));
    ASSERT_TRUE(load(store, Kind::Rule, "44444444-4444-4444-8444-444444444444", "other", "/c"));
    test::StoreRecorder rec(store);
    // Both entries are persisted before the first listener hears anything. The return value counts
    // the entries changed, not those that bear the name.
    EXPECT_EQ(store.setLogEnabledByName(Kind::Rule, "same", true), 2u);
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule same", "persist updated rule same", "listen rule same",
                                 "listen rule same"}));
    // Zero for two different reasons: here both entries already have the flag, and in the next
    // line no entry has the name.
    EXPECT_EQ(store.setLogEnabledByName(Kind::Rule, "same", true), 0u);
    EXPECT_EQ(store.setLogEnabledByName(Kind::Rule, "nobody", true), 0u);
    EXPECT_TRUE(rec.take().empty());
}

TEST(ValueStore, RuleNameTaken) {
    ValueStore store;
    ASSERT_TRUE(store.loadEntry(Kind::Rule, kId1, "", "node", "n1", "/a", "", "", "", "", "", false, false));
    ASSERT_TRUE(store.loadEntry(Kind::Rule, kId2, "r", "node", "n1", "/a", "", "", "", "", "", false, false));
    // A rule with an empty name exists on /a, but an empty name does not count as taken.
    EXPECT_FALSE(store.ruleNameTaken("", "node", "n1", "/other"));
    // The rule that has this name belongs to the same source, so there is no conflict.
    EXPECT_FALSE(store.ruleNameTaken("r", "node", "n1", "/a"));
    // Paths are compared with case, so /A is another source than /a and the name is taken.
    EXPECT_TRUE(store.ruleNameTaken("r", "node", "n1", "/A"));
    EXPECT_FALSE(store.ruleNameTaken("x", "node", "n1", "/b"));
}

TEST(ValueStore, RemovingLastRuleRemovesDerivedSubscribe) {
    ValueStore store;
    const std::string r1 = store.upsert(Kind::Rule, "r1", "node", "n1", "/p", std::string(), "d1");
    const std::string r2 = store.upsert(Kind::Rule, "r2", "node", "n1", "/p", std::string(), "d2");
    test::StoreRecorder rec(store);

    EXPECT_TRUE(store.remove(Kind::Rule, r1));
    // Rule r2 still uses the source, so its subscribe entry stays and no unsubscribe is made.
    EXPECT_EQ(rec.take(), (Lines{"persist removed rule r1"}));
    EXPECT_EQ(store.subscribes().size(), 1u);

    EXPECT_TRUE(store.remove(Kind::Rule, r2));
    // The subscribe entry bears the name of r1, the rule that created it, although r1 is long
    // gone. Its row is removed before the source is unsubscribed.
    EXPECT_EQ(rec.take(), (Lines{"persist removed rule r2", "persist removed subscribe r1", "sub- r1"}));
    EXPECT_TRUE(store.subscribes().empty());
    EXPECT_FALSE(store.remove(Kind::Rule, r2));
    EXPECT_TRUE(rec.take().empty());
}

TEST(ValueStore, StoreEntryKeepsSubscribeOfItsRules) {
    ValueStore store;
    const std::string st = store.upsert(Kind::Store, "st", "node", "n1", "/p", std::string());
    store.upsert(Kind::Rule, "r", "node", "n1", "/p", std::string(), "d");
    // The subscribe entry came from this store entry, but the rule added later needs it as well,
    // so it must outlive its creator.
    ASSERT_TRUE(store.remove(Kind::Store, st));
    EXPECT_EQ(store.subscribes().size(), 1u);
    const std::string sub = store.subscribes()[0].idText();
    test::StoreRecorder rec(store);
    // Asked for directly, the subscribe entry goes even though rule r still has this source.
    ASSERT_TRUE(store.remove(Kind::Subscribe, sub));
    EXPECT_EQ(rec.take(), (Lines{"persist removed subscribe st", "sub- st"}));
}

TEST(ValueStore, RemoveRefusesVariableInUse) {
    struct Case {
        std::string code;
        std::string mode;
        bool blocked;
    };
    // The variable has to appear as a whole word: a letter, digit or underscore next to it makes
    // it another name, as in myvar00001, var000012 and var00001_x. In "var000012 var00001" the
    // first hit is part of a longer name, so the search has to go on to the second. Mode 1:1 with
    // leftover code blocks the removal too.
    const Case cases[] = {
        {"return var00001 + 1", "lua", true},
        {"x=(var00001)", "js", true},
        {"${var00001}", "string", true},
        {"var00001", "1:1", true},
        {"return var000012", "lua", false},
        {"return myvar00001", "lua", false},
        {"return var00001_x", "lua", false},
        {"var000012 var00001", "lua", true},
        {"", "lua", false},
    };
    for (const auto& c : cases) {
        ValueStore store;
        ASSERT_TRUE(load(store, Kind::Store, kId1, "st", "/s", "var00001"));
        ASSERT_TRUE(load(store, Kind::Rule, kId2, "myrule", "/r", "", c.code, c.mode));
        // Filled beforehand to show that a successful removal does not write to the error text,
        // not even to clear it.
        std::string error = "untouched";
        EXPECT_EQ(store.remove(Kind::Store, kId1, &error), !c.blocked) << c.code;
        if (c.blocked) {
            EXPECT_EQ(store.stores().size(), 1u);
        } else {
            EXPECT_EQ(error, "untouched") << c.code;
        }
    }

    // The mode selects the script label in the message, with Lua/JavaScript for a mode that is
    // none of the three. A rule without a name is given by its id, so the user can still find it.
    const struct {
        std::string mode;
        std::string name;
        std::string message;
    } messages[] = {
        {"lua", "myrule", "variable var00001 in use in script Lua myrule. delete it first in Script."},
        {"js", "myrule", "variable var00001 in use in script JavaScript myrule. delete it first in Script."},
        {"string", "myrule", "variable var00001 in use in script String myrule. delete it first in Script."},
        {"1:1", "", "variable var00001 in use in script Lua/JavaScript " + kId2 + ". delete it first in Script."},
    };
    for (const auto& m : messages) {
        ValueStore store;
        ASSERT_TRUE(load(store, Kind::Store, kId1, "st", "/s", "var00001"));
        ASSERT_TRUE(load(store, Kind::Rule, kId2, m.name, "/r", "", "var00001", m.mode));
        std::string error;
        EXPECT_FALSE(store.remove(Kind::Store, kId1, &error));
        EXPECT_EQ(error, m.message);
        // The pointer may be left out; the removal is refused all the same.
        EXPECT_FALSE(store.remove(Kind::Store, kId1));  // no error text asked for
    }
}

TEST(ValueStore, RemoveWithMalformedIdLeavesErrorAlone) {
    ValueStore store;
    std::string error = "before";
    // Also returns false, but without a text, so a caller cannot rely on every refusal having set
    // the error.
    EXPECT_FALSE(store.remove(Kind::Rule, "xyz", &error));
    EXPECT_EQ(error, "before");
}

TEST(ValueStore, SnapshotAndListsKeepInsertionOrder) {
    ValueStore store;
    // The names and paths are added out of alphabetical order, so a sorted list would not pass for
    // one in insertion order.
    store.upsert(Kind::Rule, "b", "node", "n", "/2", std::string(), "d");
    store.upsert(Kind::Rule, "a", "node", "n", "/1", std::string(), "d");
    store.upsert(Kind::Rule, "c", "node", "n", "/3", std::string(), "d");
    // Removes "a" from the middle; closing the gap must not reorder "b" and "c".
    store.remove(Kind::Rule, store.rules()[1].idText());
    auto snap = Poco::JSON::Parser().parse(store.snapshotText()).extract<Poco::JSON::Object::Ptr>();
    ASSERT_TRUE(snap->has("rule") && snap->has("store") && snap->has("subscribe"));
    auto rules = snap->getArray("rule");
    ASSERT_EQ(rules->size(), 2u);
    EXPECT_EQ(rules->getObject(0)->getValue<std::string>("name"), "b");
    EXPECT_EQ(rules->getObject(1)->getValue<std::string>("name"), "c");
    // The subscribe entry derived for "a" went with it, leaving two of three.
    EXPECT_EQ(snap->getArray("subscribe")->size(), 2u);
    // A kind without entries is still present in the snapshot, as an empty array.
    EXPECT_EQ(snap->getArray("store")->size(), 0u);
}

TEST(ValueStore, CallbackExceptionsAreContained) {
    ValueStore store;
    int calls = 0;
    // The listener added first throws, which must not keep the second from being called.
    store.addListener([&](const DataPoint&) {
        ++calls;
        throw std::runtime_error("listener");
    });
    store.addListener([&](const DataPoint&) { ++calls; });
    // An int is not a std::exception, so a handler for that type alone would let it through.
    store.setPersistCallback([&](ValueStore::Event, Kind, const DataPoint&) { throw 42; });
    const std::string id = store.upsert(Kind::Rule, "r", "node", "n", "/p", std::string(), "d");
    EXPECT_EQ(calls, 4);  // rule and derived subscribe, two listeners each
    DataPoint dp;
    // This form of the callback has no way to report a result, and its exception does not undo the
    // creation.
    EXPECT_TRUE(store.find(Kind::Rule, id, dp));
}

TEST(ValueStore, ListenerIdsGrowFromOne) {
    ValueStore store;
    EXPECT_EQ(store.addListener([](const DataPoint&) {}), 1u);
    EXPECT_EQ(store.addListener([](const DataPoint&) {}), 2u);
}

TEST(ValueStore, IsLiveTemplate) {
    DataPoint dp;
    dp.active = true;
    dp.mode = "string";
    dp.destination = "node://n/x";
    dp.protocol = "manual";
    // The bare prefix is enough, with no name behind it. The cases below show that its closing
    // slash and its lower case are required.
    dp.path = "/rule/";
    EXPECT_TRUE(ValueStore::isLiveTemplate(dp));
    // Applies one change to a fresh copy of the live template, so each false result comes down to
    // that single condition.
    auto with = [&](auto change) {
        DataPoint c = dp;
        change(c);
        return ValueStore::isLiveTemplate(c);
    };
    EXPECT_FALSE(with([](DataPoint& c) { c.active = false; }));
    EXPECT_FALSE(with([](DataPoint& c) { c.mode = "lua"; }));
    EXPECT_FALSE(with([](DataPoint& c) { c.destination.clear(); }));
    EXPECT_FALSE(with([](DataPoint& c) { c.protocol = "node"; }));
    EXPECT_FALSE(with([](DataPoint& c) { c.path = "/rule"; }));
    EXPECT_FALSE(with([](DataPoint& c) { c.path = "/Rule/x"; }));
    EXPECT_TRUE(with([](DataPoint& c) { c.path = "/rule/x"; }));
}

TEST(ValueStore, ASourceStaysFoundWhileItsEntriesComeAndGoInAnyOrder) {
    // Each order removes the entries of one source one by one; after every step the
    // remaining ones must still take values of that source, and a new one can join.
    const std::vector<std::vector<Kind>> orders = {
        {Kind::Store, Kind::Rule}, {Kind::Rule, Kind::Store}, {Kind::Store, Kind::Subscribe, Kind::Rule}};
    for (const auto& order : orders) {
        ValueStore store;
        // Texts longer than a short string, so a stale view would read freed memory.
        const std::string ip = "0f0e0d0c-0b0a-4009-8008-070605040302";
        const std::string path = "/a/rather/long/parameter/path";
        std::map<Kind, std::string> ids;
        ids[Kind::Store] = store.upsert(Kind::Store, "s", "node", ip, path, std::string("0"));
        ids[Kind::Rule] = store.upsert(Kind::Rule, "r", "node", ip, path, std::string("0"), "node://n2/x");
        // This entry was derived by the first upsert, so its id has to be read from the list.
        ids[Kind::Subscribe] = store.subscribes().at(0).idText();
        int n = 0;
        for (Kind gone : order) {
            std::string error;
            if (!store.remove(gone, ids[gone], &error)) continue; // the derived entry may be held
            // Leaves just the entries that should still follow the source, which the loop below
            // goes through.
            ids.erase(gone);
            // A new value for each step, so one left from the step before cannot pass for a fresh
            // one.
            const std::string value = std::to_string(++n);
            store.ingest("node", ip, path, value);
            for (const auto& [kind, id] : ids) {
                DataPoint dp;
                if (!store.find(kind, id, dp)) continue; // a derived entry went with the last one
                EXPECT_EQ(valueText(dp.value), value) << ValueStore::kindName(kind);
            }
        }
        const std::string again = store.upsert(Kind::Store, "s2", "node", ip, path, std::string("x"));
        store.ingest("node", ip, path, "last");
        DataPoint dp;
        ASSERT_TRUE(store.find(Kind::Store, again, dp));
        EXPECT_EQ(valueText(dp.value), "last");
        // Whether the source had gone entirely or was still in use, joining it again leaves
        // exactly one subscribe entry.
        EXPECT_EQ(store.subscribes().size(), 1u);
    }
}

// Pages of a long listing: in list order, bounded by count and by bytes (one entry at least),
// each entry once, an entry removed before its page left out.
TEST(ValueStore, EntriesAfterPagesInListOrder) {
    ValueStore store;
    std::vector<std::string> ids;
    for (int i = 0; i < 7; ++i) {
        ids.push_back(store.upsert(Kind::Store, "n" + std::to_string(i), "osc", "h", "/p" + std::to_string(i), i));
        // Entry n3 gets 5000 characters of code and the others 10, so a byte limit of 1000 is
        // passed at n3.
        store.setCode(Kind::Store, ids.back(), std::string(i == 3 ? 5000 : 10, 'c'));
    }
    const auto names = [&](std::size_t count, std::size_t bytes) {
        std::vector<std::string> out;
        uint64_t cursor = 0;
        // The call moves the cursor behind the last entry it returned. That is what takes the loop
        // to the next page and finally to the empty one that ends it.
        for (auto page = store.entriesAfter(Kind::Store, cursor, count, bytes); !page.empty();
             page = store.entriesAfter(Kind::Store, cursor, count, bytes)) {
            EXPECT_LE(page.size(), count);
            for (const DataPoint& dp : page) out.push_back(dp.name);
        }
        return out;
    };
    const std::vector<std::string> all = {"n0", "n1", "n2", "n3", "n4", "n5", "n6"};
    // A megabyte is far more than all entries together, so here the count alone sets the size of a
    // page.
    EXPECT_EQ(names(1, 1 << 20), all);
    EXPECT_EQ(names(3, 1 << 20), all);
    EXPECT_EQ(names(64, 1), all);  // every page holds one entry when each is over the bytes

    uint64_t cursor = 0;
    // n0 to n2 stay below 1000 bytes, and n3 crosses the limit but is still included. An entry
    // larger than the limit thus cannot hold up the listing.
    auto page = store.entriesAfter(Kind::Store, cursor, 64, 1000);
    ASSERT_EQ(page.size(), 4u);  // n3's 5000 bytes end the page after it
    EXPECT_EQ(page.back().name, "n3");
    // This is n4, the very next entry after the cursor. The listing has to carry on with n5 and n6
    // although the place it would have continued from is gone.
    ASSERT_TRUE(store.remove(Kind::Store, ids[4]));
    page = store.entriesAfter(Kind::Store, cursor, 64, 1000);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].name, "n5");
    EXPECT_TRUE(store.entriesAfter(Kind::Store, cursor, 64, 1000).empty());
    // The cursor starts again at 0 here because the earlier position belongs to the store list, so
    // the empty page shows that there are no rules at all.
    EXPECT_TRUE(store.entriesAfter(Kind::Rule, cursor = 0, 64, 1000).empty());
}
