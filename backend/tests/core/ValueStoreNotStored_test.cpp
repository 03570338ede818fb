// An edit the persist writer did not store is undone: the store, its subscriptions and what its
// listeners heard stay as the database holds them, and the edit says why.
#include "core/ValueStore.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace tvq;
using Kind = ValueStore::Kind;

namespace {

// Every entry of every kind as its JSON text without the time stamps, in id order: list order
// is not part of what the database holds.
std::multiset<std::string> contents(const ValueStore& store) {
    // A multiset keeps two entries of equal text as two, so a doubled or lost entry shows when two
    // results are compared.
    std::multiset<std::string> out;
    Poco::JSON::Object::Ptr snap = Poco::JSON::Parser().parse(store.snapshotText()).extract<Poco::JSON::Object::Ptr>();
    for (const char* kind : {"rule", "store", "subscribe"}) {
        Poco::JSON::Array::Ptr list = snap->getArray(kind);
        for (std::size_t i = 0; i < list->size(); ++i) {
            Poco::JSON::Object::Ptr e = list->getObject(static_cast<unsigned>(i));
            // The stamp is taken out of the parsed copy; the store itself is not touched.
            e->remove("lastFired");
            std::ostringstream text;
            e->stringify(text);
            // The kind stands in front because one id may occur in more than one kind's list.
            // Without it an entry that turned up under another kind could compare as equal.
            out.insert(std::string(kind) + " " + text.str());
        }
    }
    return out;
}

// Fills a store while its writer reports success, then lets the disk run full, so a test starts
// with three stored entries and a writer that refuses. The callbacks capture this, so the object
// must stay where it was built: a copy or a moved object would still count into the old one.
struct StoreUnderTest {
    ValueStore store;
    std::string storeId, ruleId, lonelyId;
    std::map<std::string, int> subscribed; // source path -> subscriptions open
    // The writer reads this on every call, so flipping it changes the answer to the next edit
    // without a new callback.
    bool full = false;

