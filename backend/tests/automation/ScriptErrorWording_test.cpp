// The words the sandboxes use for a script's failure. The web app says them in the user's
// language from a table of those words; this test runs every script of that table and holds
// the words to what the engines say, so the table follows an engine that words them anew.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "automation/ScriptFixture.h"
#include "support/ReadFile.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <chrono>

namespace tvq {
namespace {

using test::RunOutcome;

Poco::JSON::Object::Ptr errorTable() {
    Poco::JSON::Parser parser;
    return parser.parse(test::readFile(std::string(TVQ_SOURCE_DIR) + "/web/tests/unit/script-errors.json"))
        .extract<Poco::JSON::Object::Ptr>();
}

class ScriptErrorWordingTest : public ::testing::Test, protected test::ScriptFixture {
protected:
    // A run as rule dispatch makes it: the source value in the global "value". A script that
    // runs into its time bound is given a short one.
    template <class Sandbox>
    RunOutcome run(const Poco::JSON::Object& script) {
        ScriptSandbox::Limits limits = test::SandboxFixture<Sandbox>::untimed();
        if (script.has("timeLimitMs")) limits.time = std::chrono::milliseconds(script.getValue<int>("timeLimitMs"));
        Sandbox sandbox(*globals, *nodes, log.logger(), limits);
        if (script.has("value")) sandbox.setGlobal("value", script.getValue<std::string>("value"));
        RunOutcome out;
        out.ok = sandbox.run(script.getValue<std::string>("code"), out.error, &out.result);
        return out;
    }

    template <class Sandbox>
    void expectWords(const char* engine) {
        const auto scripts = errorTable()->getArray(engine);
        ASSERT_TRUE(scripts);
        ASSERT_GT(scripts->size(), 10u);
        for (std::size_t i = 0; i < scripts->size(); ++i) {
            const auto script = scripts->getObject(static_cast<unsigned>(i));
            const RunOutcome out = run<Sandbox>(*script);
            EXPECT_FALSE(out.ok) << script->getValue<std::string>("what");
            EXPECT_EQ(out.error, script->getValue<std::string>("raw")) << script->getValue<std::string>("what");
        }
    }
};

TEST_F(ScriptErrorWordingTest, LuaSaysWhatTheTableHolds) { expectWords<LuaSandbox>("lua"); }

TEST_F(ScriptErrorWordingTest, JavaScriptSaysWhatTheTableHolds) { expectWords<JsSandbox>("js"); }

} // namespace
} // namespace tvq
