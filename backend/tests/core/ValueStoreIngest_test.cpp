/*
 * Tests what a ValueStore does when a value arrives: ingest finds the entries of the source, gives
 * them the value and one shared time, then calls the listeners, the rule trigger and the template
 * listener in that order. The calls are observed through a StoreRecorder or through hooks a test
 * installs, and a hook that throws must not stop the later ones. Also covered are firing rules by
 * name, recording that a rule fired or what it sent, and listeners that can decline values. The
 * fixture loads entries directly, so its store holds just the subscribe entries a test adds.
 */
#include "core/ValueStore.h"

#include "support/StoreRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tvq;
using Kind = ValueStore::Kind;
using Lines = std::vector<std::string>;

namespace {

// Pads the number to 12 digits, so newId(7) ends in 000000000007. The text is 36 characters long
// and fits the buffer with its terminator.
std::string newId(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
    return buf;
}

// Entries of one source "node://n1/p" plus whatever a test adds.
struct Fixture {
    ValueStore store;
    int next = 1;

    // Loads an entry, on the source node, n1 and /p unless told otherwise, and returns its id.
    // Entries keep the order in which they were added, which the expected event lists rely on. A
    // rule is inactive unless a test asks for more, so it does not fire on a value by accident.
    std::string add(Kind kind, const std::string& name, const std::string& variable = "",
                     const std::string& destination = "", bool active = false, const std::string& code = "",
                     const std::string& mode = "", const std::string& protocol = "node",
                     const std::string& path = "/p", const std::string& value = "") {
        const std::string id = newId(next++);
        EXPECT_TRUE(store.loadEntry(kind, id, name, protocol, "n1", path, value, variable, destination, mode, code,
                                    active, false));
        return id;
    }
    // Builds a rule in string mode on a manual source of its own, so an ingest for node, n1 and /p
    // does not update the rule itself. It is reached through the variables its code names.
    std::string liveTemplate(const std::string& name, const std::string& code, bool active = true,
                             const std::string& destination = "node://n9/x", const std::string& mode = "string") {
        return add(Kind::Rule, name, "", destination, active, code, mode, "manual", "/rule/" + name);
    }
};

} // namespace

TEST(ValueStoreIngest, UnknownSourceDoesNothing) {
    Fixture f;
    f.add(Kind::Subscribe, "s");
    test::StoreRecorder rec(f.store);
    EXPECT_FALSE(f.store.ingest("node", "n1", "/other", std::string("1")));
    EXPECT_FALSE(f.store.ingest("Node", "n1", "/p", std::string("1")));  // exact comparison
    EXPECT_TRUE(rec.take().empty());
}

TEST(ValueStoreIngest, SubscribeOnlyIsBroadcastOnceAndFiresNothing) {
    Fixture f;
    const std::string sub = f.add(Kind::Subscribe, "s");
    test::StoreRecorder rec(f.store);
    EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("7")));
    // The whole event list is compared, so a second broadcast, a persisted value or a fired rule
    // would fail here.
    EXPECT_EQ(rec.take(), (Lines{"listen subscribe s"}));
    DataPoint dp;
    ASSERT_TRUE(f.store.find(Kind::Subscribe, sub, dp));
    EXPECT_EQ(valueText(dp.value), "7");
}