    StoreUnderTest() {
        // Set before the first upsert, so the subscriptions of the three setup entries are counted
        // too.
        store.setSubscribeCallbacks([this](const DataPoint& dp) { ++subscribed[dp.path]; },
                                    [this](const DataPoint& dp) { --subscribed[dp.path]; });
        // Wrapping the lambda in PersistWriter picks the form that gets a list of changes and
        // answers with a StoreResult. The plain callback used by other tests returns nothing and
        // so cannot refuse an edit.
        store.setPersistCallback(ValueStore::PersistWriter([this](const std::vector<ValueStore::Change>&) {
            return full ? StoreResult::diskFull() : StoreResult::stored();
        }));
        // The three entries have three different sources, so each brings its own subscription.
        // That is why removing the lonely entry has to close one, and why undoing that removal has
        // to leave it open.
        storeId = store.upsert(Kind::Store, "s", "node", "n", "/s", std::string("1"));
        ruleId = store.upsert(Kind::Rule, "r", "node", "n", "/r", std::string(), "node://d/x");
        lonelyId = store.upsert(Kind::Store, "lonely", "node", "n", "/lonely", std::string("2"));
        // This comes last: with a full disk the upserts above would be refused and would leave the
        // ids empty.
        full = true;
    }
};

DataPointEntry imported(const std::string& id, const std::string& path) {
    DataPointEntry e;
    e.id = id;
    e.name = "imported";
    e.protocol = "node";
    e.ip = "n";
    e.path = path;
    e.variable = "imp";
    e.value = "3";
    return e;
}

// The returned bool and the StoreResult are two separate reports of one edit, and the test checks
// that they agree.
struct Edit {
    const char* name;
    // Makes the edit; returns whether it reported success.
    std::function<bool(StoreUnderTest&, StoreResult&)> run;
};

// Each row is run twice on one store, first refused and then stored. It therefore has to change
// something the setup does not already hold, or the final comparison of the contents would find no
// difference.
const Edit kEdits[] = {
    {"create", [](StoreUnderTest& s, StoreResult& r) { return !s.store.upsert(Kind::Store, "new", "node", "n", "/new", std::string("1"), "", &r).empty(); }},
    {"update by source", [](StoreUnderTest& s, StoreResult& r) { return !s.store.upsert(Kind::Store, "renamed", "node", "n", "/s", std::string("9"), "", &r).empty(); }},
    {"rewrite by id", [](StoreUnderTest& s, StoreResult& r) {
         // Name, value and destination change in one call, so the undo has to bring back three
         // fields together.
         return s.store.rewrite(Kind::Rule, s.ruleId, "renamed", std::string("7"), ValueStore::ValueEdit::Set, "node://d/y", &r); }},
    {"rewrite by id keeping the value", [](StoreUnderTest& s, StoreResult& r) {
         return s.store.rewrite(Kind::Store, s.storeId, "renamed", {}, ValueStore::ValueEdit::Keep, "", &r); }},
    {"code", [](StoreUnderTest& s, StoreResult& r) { return s.store.setCode(Kind::Rule, s.ruleId, "x", &r); }},
    {"mode", [](StoreUnderTest& s, StoreResult& r) { return s.store.setMode(Kind::Rule, s.ruleId, "string", &r); }},
    {"destination", [](StoreUnderTest& s, StoreResult& r) { return s.store.setDestination(Kind::Rule, s.ruleId, "node://d/y", &r); }},
    {"active", [](StoreUnderTest& s, StoreResult& r) { return s.store.setActive(Kind::Rule, s.ruleId, true, &r); }},
    {"log", [](StoreUnderTest& s, StoreResult& r) { return s.store.setLogEnabled(Kind::Rule, s.ruleId, true, &r); }},
    {"log by name", [](StoreUnderTest& s, StoreResult& r) { return s.store.setLogEnabledByName(Kind::Rule, "r", true, &r) > 0; }},
    {"remove with its subscription", [](StoreUnderTest& s, StoreResult& r) { return s.store.remove(Kind::Store, s.lonelyId, nullptr, &r); }},
    {"import new", [](StoreUnderTest& s, StoreResult& r) {
         // Neither the id nor /imp occurs in the setup, so this import adds both an entry and a
         // source.
         return s.store.importEntry(Kind::Store, imported("cccccccc-0000-4000-8000-000000000001", "/imp"), nullptr, &r) !=
                ValueStore::ImportResult::Rejected; }},
    {"import replacing a source", [](StoreUnderTest& s, StoreResult& r) {
         // The id is that of the lonely entry but the path is new. The source /lonely loses its
         // one entry while /moved gains one, so the undo has to settle the subscriptions of two
         // sources.
         return s.store.importEntry(Kind::Store, imported(s.lonelyId, "/moved"), nullptr, &r) !=
                ValueStore::ImportResult::Rejected; }},
};

// The parameterised tests run under the suite name Edits/ValueStoreNotStored, so the plain TEST
// further down can use the bare name without this fixture.
class ValueStoreNotStored : public ::testing::TestWithParam<Edit> {};

TEST_P(ValueStoreNotStored, IsUndoneAndSaysWhy) {
    StoreUnderTest s;
    const auto before = contents(s.store);
    // Drops paths whose count is back at zero. If /new was subscribed and unsubscribed again, the
    // map still holds it with 0, while the earlier copy has no such key. The map is taken by
    // value, so the counters of the fixture stay as they are.
    const auto open = [](std::map<std::string, int> m) {
        std::erase_if(m, [](const auto& p) { return p.second == 0; });
        return m;
    };
    const auto subscribed = open(s.subscribed);
    StoreResult result;
    EXPECT_FALSE(GetParam().run(s, result));
    EXPECT_EQ(result.outcome, StoreResult::Outcome::DiskFull);
    EXPECT_EQ(result.reason, "the disk is full");
    EXPECT_EQ(contents(s.store), before);
    EXPECT_EQ(open(s.subscribed), subscribed);

    // With room again the same edit is stored and reported so.
    s.full = false;
    // Starting from a failure means ok() can come only from a result the edit itself wrote.
    StoreResult again = StoreResult::failed("not asked");
    EXPECT_TRUE(GetParam().run(s, again));
    EXPECT_TRUE(again.ok());
    // Shows that the edit really changes the contents, so their being equal after the refused run
    // was not for want of an effect.
    EXPECT_NE(contents(s.store), before);
}

INSTANTIATE_TEST_SUITE_P(Edits, ValueStoreNotStored, ::testing::ValuesIn(kEdits),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "update by source" becomes update_by_source. Row names must still
                             // differ after this replacement.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// An import taken back before its device calls were made (they wait for its end) asks the devices
// nothing: neither the subscribes of the entries it added nor their unsubscribes.
TEST(ValueStoreNotStored, AnImportTakenBackAsksTheDevicesNothing) {
    ValueStore store;
    int calls = 0;
    // Both callbacks raise the same counter, so a subscribe followed by its unsubscribe counts 2
    // instead of cancelling out to 0.
    store.setSubscribeCallbacks([&](const DataPoint&) { ++calls; }, [&](const DataPoint&) { ++calls; });
    const std::multiset<std::string> before = contents(store);
    {
        // Device calls are held back while this object lives. The inner block ends it, so the
        // check of calls below sees whatever it let through at its end.
        ValueStore::DeviceCallsAfter after(store);
        std::deque<ValueStore::ImportUndo> steps;
        for (const char* id : {"a1b2c3d4-0000-4000-8000-000000000001", "a1b2c3d4-0000-4000-8000-000000000002"}) {
            DataPointEntry entry = imported(id, std::string("/imp/") + id);
            // Index 35 is the last of the 36 characters of the id, which gives var00091 and
            // var00092: two entries with different variables.
            entry.variable = std::string("var0009") + id[35];
            ValueStore::ImportUndo undo;
            std::string error;
            ASSERT_EQ(store.importEntry(Kind::Store, entry, &error, nullptr, &undo), ValueStore::ImportResult::Added)
                << error;
            steps.push_back(std::move(undo));
        }
        // The steps are handed over in the order the imports were made.
        store.takeBackImport(steps, {});
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(contents(store), before);

    // Kept, the same import subscribes its sources once it has ended.
    {
        ValueStore::DeviceCallsAfter after(store);
        store.importEntry(Kind::Store, imported("a1b2c3d4-0000-4000-8000-000000000003", "/imp/3"));
        EXPECT_EQ(calls, 0);
    }
    // One new source gives one subscribe, made when the block above ended.
    EXPECT_EQ(calls, 1);
}

}  // namespace
