/*
 * Converts script languages to names and back; each name produced here parses back to its own
 * language.
 */
#include "automation/ScriptRule.h"

namespace tvq {

std::string scriptLanguageName(ScriptLanguage language) {
    switch (language) {
    case ScriptLanguage::JavaScript: return "javascript";
    case ScriptLanguage::AiPrompt: return "ai-prompt";
    default: return "lua";
    }
}

ScriptLanguage parseScriptLanguage(const std::string& text) {
    if (text == "javascript" || text == "js") return ScriptLanguage::JavaScript;
    if (text == "ai-prompt" || text == "ai") return ScriptLanguage::AiPrompt;
    // Unknown text is not reported as an error: "JS" or an empty text becomes Lua.
    return ScriptLanguage::Lua;
}

} // namespace tvq