// Sets up rules that must not fire next to two that must: one is inactive, one has no destination
// and one has another source. The first two still take the value and are announced to the
// listeners.
TEST(ValueStoreIngest, OrderListenersThenRulesAndNoPersistence) {
    Fixture f;
    f.add(Kind::Subscribe, "s");
    f.add(Kind::Store, "st", "var00001");
    f.add(Kind::Rule, "r1", "", "node://n2/a", true);
    f.add(Kind::Rule, "inactive", "", "node://n2/b", false);
    f.add(Kind::Rule, "nodest", "", "", true);
    f.add(Kind::Rule, "r2", "", "node://n2/c", true);
    f.add(Kind::Rule, "elsewhere", "", "node://n2/c", true, "", "", "node", "/q");
    test::StoreRecorder rec(f.store);
    // Registered after the recorder, so the list shows that both listeners get one entry before
    // the next entry is announced.
    f.store.addListener([&](const DataPoint& dp) { rec.add("second " + dp.name); });

    EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("5")));
    // Firing starts after the last listener call and follows the order in which the rules were
    // added.
    EXPECT_EQ(rec.take(), (Lines{"listen subscribe s", "second s", "listen store st", "second st",
                                 "listen rule r1", "second r1", "listen rule inactive", "second inactive",
                                 "listen rule nodest", "second nodest", "listen rule r2", "second r2",
                                 "fire r1 5", "fire r2 5"}));
    // The rule on /q keeps its empty value, while the rules on /p are updated whether or not they
    // fired.
    for (const auto& rule : f.store.rules()) {
        EXPECT_EQ(valueText(rule.value), rule.name == "elsewhere" ? "" : "5") << rule.name;
    }
}

TEST(ValueStoreIngest, UpdatedEntriesShareOneTime) {
    Fixture f;
    f.add(Kind::Subscribe, "s");
    f.add(Kind::Rule, "r", "", "d", true);
    f.store.ingest("node", "n1", "/p", std::string("x"));
    // One time is used for the whole ingest; the two could differ if each entry read the clock.
    EXPECT_EQ(f.store.subscribes()[0].updatedAt, f.store.rules()[0].updatedAt);
}

// Of these templates, uses and also qualify. The others each fail one condition: short spells the
// variable differently, inactive is off, nodest has no destination and lua has another mode.
TEST(ValueStoreIngest, LiveTemplatesFollowValueTextChanges) {
    Fixture f;
    // Starts with the value 1, so the first ingest below changes no text.
    f.add(Kind::Store, "st", "var00003", "", false, "", "", "node", "/p", "1");
    f.liveTemplate("uses", "Now ${var00003|xml} and ${value}");
    f.liveTemplate("short", "${var3}");
    f.liveTemplate("inactive", "${var00003}", false);
    f.liveTemplate("nodest", "${var00003}", true, "");
    f.liveTemplate("lua", "${var00003}", true, "node://n9/x", "lua");
    f.liveTemplate("also", "${ var00003 }");
    test::StoreRecorder rec(f.store);

    f.store.ingest("node", "n1", "/p", std::string("1"));  // same text: no template
    EXPECT_EQ(rec.take(), (Lines{"listen store st"}));
    f.store.ingest("node", "n1", "/p", 1);                 // same text from another type
    EXPECT_EQ(rec.take(), (Lines{"listen store st"}));
    f.store.ingest("node", "n1", "/p", std::string("2"));
    // Both templates arrive in one call, in list order. Neither the filter nor the blanks inside
    // the braces hide the variable.
    EXPECT_EQ(rec.take(), (Lines{"listen store st", "templates uses also"}));

    // A code change is seen by the next value.
    ASSERT_TRUE(f.store.setCode(Kind::Rule, f.store.rules()[1].idText(), "${var00003}"));
    rec.take();
    f.store.ingest("node", "n1", "/p", std::string("3"));
    EXPECT_EQ(rec.take(), (Lines{"listen store st", "templates uses short also"}));
}

TEST(ValueStoreIngest, StoreWithoutVariableNeverNotifiesTemplates) {
    Fixture f;
    f.add(Kind::Store, "st", "");
    f.liveTemplate("t", "${var00001}");
    test::StoreRecorder rec(f.store);
    // The text does change here, but a template cannot name an entry without a variable, so none
    // is announced.
    f.store.ingest("node", "n1", "/p", std::string("new"));
    EXPECT_EQ(rec.take(), (Lines{"listen store st"}));
}

