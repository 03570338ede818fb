// Script transforms of rules: a fresh sandbox per firing with the source value and the
// store variables as globals.
#include "automation/JsSandbox.h"
#include "automation/LuaSandbox.h"
#include "automation/SubscriptionManager.h"

namespace tvq {

namespace {

// The store variables as a script sees them. A variable is read from the store when the
// script first uses it, so a firing costs the same with ten or ten thousand variables.
class StoreVariables : public ScriptVariables {
public:
    explicit StoreVariables(const ValueStore& store) : store_(store) {}
    bool find(const std::string& name, std::string& text) const override { return store_.variableText(name, text); }
    std::vector<std::pair<std::string, std::string>> all() const override { return store_.allVariableTexts(); }
    bool anyNamed(const std::unordered_set<std::string>& names) const override {
        return store_.hasVariableAmong(names);
    }

private:
    const ValueStore& store_;
};

} // namespace

bool SubscriptionManager::runScript(const std::string& language, const std::string& code, const std::string& value,
                                    std::string& error, std::string* result, std::size_t* scopeSize) {
    const StoreVariables variables(*store_); // outlives the sandbox
    std::unique_ptr<ScriptSandbox> sandbox;
    if (language == "lua")
        sandbox = std::make_unique<LuaSandbox>(*globals_, *nodes_, logger_);
    else
        sandbox = std::make_unique<JsSandbox>(*globals_, *nodes_, logger_);
    sandbox->setGlobal("value", value);
    if (scopeSize) *scopeSize = store_->storeCount();
    sandbox->setVariables(variables);
    return sandbox->run(code, error, result);
}

} // namespace tvq
