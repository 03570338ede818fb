#pragma once
#include "automation/ScriptVariables.h"

#include <Poco/JSON/Object.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace tvq {

// One run of one user script (Lua or JavaScript) with the script API `tvq`.
//
// A sandbox lives for one run, on one thread: construction, any number of setGlobal,
// one run, then logs, then destruction. setVariables, if used, comes once, after the
// globals that the variables may replace have been set. The script reaches the outside world only
// through `tvq` (global variables, log lines, node actions). Every run is bounded in
// time and memory; a bound that is hit ends the run with an error text that says so.
class ScriptSandbox {
public:
    struct Limits {
        // Wall time of one run: transforms get 200 ms, a hand-run script rule more.
        std::chrono::milliseconds time{200};
        // Memory the script may hold at once.
        std::size_t memoryBytes = 16u * 1024u * 1024u;
    };

    virtual ~ScriptSandbox() = default;

    // Sets the global `name` to `value` typed by the script value rule (boolean, integer,
    // number or text). Does nothing when the engine is missing or `name` is empty.
    virtual void setGlobal(const std::string& name, const std::string& value) = 0;

    // Makes every variable of `variables` a global, typed as setGlobal types it, with the
    // result the script would see had each been set with setGlobal at this point, in the
    // order of `variables`. Each one is read only when the script first looks at its name,
    // so a run pays for the variables it uses. `variables` must outlive the run.
    virtual void setVariables(const ScriptVariables& variables) = 0;

    // Compiles and runs `code` once. On failure returns false with the reason in `error`.
    // With a result holder, it receives the text of the script's returned value.
    virtual bool run(const std::string& code, std::string& error, std::string* result = nullptr) = 0;

    // The captured log {"logs": [{"level","message"}, ...]} in call order; the reference
    // stays valid after the sandbox is gone. Empty when the engine could not be created.
    virtual Poco::JSON::Object::Ptr logs() const = 0;
};

} // namespace tvq