TEST(ValueStoreIngest, CallbackFailuresDoNotStopDelivery) {
    Fixture f;
    f.add(Kind::Store, "st", "var00001");
    f.add(Kind::Rule, "r1", "", "d", true);
    f.add(Kind::Rule, "r2", "", "d2", true);
    f.liveTemplate("t", "${var00001}");
    Lines seen;
    // Throws on each call, yet the next entry and the later stages must still be reached.
    f.store.addListener([&](const DataPoint& dp) {
        seen.push_back("l " + dp.name);
        throw std::runtime_error("x");
    });
    // Throws an int, not a std::exception, so a handler for standard exceptions alone would not be
    // enough.
    f.store.setRuleTrigger([&](const DataPoint& dp) {
        seen.push_back("fire " + dp.name);
        throw 1;
    });
    f.store.setTemplateListener([&](const std::vector<std::string>&) { seen.push_back("templates"); });
    EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("v")));
    EXPECT_EQ(seen, (Lines{"l st", "l r1", "l r2", "fire r1", "fire r2", "templates"}));
}

TEST(ValueStoreIngest, TriggerMayCallBackIntoStore) {
    Fixture f;
    const std::string rule = f.add(Kind::Rule, "r", "", "node://n2/x", true);
    // Runs inside ingest and calls back into the store. It would hang if ingest still held a
    // non-recursive lock that the called methods need.
    f.store.setRuleTrigger([&](const DataPoint& dp) {
        EXPECT_TRUE(f.store.markFired(Kind::Rule, dp.id));
        EXPECT_TRUE(f.store.setSentValue(Kind::Rule, dp.id, valueText(dp.value)));
    });
    EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("42"))) << "no listener: known all the same";
    DataPoint dp;
    ASSERT_TRUE(f.store.find(Kind::Rule, rule, dp));
    EXPECT_EQ(dp.sentValue, "42");
    EXPECT_GT(dp.lastFired.epochMicroseconds(), 0);
}

TEST(ValueStoreIngest, FireRuleByName) {
    Fixture f;
    // Inactive and without a destination, yet it can be fired by name: those conditions apply to
    // incoming values.
    f.add(Kind::Rule, "go", "", "", false, "", "", "node", "/p", "stored");
    f.add(Kind::Rule, "other", "", "d", true);
    f.add(Kind::Rule, "go", "", "d", true, "", "", "node", "/q", "stored2");

    EXPECT_EQ(f.store.fireRule("go"), 0);  // no trigger installed
    test::StoreRecorder rec(f.store);
    EXPECT_EQ(f.store.fireRule("nobody"), 0);
    // The result counts the rules fired. Both rules named go are, each with its own stored value,
    // although their sources differ.
    EXPECT_EQ(f.store.fireRule("go"), 2);
    EXPECT_EQ(rec.take(), (Lines{"fire go stored", "fire go stored2"}));
    EXPECT_EQ(f.store.fireRule("go", std::string("manual")), 2);
    EXPECT_EQ(rec.take(), (Lines{"fire go manual", "fire go manual"}));
    // The value passed in goes to the trigger alone and does not replace the stored one.
    EXPECT_EQ(valueText(f.store.rules()[0].value), "stored");

    int calls = 0;
    f.store.setRuleTrigger([&](const DataPoint&) {
        if (++calls == 1) throw std::runtime_error("first fails");
    });
    // Both rules are tried, but the one whose trigger throws is not counted, so 2 calls give a
    // result of 1.
    EXPECT_EQ(f.store.fireRule("go"), 1);
    EXPECT_EQ(calls, 2);
}

TEST(ValueStoreIngest, RenamedRuleIsFiredByNewName) {
    ValueStore store;
    store.upsert(Kind::Rule, "old", "node", "n", "/p", std::string(), "d");
    // Has the same source and destination as the first call, so it renames that rule instead of
    // adding one. Finding rules by name has to follow the change.
    store.upsert(Kind::Rule, "new", "node", "n", "/p", std::string(), "d");
    int calls = 0;
    store.setRuleTrigger([&](const DataPoint&) { ++calls; });
    EXPECT_EQ(store.fireRule("old"), 0);
    EXPECT_EQ(store.fireRule("new"), 1);
}

