// Script transforms of rules: a fresh sandbox per firing with the source value and the
// store variables as globals.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "automation/SubscriptionManager.h"

namespace tvq {

bool SubscriptionManager::runScript(const std::string& language, const std::string& code, const std::string& value,
                                    std::string& error, std::string* result, std::size_t* scopeSize) {
    std::unique_ptr<ScriptSandbox> sandbox;
    if (language == "lua")
        sandbox = std::make_unique<LuaSandbox>(*globals_, *nodes_, logger_);
    else
        sandbox = std::make_unique<JsSandbox>(*globals_, *nodes_, logger_);
    sandbox->setGlobal("value", value);
    for (const auto& [variable, text] : store_->allVariableTexts(scopeSize)) sandbox->setGlobal(variable, text);
    return sandbox->run(code, error, result);
}

} // namespace tvq
