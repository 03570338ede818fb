/*
 * Tests how single entries are imported into a ValueStore: added, left unchanged, updated in
 * place, replaced under the same id, or rejected with an error text. An entry is identified by its
 * source, and a rule by its destination as well; a change there replaces the entry, while a new
 * variable or new code updates it. Subscribe entries follow from the sources that stores and rules
 * use and are shared between them. Several tests attach a StoreRecorder and compare the exact
 * order of persistence, subscription and listener events; a rejected import must leave none.
 */
#include "core/ValueStore.h"

#include "support/StoreRecorder.h"

#include <gtest/gtest.h>

#include <span>

using namespace tvq;
using Kind = ValueStore::Kind;
using Result = ValueStore::ImportResult;
using Lines = std::vector<std::string>;

namespace {

const std::string kStoreId = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kStoreId2 = "aaaaaaaa-0000-4000-8000-000000000002";
const std::string kRuleId = "bbbbbbbb-0000-4000-8000-000000000001";
const std::string kRuleId2 = "bbbbbbbb-0000-4000-8000-000000000002";

// Builds a store entry whose source is node, n1 and the given path. The destination text is there
// to show that an import drops it for this kind.
DataPointEntry storeEntry(const std::string& id, const std::string& name, const std::string& path,
                          const std::string& variable) {
    DataPointEntry e;
    e.id = id;
    e.name = name;
    e.protocol = "node";
    e.ip = "n1";
    e.path = path;
    e.value = "doc";
    e.variable = variable;
    e.destination = "ignored for store entries";
    return e;
}

// Builds an active rule on a source of the same form. Its variable text must be dropped on import,
// just as the destination is for a store entry.
DataPointEntry ruleEntry(const std::string& id, const std::string& name, const std::string& path,
                         const std::string& destination) {
    DataPointEntry e;
    e.id = id;
    e.name = name;
    e.protocol = "node";
    e.ip = "n1";
    e.path = path;
    e.value = "doc";
    e.variable = "ignored for rules";
    e.destination = destination;
    e.active = true;
    return e;
}

// An import the store must refuse, with the error it gives.
struct Rejection {
    Kind kind;
    DataPointEntry entry;
    std::string error;
};

// Runs the cases in order against one store, so a refused import that changed something could
// upset the cases after it.
void expectRejected(ValueStore& store, std::span<const Rejection> cases) {
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(store.importEntry(c.kind, c.entry, &error), Result::Rejected) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace

TEST(ValueStoreImport, RefusesSubscribeAndBadIds) {
    ValueStore store;
    std::string error;
    EXPECT_EQ(store.importEntry(Kind::Subscribe, storeEntry(kStoreId, "s", "/p", ""), &error), Result::Rejected);
    EXPECT_EQ(error, "subscribe entries are derived, not imported");
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry("nope", "s", "/p", ""), &error), Result::Rejected);
    EXPECT_EQ(error, "invalid id 'nope'");
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry("nope", "s", "/p", "")), Result::Rejected);  // no error out
    EXPECT_TRUE(store.stores().empty());
}

