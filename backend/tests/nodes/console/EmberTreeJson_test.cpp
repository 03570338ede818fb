/*
 * Checks how Ember+ tree entries in JSON turn into lookup caches: first the string and path
 * helpers, then one node that indexes a parsed tree. The node's indexTree writes the role of a key
 * back into the JSON it is given and fills the caches that lookupCachedPath reads, so the second
 * test looks at both. The MF key names are set through a static call and so outlive the node,
 * which is why that test puts them back at its end.
 */
#include "nodes/console/EmberPlusImpl.h"
#include "nodes/console/EmberTreeJson.h"
#include "support/LogCapture.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

using namespace tvq::nodes;
using tvq::test::LogCapture;

TEST(EmberTreeJson, PathHelpers) {
    EXPECT_EQ(formatTreePath({}), "/");
    EXPECT_EQ(formatTreePath({1, -3, 2}), "/1/-3/2");
    // A segment that is no number is dropped and the others are kept. 99999999999 does not fit an
    // int32_t and goes the same way, while a negative number stays.
    EXPECT_EQ(parseNumericPath("/1/x/3"), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(parseNumericPath("/x"), std::vector<int32_t>{});
    EXPECT_EQ(parseNumericPath("/-2/99999999999/4"), (std::vector<int32_t>{-2, 4}));
    // A run of whitespace of any length becomes one hyphen, also at the start of the name.
    EXPECT_EQ(nameSegment("Main  Fader 1"), "Main-Fader-1");
    EXPECT_EQ(nameSegment(" a\t\r\nb"), "-a-b");
    // The bare prefix and a path under another root both give an empty string, so the result alone
    // cannot tell them apart.
    EXPECT_EQ(stripEmberPrefix("/Ember+/Console/Gain"), "/Console/Gain");
    EXPECT_EQ(stripEmberPrefix("/Ember+"), "");
    EXPECT_EQ(stripEmberPrefix("/Other/x"), "");
    EXPECT_EQ(normalizeKeyName("MF-Keys"), "mfkeys");
    EXPECT_EQ(normalizeKeyName("mf keys_"), "mfkeys");

    // A match needs a folder that normalizes to "mfkeys", then one segment, then "key". "/MF3/key"
    // lacks the folder and "/Desk/mfkeys/key" lacks the segment between.
    const std::pair<const char*, bool> mfPaths[] = {
        {"/Desk/MF-Keys/MF3/Key", true}, {"/Desk/mf_keys/3/key", true}, {"/mfkeys/MF3/key", true},
        {"/MF3/key", false},             {"/Desk/mfkeys/key", false},   {"/Desk/MfKeys/MF3/Gain", false},
    };
    for (const auto& [path, expected] : mfPaths) EXPECT_EQ(isMfKeyPath(path), expected) << path;
}

TEST(EmberTreeJson, IndexTreeFillsTheCachesAndMarksMfKeys) {
    LogCapture log;
    EmberPlusImpl node("e1", "desk", "127.0.0.1", 9, "", &log.logger());
    const char* tree = R"([
      {"name": "Console", "path": "/1", "type": "node", "children": [
        {"name": "Main  Fader 1", "path": "/1/1", "type": "integer"},
        {"path": "/1/2", "type": "node", "children": [{"name": "Hidden", "path": "/1/2/1"}]},
        {"name": "No Path", "children": [{"name": "Below", "path": "/1/x/3"}]},
        {"name": "Bad", "path": "/x"},
        {"name": "Untyped", "path": "/1/5"},
        {"name": "MF Keys", "path": "/1/6", "children": [
          {"name": "MF3", "path": "/1/6/1", "children": [{"name": "Key", "path": "/1/6/1/1"}]},
          {"name": "MF4", "path": "/1/6/2", "children": [{"name": "Key", "path": "/1/6/2/1"}]},
          {"name": "MF5", "path": "/1/6/3", "children": [{"name": "Key", "path": "/1/6/3/1"}]}]}]}])";
    // Indexing writes roles into the objects, so the text is parsed anew on each call; a role from
    // earlier key names would otherwise linger. Child 5 of the root is "MF Keys".
    auto index = [&] {
        Poco::JSON::Array::Ptr entries = Poco::JSON::Parser().parse(tree).extract<Poco::JSON::Array::Ptr>();
        for (std::size_t i = 0; i < entries->size(); ++i) node.indexTree(entries->getObject(static_cast<unsigned>(i)), "");
        return entries->getObject(0)->getArray("children")->getObject(5)->getArray("children");
    };
    Poco::JSON::Array::Ptr keys = index();
    auto role = [&](unsigned i) { return keys->getObject(i)->getArray("children")->getObject(0)->optValue<std::string>("role", ""); };
    EXPECT_EQ(role(0), "on");
    EXPECT_EQ(role(1), "pfl");
    EXPECT_EQ(role(2), "");

    std::vector<int32_t> numeric;
    std::string type = "unchanged";
    EXPECT_TRUE(node.lookupCachedPath("/Console/Main-Fader-1", numeric, &type));
    EXPECT_EQ(numeric, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(type, "integer");
    type = "unchanged";
    EXPECT_TRUE(node.lookupCachedPath("/Console/Untyped", numeric, &type));
    EXPECT_EQ(type, "unchanged") << "an entry without a type leaves the type output alone";
    EXPECT_FALSE(node.lookupCachedPath("/Console/Hidden", numeric, nullptr)) << "no name: the subtree is skipped";
    // An entry without a path is not cached itself, but its name still counts for the entries
    // below it.
    EXPECT_FALSE(node.lookupCachedPath("/Console/No-Path", numeric, nullptr));
    EXPECT_TRUE(node.lookupCachedPath("/Console/No-Path/Below", numeric, nullptr));
    EXPECT_EQ(numeric, (std::vector<int32_t>{1, 3}));
    EXPECT_FALSE(node.lookupCachedPath("/Console/Bad", numeric, nullptr));

    // Names are compared in normalized form, so "mf_5" finds "MF5". With the second name empty,
    // MF4 still gets "pfl".
    EmberPlusImpl::setMfKeyNames("mf_5", "");
    keys = index();
    EXPECT_EQ(role(0), "");
    EXPECT_EQ(role(1), "pfl");
    EXPECT_EQ(role(2), "on");
    EmberPlusImpl::setMfKeyNames("MF4", "MF4");
    keys = index();
    EXPECT_EQ(role(1), "on") << "both names alike: the key is the ON key";
    // Restores the pair the first index run relied on, since the names would carry over to later
    // tests in this process.
    EmberPlusImpl::setMfKeyNames("MF3", "MF4");
}

TEST(EmberTreeJson, UnknownElementEntry) {
    tvq::nodes::ember::BerTag tag{tvq::nodes::ember::BerClass::Application, true, 30};
    Poco::JSON::Object::Ptr entry = unknownElementJson(tag);
    EXPECT_EQ(entry->getValue<std::string>("name"), "tag(num=30)");
    EXPECT_EQ(entry->getValue<std::string>("type"), "unknown");
}