TEST(ValueStoreIngest, MarkFiredAndSentValueBroadcastOnly) {
    Fixture f;
    const std::string rule = f.add(Kind::Rule, "r", "", "d", true);
    test::StoreRecorder rec(f.store);
    EXPECT_TRUE(f.store.setSentValue(Kind::Rule, rule, "v"));
    EXPECT_TRUE(f.store.setSentValue(Kind::Rule, rule, "v"));  // same value: still broadcast
    EXPECT_TRUE(f.store.markFired(Kind::Rule, rule));
    EXPECT_TRUE(f.store.markFired(Kind::Rule, Poco::UUID(rule)));
    EXPECT_TRUE(f.store.setSentValue(Kind::Rule, Poco::UUID(rule), "w"));
    // Five calls, by text id and by Poco::UUID, give five listen events and nothing persisted.
    EXPECT_EQ(rec.take(), (Lines{"listen rule r", "listen rule r", "listen rule r", "listen rule r", "listen rule r"}));
    DataPoint dp;
    ASSERT_TRUE(f.store.find(Kind::Rule, rule, dp));
    EXPECT_EQ(dp.sentValue, "w");
    // A malformed id, a valid id under the wrong kind and an unknown id are each refused without
    // an event.
    EXPECT_FALSE(f.store.markFired(Kind::Rule, "nope"));
    EXPECT_FALSE(f.store.markFired(Kind::Store, rule));
    EXPECT_FALSE(f.store.markFired(Kind::Store, Poco::UUID(rule)));
    EXPECT_FALSE(f.store.setSentValue(Kind::Rule, newId(999), "v"));
    EXPECT_FALSE(f.store.setSentValue(Kind::Rule, Poco::UUID(newId(999)), "v"));
    EXPECT_TRUE(rec.take().empty());
}

// A listener may come with a predicate that says whether it wants values. The predicate gates
// ingest, markFired and setSentValue, but neither the firing of rules nor edits such as setActive.
TEST(ValueStoreIngest, ListenersThatDoNotWantTheValuePathAreSkipped) {
    Fixture f;
    f.add(Kind::Subscribe, "s");
    const std::string rule = f.add(Kind::Rule, "r", "", "node://n2/x", true);
    Lines fired, gated;
    f.store.setRuleTrigger([&](const DataPoint& dp) { fired.push_back(dp.name + " " + valueText(dp.value)); });
    bool want = false;
    f.store.addListener([&](const DataPoint& dp) { gated.push_back(dp.name); }, [&] { return want; });
    // A predicate that throws counts as a no, so this listener stays silent in both steps below.
    f.store.addListener([&](const DataPoint& dp) { gated.push_back("thrower " + dp.name); },
                        []() -> bool { throw std::runtime_error("no answer"); });

    struct Step {
        bool want;
        Lines gated;
    };
    // When the listener wants values, ingest gives s and r, and markFired and setSentValue add one
    // more r each.
    for (const Step& step : {Step{false, {}}, Step{true, {"s", "r", "r", "r"}}}) {
        want = step.want;
        EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("5"))) << step.want;
        EXPECT_TRUE(f.store.markFired(Kind::Rule, Poco::UUID(rule)));
        EXPECT_TRUE(f.store.setSentValue(Kind::Rule, Poco::UUID(rule), "5"));
        EXPECT_EQ(fired, (Lines{"r 5"})) << "rules fire whoever listens";
        EXPECT_EQ(gated, step.gated) << step.want;
        fired.clear();
        gated.clear();
    }
    want = false;
    EXPECT_TRUE(f.store.setActive(Kind::Rule, rule, false));
    EXPECT_EQ(gated, (Lines{"r", "thrower r"})) << "edits reach every listener";
}