TEST(ValueStoreImport, AddThenUnchangedThenUpdated) {
    ValueStore store;
    test::StoreRecorder rec(store);
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00004")), Result::Added);
    // A new store entry brings its subscribe entry along. Both are persisted before the
    // subscription starts, and the listeners hear of them last.
    EXPECT_EQ(rec.take(), (Lines{"persist added store st", "persist added subscribe st", "sub+ st",
                                 "listen store st", "listen subscribe st"}));
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Store, kStoreId, dp));
    EXPECT_EQ(dp.variable, "var00004");
    // The builder's destination text must not reach the stored entry.
    EXPECT_EQ(dp.destination, "");
    EXPECT_EQ(dp.mode, "1:1");
    EXPECT_EQ(valueText(dp.value), "doc");

    auto rule = ruleEntry(kRuleId, "r", "/p", "node://n2/x");
    // An empty mode is stored as 1:1, so importing this rule again with the mode spelled out
    // counts as unchanged.
    rule.mode = "";
    EXPECT_EQ(store.importEntry(Kind::Rule, rule), Result::Added);
    // The store entry above already subscribed to /p, so the rule adds no second subscribe entry.
    EXPECT_EQ(rec.take(), (Lines{"persist added rule r", "listen rule r"}));
    ASSERT_TRUE(store.find(Kind::Rule, kRuleId, dp));
    EXPECT_EQ(dp.variable, "");
    EXPECT_EQ(dp.mode, "1:1");

    // Values change in the meantime; a second import still reports unchanged.
    store.ingest("node", "n1", "/p", std::string("live"));
    // Discards the events of the ingest, so the next check sees those of the imports alone.
    rec.take();
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00004")), Result::Unchanged);
    rule.mode = "1:1";
    EXPECT_EQ(store.importEntry(Kind::Rule, rule), Result::Unchanged);
    EXPECT_TRUE(rec.take().empty());
    ASSERT_TRUE(store.find(Kind::Store, kStoreId, dp));
    // The imported value doc must not overwrite the live one: a differing value neither counts as
    // a change nor is written back.
    EXPECT_EQ(valueText(dp.value), "live");

    rule.code = "new code";
    // Changed together with the code to show that an update takes the new code but keeps the live
    // value.
    rule.value = "ignored";
    EXPECT_EQ(store.importEntry(Kind::Rule, rule), Result::Updated);
    // An update leaves the source alone, so nothing is subscribed or unsubscribed.
    EXPECT_EQ(rec.take(), (Lines{"persist updated rule r", "listen rule r"}));
    ASSERT_TRUE(store.find(Kind::Rule, kRuleId, dp));
    EXPECT_EQ(dp.code, "new code");
    EXPECT_EQ(valueText(dp.value), "live");
    // The store entry and the rule have the same source and share one subscribe entry.
    EXPECT_EQ(store.subscribes().size(), 1u);
}

TEST(ValueStoreImport, ChangedDestinationReplacesUnderSameId) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId, "r", "/p", "node://n2/x")), Result::Added);
    test::StoreRecorder rec(store);
    // The destination is part of a rule's identity, so the old rule goes and a new one takes over
    // its id. That is why the result is Added and not Updated.
    EXPECT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId, "r", "/p", "node://n2/y")), Result::Added);
    // Removals are persisted before additions. The subscribe entry goes with the one rule that
    // used it and comes back with the new rule, although the source is the same.
    EXPECT_EQ(rec.take(), (Lines{"persist removed rule r", "persist removed subscribe r", "persist added rule r",
                                 "persist added subscribe r", "sub- r", "sub+ r", "listen rule r",
                                 "listen subscribe r"}));
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, kRuleId, dp));
    EXPECT_EQ(dp.destination, "node://n2/y");
    EXPECT_EQ(store.rules().size(), 1u);
}

TEST(ValueStoreImport, Rejections) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "first", "/a", "var00001")), Result::Added);
    ASSERT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId, "rule one", "/a", "node://n2/x")), Result::Added);

    // One conflict per row: a variable already taken, a store source already taken, a source and
    // destination pair already taken, and a rule name already bound to another source.
    const Rejection cases[] = {
        {Kind::Store, storeEntry(kStoreId2, "second", "/b", "var00001"),
         "variable name var00001 belongs to another entry (first)"},
        {Kind::Store, storeEntry(kStoreId2, "second", "/a", "var00002"),
         "the same source is already used by another entry (first)"},
        {Kind::Rule, ruleEntry(kRuleId2, "rule two", "/a", "node://n2/x"),
         "the same source and destination is already used by another entry (rule one)"},
        {Kind::Rule, ruleEntry(kRuleId2, "rule one", "/b", "node://n2/x"),
         "a rule named 'rule one' with a different source already exists"},
    };
    expectRejected(store, cases);
    // The counts prove that no refused entry was kept; the store entry and the rule share the
    // single subscribe entry on /a.
    EXPECT_EQ(store.stores().size(), 1u);
    EXPECT_EQ(store.rules().size(), 1u);
    EXPECT_EQ(store.subscribes().size(), 1u);

    // Another destination for the same source is fine, and so is a store entry without variable.
    EXPECT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId2, "rule two", "/a", "node://n2/y")), Result::Added);
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId2, "novar", "/c", "")), Result::Added);
}

