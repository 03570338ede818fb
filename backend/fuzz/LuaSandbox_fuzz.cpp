// Rule code typed by users, run in a sandbox whose interpreter is restored from a kept image:
// whatever the code does (or fails to do), the next sandbox must see a fresh interpreter.
#include "automation/LuaSandbox.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"

#include <Poco/Logger.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const kFreshCheck =
    "local n = 0 for k in pairs(_G) do n = n + 1 end "
    "return table.concat({tostring(n), type(string.upper), type(math.floor), type(table.insert), "
    "type(tvq.vars.get), type(print), tostring(getmetatable(_G)), ('a'):upper(), tostring(value)}, ',')";

std::string freshResult(tvq::GlobalVars& globals, tvq::NodeManager& nodes, Poco::Logger& logger) {
    tvq::LuaSandbox sandbox(globals, nodes, logger);
    sandbox.setGlobal("value", "1");
    std::string error, result;
    if (!sandbox.run(kFreshCheck, error, &result)) std::abort();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tvq::GlobalVars globals;
    static Poco::Logger& logger = Poco::Logger::get("fuzz.lua");
    static tvq::NodeManager nodes(logger, tvq::NodeManager::Kinds());
    static const std::string expected = freshResult(globals, nodes, logger);

    tvq::ScriptSandbox::Limits limits;
    limits.time = std::chrono::milliseconds(20);
    limits.memoryBytes = 4u * 1024u * 1024u;
    {
        tvq::LuaSandbox sandbox(globals, nodes, logger, limits);
        sandbox.setGlobal("value", "7");
        std::string error, result;
        sandbox.run(std::string(reinterpret_cast<const char*>(data), size), error, &result);
    }
    if (freshResult(globals, nodes, logger) != expected) std::abort();
    return 0;
}