// A browser that connects while a value is being stored may have taken its snapshot before
// the change: the listener that begins wanting during the change still gets the entries.
TEST(ValueStoreIngest, ListenerThatBeginsWantingDuringAChangeGetsTheEntries) {
    Fixture f;
    f.add(Kind::Subscribe, "s");
    const std::string rule = f.add(Kind::Rule, "r", "", "node://n2/x", true);
    Lines got;
    int asked = 0;
    // Answers no the first time and yes from then on, so the entries arrive just when the store
    // asks again during the same change.
    f.store.addListener([&](const DataPoint& dp) { got.push_back(dp.name + " " + valueText(dp.value)); },
                        [&] { return ++asked > 1; });
    EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("7")));
    EXPECT_EQ(got, (Lines{"s 7", "r 7"}));
    // Reset so that the second change also begins with a no.
    asked = 0;
    got.clear();
    EXPECT_TRUE(f.store.setSentValue(Kind::Rule, Poco::UUID(rule), "7"));
    EXPECT_EQ(got, (Lines{"r 7"}));
}

TEST(ValueStoreIngest, NotifyTemplateRulesSkipsEmptyList) {
    ValueStore store;
    int calls = 0;
    store.setTemplateListener([&](const std::vector<std::string>& ids) {
        ++calls;
        EXPECT_EQ(ids.size(), 2u);
    });
    // An empty list must not reach the listener, where it would raise the count and fail the size
    // check.
    store.notifyTemplateRules({});
    store.notifyTemplateRules({"a", "b"});
    EXPECT_EQ(calls, 1);
    // An empty function removes the listener, so the next call must neither count nor throw.
    store.setTemplateListener({});
    store.notifyTemplateRules({"a", "b"});
    EXPECT_EQ(calls, 1);
}

TEST(ValueStoreIngest, EmptiedHooksStopFiring) {
    Fixture f;
    f.add(Kind::Rule, "r", "", "d", true);
    int fired = 0;
    int heard = 0;
    f.store.setRuleTrigger([&](const DataPoint&) { ++fired; });
    f.store.addListener([&](const DataPoint&) { ++heard; });
    f.store.ingest("node", "n1", "/p", std::string("1"));
    // Removes the trigger while the listener stays, so the second value is heard but fires
    // nothing.
    f.store.setRuleTrigger({});
    f.store.ingest("node", "n1", "/p", std::string("2"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(heard, 2);
}

// With a listener every entry of the source is copied for it; without one only the rules that
// fire are: both ways fire the same rules, in list order.
TEST(ValueStoreIngest, SameRulesFireWithOrWithoutListeners) {
    // Each round builds a fresh fixture, so the two ways cannot influence each other.
    for (const bool listening : {true, false}) {
        Fixture f;
        f.add(Kind::Subscribe, "s");
        f.add(Kind::Store, "st", "var00001");
        f.add(Kind::Rule, "r1", "", "node://n2/a", true);
        f.add(Kind::Rule, "inactive", "", "node://n2/b", false);
        f.add(Kind::Rule, "nodest", "", "", true);
        f.add(Kind::Rule, "r2", "", "node://n2/c", true);
        Lines fired;
        f.store.setRuleTrigger([&](const DataPoint& dp) { fired.push_back(dp.name + " " + valueText(dp.value)); });
        int heard = 0;
        if (listening) f.store.addListener([&](const DataPoint&) { ++heard; });
        EXPECT_TRUE(f.store.ingest("node", "n1", "/p", std::string("5")));
        EXPECT_EQ(fired, (Lines{"r1 5", "r2 5"})) << (listening ? "with a listener" : "without one");
        // Six entries are on /p, including the two rules that do not fire, and each is announced
        // once.
        EXPECT_EQ(heard, listening ? 6 : 0);
    }
}