// Both entries hold the empty variable name, which must not count as a clash the way a shared
// var00001 would.
TEST(ValueStoreImport, EmptyVariableNeverBlocks) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "a", "/a", "")), Result::Added);
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId2, "b", "/b", "")), Result::Added);
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Store, kStoreId2, dp));
    EXPECT_EQ(dp.variable, "");
}

// A rejected entry whose source changed must not lose the entry it would have replaced.
TEST(ValueStoreImport, RejectedReplacementKeepsExistingEntry) {
    ValueStore store;
    // Two rules and two store entries on four different sources give each case below an entry to
    // move and another one to collide with.
    ASSERT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId, "taken", "/a", "d1")), Result::Added);
    ASSERT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId2, "mine", "/b", "d2")), Result::Added);
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/s", "var00001")), Result::Added);
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId2, "other", "/t", "var00002")), Result::Added);
    // Attached after the setup, so an event recorded from here on would come from a refused
    // import.
    test::StoreRecorder rec(store);

    const Rejection cases[] = {
        // Moves onto the source and destination of another rule.
        {Kind::Rule, ruleEntry(kRuleId2, "mine", "/a", "d1"),
         "the same source and destination is already used by another entry (taken)"},
        // Moves to a new source under a name another rule holds for its own source.
        {Kind::Rule, ruleEntry(kRuleId2, "taken", "/z", "d2"),
         "a rule named 'taken' with a different source already exists"},
        // Moves to a new source with the variable of another entry.
        {Kind::Store, storeEntry(kStoreId, "st", "/new", "var00002"),
         "variable name var00002 belongs to another entry (other)"},
        // Moves onto the source of another store entry.
        {Kind::Store, storeEntry(kStoreId, "st", "/t", "var00001"),
         "the same source is already used by another entry (other)"},
    };
    expectRejected(store, cases);
    // Nothing was removed, persisted or announced, so a conflict has to be found before the old
    // entry is taken out.
    EXPECT_TRUE(rec.take().empty());
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Rule, kRuleId2, dp));
    EXPECT_EQ(dp.path, "/b");
    ASSERT_TRUE(store.find(Kind::Store, kStoreId, dp));
    EXPECT_EQ(dp.path, "/s");
    // There are still four sources in use, hence four subscribe entries.
    EXPECT_EQ(store.subscribes().size(), 4u);
}

// The name check must leave out the rule being replaced: r is bound to /a by that very rule, so
// moving it to /b is no conflict. The old subscribe entry has to leave with the old source.
TEST(ValueStoreImport, RuleKeepsItsNameWhenItsSourceMoves) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId, "r", "/a", "d")), Result::Added);
    EXPECT_EQ(store.importEntry(Kind::Rule, ruleEntry(kRuleId, "r", "/b", "d")), Result::Added);
    ASSERT_EQ(store.rules().size(), 1u);
    EXPECT_EQ(store.rules()[0].path, "/b");
    ASSERT_EQ(store.subscribes().size(), 1u);
    EXPECT_EQ(store.subscribes()[0].path, "/b");
}

