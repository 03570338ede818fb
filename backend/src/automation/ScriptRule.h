#pragma once
#include <string>

namespace tvq {

// The runtime a script rule needs. Only Lua rules run; the others are stored and listed.
enum class ScriptLanguage { Lua = 0, JavaScript = 1, AiPrompt = 2 };

// "lua", "javascript" or "ai-prompt"; any value other than the last two names "lua".
std::string scriptLanguageName(ScriptLanguage language);
// "javascript"/"js" and "ai-prompt"/"ai" (exact, case-sensitive); every other text is Lua.
ScriptLanguage parseScriptLanguage(const std::string& text);

// A named script that a user runs by hand; not bound to any data point.
struct ScriptRule {
    std::string id;
    std::string name;
    ScriptLanguage language = ScriptLanguage::Lua;
    std::string code;
    std::string outputNodeId; // shown in the run's log line; the run writes nothing to it
    std::string outputPath;   // stored and listed only
};

} // namespace tvq
