/*
 * Checks how script rules are stored, listed, written as JSON and run by hand. A rule enters the
 * engine through create, load or update, is run by its id, and yields a JSON result that the tests
 * compare as text or read member by member. The engine works on the fixture's own globals, nodes
 * and log, so a script's effects and the engine's log lines can be read back after the run.
 * GoogleTest builds a new fixture for every test, so rules don't carry over between tests.
 */
#include "automation/RuleEngine.h"
#include "automation/ScriptFixture.h"
#include "core/PocoJsonText.h"
#include "support/ListTexts.h"

#include <gtest/gtest.h>

#include <Poco/JSON/Stringifier.h>

#include <sstream>

namespace tvq {
namespace {

using test::ScriptFixture;

// The id is not set here: create makes its own, while a test that uses load has to fill it in
// first, because load refuses an empty one.
ScriptRule makeRule(const std::string& name, const std::string& code, ScriptLanguage language = ScriptLanguage::Lua,
                    const std::string& outputNodeId = "") {
    ScriptRule rule;
    rule.name = name;
    rule.code = code;
    rule.language = language;
    rule.outputNodeId = outputNodeId;
    rule.outputPath = "out/path";
    return rule;
}

// A Poco object sorts its members by key unless told to keep insertion order, and no indent is
// asked for, so a whole result can be compared with one fixed string.
std::string text(const Poco::JSON::Object::Ptr& json) {
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(json, out);
    return out.str();
}

// ScriptFixture is a base so that its globals, nodes and log exist before the engine member takes
// them, and go after it.
class RuleEngineTest : public ::testing::Test, protected ScriptFixture {
protected:
    RuleEngine engine{globals, nodes, log.logger()};

