// Value texts from devices typed for scripts, and handed to both engines as a global.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "automation/ScriptValue.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"

#include <Poco/Logger.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// The engine keeps malloc'd blocks that only its own garbage-collected heap (mapped apart from
// malloc) points to; the leak checker cannot see those references and reports them as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libmozjs-102.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tvq::GlobalVars globals;
    static Poco::Logger& logger = Poco::Logger::get("fuzz.scripts");
    static tvq::NodeManager nodes(logger, tvq::NodeManager::Kinds());

    const std::string text(reinterpret_cast<const char*>(data), size);
    const tvq::ScriptValue typed = tvq::ScriptValue::typed(text);
    if (typed.kind == tvq::ScriptValue::Kind::Integer && std::strtoll(text.c_str(), nullptr, 10) != typed.integer)
        std::abort();
    if (typed.kind == tvq::ScriptValue::Kind::Boolean && text != "true" && text != "True" && text != "false" &&
        text != "False")
        std::abort();

    std::string error, lua, js;
    {
        tvq::LuaSandbox sandbox(globals, nodes, logger);
        sandbox.setGlobal("value", text);
        if (!sandbox.run("return value", error, &lua)) std::abort();
    }
    {
        tvq::JsSandbox sandbox(globals, nodes, logger);
        sandbox.setGlobal("value", text);
        if (!sandbox.run("return value", error, &js)) std::abort();
    }
    // Text stays text byte for byte in Lua.
    if (typed.kind == tvq::ScriptValue::Kind::Text && lua != text) std::abort();
    return 0;
}
