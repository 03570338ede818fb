/*
 * Compiles a script in a temporary sandbox and splits the compiler's message into line number and
 * text.
 */
#include "automation/LuaCodeCheck.h"

#include "automation/LuaSandbox.h"

#include <cctype>

namespace tvq {

std::string LuaCodeProblem::text() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

LuaCodeProblem luaCodeProblemFromMessage(const std::string& message) {
    static const std::string kChunk = "rule:";
    LuaCodeProblem problem;
    problem.message = message;
    if (message.rfind(kChunk, 0) != 0) return problem;
    std::size_t at = kChunk.size();
    int line = 0;
    // The bound is tested before each digit, so the number stays at or below 999999999 and fits an
    // int.
    while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at])) && line < 100000000)
        line = line * 10 + (message[at++] - '0');
    if (at == kChunk.size() || message.compare(at, 2, ": ") != 0) return problem;
    problem.line = line;
    problem.message = message.substr(at + 2);
    return problem;
}

std::optional<LuaCodeProblem> luaCodeProblem(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger,
                                             const std::string& code) {
    LuaSandbox sandbox(globals, nodes, logger);
    std::string error;
    if (sandbox.compile(code, error)) return std::nullopt;
    return luaCodeProblemFromMessage(error);
}

} // namespace tvq