    Poco::JSON::Object::Ptr runRule(const std::string& id) {
        Poco::JSON::Object::Ptr result;
        // True only says that the rule was found. A script that fails also returns true here and
        // reports its failure in the result's "ok" and "error".
        EXPECT_TRUE(engine.run(id, result));
        return result;
    }
};

TEST(ScriptLanguageTest, NamesAndParsing) {
    // Names match exactly and in lower case; whatever is not recognised falls back to Lua, so "JS"
    // gives Lua while "js" gives JavaScript.
    const std::vector<std::pair<std::string, ScriptLanguage>> cases = {
        {"lua", ScriptLanguage::Lua},        {"", ScriptLanguage::Lua},
        {"Lua", ScriptLanguage::Lua},        {"JS", ScriptLanguage::Lua},
        {"xyz", ScriptLanguage::Lua},        {"js", ScriptLanguage::JavaScript},
        {"javascript", ScriptLanguage::JavaScript}, {"ai", ScriptLanguage::AiPrompt},
        {"ai-prompt", ScriptLanguage::AiPrompt},
    };
    for (const auto& [textValue, language] : cases) EXPECT_EQ(parseScriptLanguage(textValue), language) << textValue;
    EXPECT_EQ(scriptLanguageName(ScriptLanguage::Lua), "lua");
    EXPECT_EQ(scriptLanguageName(ScriptLanguage::JavaScript), "javascript");
    EXPECT_EQ(scriptLanguageName(ScriptLanguage::AiPrompt), "ai-prompt");
    EXPECT_EQ(scriptLanguageName(static_cast<ScriptLanguage>(7)), "lua");
}

TEST_F(RuleEngineTest, CreateIgnoresTheGivenIdAndMakesAUuid) {
    ScriptRule rule = makeRule("same", "print(1)");
    rule.id = "given";
    const std::string a = engine.create(rule);
    const std::string b = engine.create(rule);
    // A UUID as text has 32 hex digits and 4 hyphens, hence 36 characters.
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, "given");
    EXPECT_NE(a, b);
    EXPECT_EQ(engine.listJson()->size(), 2u);
}

TEST_F(RuleEngineTest, LoadUpdateRemove) {
    ScriptRule rule = makeRule("first", "print(1)");
    rule.id = "r1";
    EXPECT_TRUE(engine.load(rule));
    rule.name = "replaced";
    // Loading an id that is already present replaces the rule, so the list still holds one entry
    // below.
    EXPECT_TRUE(engine.load(rule));
    rule.id = "";
    EXPECT_FALSE(engine.load(rule));
    ASSERT_EQ(engine.listJson()->size(), 1u);
    EXPECT_EQ(engine.listJson()->getObject(0)->getValue<std::string>("name"), "replaced");

    ScriptRule change = makeRule("changed", "print(2)", ScriptLanguage::JavaScript, "node-9");
    // The id inside the change is ignored: the rule stays under "r1", as the listed text shows.
    change.id = "other";
    EXPECT_TRUE(engine.update("r1", change));
    EXPECT_FALSE(engine.update("missing", change));
    const auto listed = engine.listJson()->getObject(0);
    EXPECT_EQ(text(listed), "{\"code\":\"print(2)\",\"id\":\"r1\",\"language\":\"javascript\",\"name\":\"changed\","
                            "\"outputNodeId\":\"node-9\",\"outputPath\":\"out/path\"}");

    EXPECT_TRUE(engine.remove("r1"));
    EXPECT_FALSE(engine.remove("r1"));
    EXPECT_EQ(engine.listJson()->size(), 0u);
}

TEST_F(RuleEngineTest, WrittenRuleHasTheBytesOfItsObject) {
    const ScriptLanguage languages[] = {ScriptLanguage::Lua, ScriptLanguage::JavaScript, ScriptLanguage::AiPrompt};
    std::size_t n = 0;
    for (const std::string& value : test::listTexts()) {
        // The counter walks through the three languages in turn, while the same text goes into the
        // name, code, id, node and path, so each of these is checked for escaping.
        ScriptRule rule = makeRule(value, value + "code", languages[n++ % 3], value);
        rule.id = value;
        rule.outputPath = "/" + value;
        PocoJsonText written;
        RuleEngine::writeRule(rule, written);
        // The direct writer and the object route must agree byte for byte; a change to the members
        // of one needs the same change in the other.
        EXPECT_EQ(written.str(), text(RuleEngine::ruleToJson(rule))) << value.substr(0, 40);
    }
}

TEST_F(RuleEngineTest, IdsInListOrderAndFind) {
    // Loaded out of alphabetical order on purpose. The check below asks only that ids() and the
    // list agree position by position, not for a particular order.
    for (const char* id : {"b", "a", "c"}) {
        ScriptRule rule = makeRule(std::string("rule ") + id, "print(1)");
        rule.id = id;
        engine.load(rule);
    }
    const std::vector<std::string> ids = engine.ids();
    const auto list = engine.listJson();
    ASSERT_EQ(ids.size(), list->size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], list->getObject(i)->getValue<std::string>("id"));

    ScriptRule found;
    ASSERT_TRUE(engine.find("a", found));
    EXPECT_EQ(found.name, "rule a");
    // A failed lookup must leave the caller's rule untouched, so the name found before is still
    // there.
    EXPECT_FALSE(engine.find("missing", found));
    EXPECT_EQ(found.name, "rule a");
}

TEST_F(RuleEngineTest, RunOfAnUnknownRuleLeavesTheResultAlone) {
    Poco::JSON::Object::Ptr result;
    EXPECT_FALSE(engine.run("nope", result));
    EXPECT_TRUE(result.isNull());
}

