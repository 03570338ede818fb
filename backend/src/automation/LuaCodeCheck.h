#pragma once
// Whether a Lua script compiles, asked before it is saved: the code is compiled in a fresh
// sandbox state under the sandbox's limits and never run, so a script that would loop, write
// variables or call nodes does none of it here.

#include <Poco/Logger.h>

#include <optional>
#include <string>

namespace tvq {

class GlobalVars;
class NodeManager;

struct LuaCodeProblem {
    int line = 0;        // 1-based line of the code; 0 when the engine named none
    std::string message; // the engine's message without the chunk name and line

    // "line 3: unexpected symbol near '='", or the message alone without a line.
    std::string text() const;
};

std::optional<LuaCodeProblem> luaCodeProblem(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger,
                                             const std::string& code);

// Splits the compiler's "rule:<line>: <message>" into its parts.
LuaCodeProblem luaCodeProblemFromMessage(const std::string& message);

} // namespace tvq