// Moving a store entry means replacing it, which is refused while the code of a Lua rule uses its
// variable. The import hands on that error, and the entry stays at /s.
TEST(ValueStoreImport, VariableInUseBlocksReplacement) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/s", "var00001")), Result::Added);
    auto rule = ruleEntry(kRuleId, "user", "/r", "d");
    rule.mode = "lua";
    // In lua mode the bare name counts as a use, without the braces of a placeholder.
    rule.code = "return var00001";
    ASSERT_EQ(store.importEntry(Kind::Rule, rule), Result::Added);
    std::string error;
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/moved", "var00001"), &error),
              Result::Rejected);
    EXPECT_EQ(error, "variable var00001 in use in script Lua user. delete it first in Script.");
    DataPoint dp;
    ASSERT_TRUE(store.find(Kind::Store, kStoreId, dp));
    EXPECT_EQ(dp.path, "/s");
}

TEST(ValueStoreImport, UnchangedEntryGetsMissingSubscribe) {
    ValueStore store;
    // loadEntry puts in the store entry without a subscribe entry, which is the state the import
    // has to complete.
    ASSERT_TRUE(store.loadEntry(Kind::Store, kStoreId, "st", "node", "n1", "/p", "v", "var00001", "", "", "", false,
                                false));
    test::StoreRecorder rec(store);
    // The result speaks of the imported entry itself, so it is Unchanged even though a subscribe
    // entry is added.
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00001")), Result::Unchanged);
    EXPECT_EQ(rec.take(), (Lines{"persist added subscribe st", "sub+ st", "listen subscribe st"}));
}

TEST(ValueStoreImport, UpdatedVariableIsIndexed) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00001")), Result::Added);
    // The source stays the same, so the variable is changed in place and the entry keeps its id.
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00009")), Result::Updated);
    // The change freed var00001, so that name is offered again.
    EXPECT_EQ(store.nextVariableName(), "var00001");
    std::string error;
    // The new name is now taken, so an entry with another id cannot claim it.
    EXPECT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId2, "x", "/q", "var00009"), &error), Result::Rejected);
}

// A script run asks whether any variable is named like one of its global's bindings: with
// fewer names than variables and with more, the answer follows the entries' variables now.
TEST(ValueStoreImport, HasVariableAmongFollowsTheCurrentVariables) {
    ValueStore store;
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00001")), Result::Added);
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId2, "st2", "/q", "")), Result::Added);
    // Four names against two entries make the case with more names; the sets of one name are the
    // other case.
    const std::unordered_set<std::string> many{"Math", "Object", "var00009", "value"};
    EXPECT_TRUE(store.hasVariableAmong({"var00001"}));
    EXPECT_FALSE(store.hasVariableAmong(many));
    EXPECT_FALSE(store.hasVariableAmong({""})) << "an entry without a variable names nothing";
    ASSERT_EQ(store.importEntry(Kind::Store, storeEntry(kStoreId, "st", "/p", "var00009")), Result::Updated);
    EXPECT_FALSE(store.hasVariableAmong({"var00001"})) << "the old name is gone";
    EXPECT_TRUE(store.hasVariableAmong(many));
    // An empty set matches nothing, whatever the store holds.
    EXPECT_FALSE(store.hasVariableAmong({}));
}

TEST(ValueStoreImport, LiveTemplateIsAnnounced) {
    ValueStore store;
    test::StoreRecorder rec(store);
    // The builder already makes the rule active and gives it a destination; string mode and a
    // placeholder in its code complete a live template. Its source is a manual one of its own.
    auto tpl = ruleEntry(kRuleId, "tpl", "/rule/tpl", "node://n2/x");
    tpl.protocol = "manual";
    tpl.ip = "";
    tpl.mode = "string";
    tpl.code = "${var00001}";
    EXPECT_EQ(store.importEntry(Kind::Rule, tpl), Result::Added);
    // The announcement is the last event of the import.
    EXPECT_EQ(rec.take().back(), "templates tpl");
    EXPECT_EQ(store.importEntry(Kind::Rule, tpl), Result::Unchanged);
    // An unchanged template is not announced again, so a repeated import sets nothing off.
    EXPECT_TRUE(rec.take().empty());
}