TEST_F(RuleEngineTest, LuaRuleRunsWithTheApiAndReturnsItsLogs) {
    // The script's return value 99 appears nowhere in the result; only the logs, the outcome and
    // the rule's id are handed back.
    const std::string id = engine.create(makeRule("Set", "tvq.vars.set(4, 'done') print('hi') return 99", ScriptLanguage::Lua,
                                                  "node-1"));
    const auto result = runRule(id);
    EXPECT_EQ(text(result), "{\"logs\":[{\"level\":\"info\",\"message\":\"hi\"}],\"ok\":true,\"rule\":\"" + id + "\"}");
    EXPECT_EQ(globals->getValue(4), "done");
    EXPECT_EQ(log.count("RuleEngine: running 'Set' (lua) -> node-1", Poco::Message::PRIO_INFORMATION), 1u);
}

TEST_F(RuleEngineTest, LuaRuleHasNoValueGlobal) {
    // A run by hand has no source value to pass on, so the global is nil and type() gives the text
    // "nil".
    const std::string id = engine.create(makeRule("v", "print(type(value))"));
    const auto result = runRule(id);
    EXPECT_EQ(result->getArray("logs")->getObject(0)->getValue<std::string>("message"), "nil");
    // With no output node the log line names "vars" as the destination.
    EXPECT_EQ(log.count("-> vars"), 1u);
}

TEST_F(RuleEngineTest, FailingLuaRuleKeepsTheLogsUpToTheFailure) {
    const std::string id = engine.create(makeRule("f", "tvq.log.warn('one') print('two') error('stop')"));
    const auto result = runRule(id);
    EXPECT_FALSE(result->getValue<bool>("ok"));
    // The chunk is named by its code, shortened by the engine.
    EXPECT_EQ(result->getValue<std::string>("error"), "[string \"tvq.log.warn('one') print('two') error('stop'...\"]:1: stop");
    EXPECT_EQ(result->getArray("logs")->size(), 2u);
}

TEST_F(RuleEngineTest, LuaRuleThatDoesNotCompileHasEmptyLogs) {
    // The missing bracket stops the script before any of it runs. The "logs" member must still be
    // present, as an empty array.
    const std::string id = engine.create(makeRule("bad", "print('x'"));
    const auto result = runRule(id);
    EXPECT_FALSE(result->getValue<bool>("ok"));
    EXPECT_NE(result->getValue<std::string>("error").find("expected near <eof>"), std::string::npos);
    ASSERT_TRUE(result->has("logs"));
    EXPECT_EQ(result->getArray("logs")->size(), 0u);
}

TEST_F(RuleEngineTest, OtherLanguagesAreNotRun) {
    for (const auto language : {ScriptLanguage::JavaScript, ScriptLanguage::AiPrompt}) {
        const std::string id = engine.create(makeRule("j", "tvq.vars.set(6, 'ran')", language));
        const auto result = runRule(id);
        const std::string name = scriptLanguageName(language);
        EXPECT_EQ(text(result), "{\"note\":\"Runtime '" + name + "' not yet wired up.\",\"ok\":true,\"rule\":\"" + id + "\"}");
        EXPECT_EQ(log.count("RuleEngine: running 'j' (" + name + ") -> vars"), 1u);
    }
    // The script would have set variable 6, so an unset variable shows that the code was not
    // executed, although "ok" is true.
    EXPECT_EQ(globals->getValue(6), "");
}

TEST_F(RuleEngineTest, HandRunRulesAreBoundedToo) {
    RuleEngine quick(globals, nodes, log.logger(), std::chrono::milliseconds(50));
    // The inner pcall would swallow an ordinary Lua error and the outer loop would start over, so
    // the time limit has to end the run in spite of both.
    const std::string id = quick.create(makeRule("loop", "print('start') while true do pcall(function() while true do end end) end"));
    Poco::JSON::Object::Ptr result;
    ASSERT_TRUE(quick.run(id, result));
    EXPECT_FALSE(result->getValue<bool>("ok"));
    EXPECT_EQ(result->getValue<std::string>("error"), "script time limit exceeded (50 ms)");
    EXPECT_EQ(result->getArray("logs")->size(), 1u);
}

} // namespace
} // namespace tvq
