#pragma once
#include "automation/ScriptApi.h"
#include "automation/ScriptSandbox.h"

#include <Poco/Logger.h>

#include <memory>
#include <string>

namespace tvq {

class GlobalVars;
class NodeManager;

// A JavaScript global for one script run, with the script API `tvq` and `console`, on
// the calling thread's cached engine context (see JsEngine). The code runs as the body
// of an arrow function called at once, so it returns its result with `return`. Each
// sandbox gets a fresh global with its own built-ins, never used by another run: nothing
// a script changes or leaves behind is seen by another run.
// Bounds: memory and native stack per run, and a wall-time deadline enforced by the
// script watchdog, which a script cannot catch. A single allocation past the memory
// bound is refused at once (see HeapAccounting).
class JsSandbox : public ScriptSandbox {
public:
    JsSandbox(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger, Limits limits = Limits());
    ~JsSandbox() override;
    JsSandbox(const JsSandbox&) = delete;
    JsSandbox& operator=(const JsSandbox&) = delete;

    void setGlobal(const std::string& name, const std::string& value) override;
    // Variables become globals through the global's resolve hook when the script first
    // looks a name up; enumerating the global makes all of them plain globals first.
    void setVariables(const ScriptVariables& variables) override;
    bool run(const std::string& code, std::string& error, std::string* result = nullptr) override;
    Poco::JSON::Object::Ptr logs() const override;

    // Housekeeping of the calling thread's engine, for after a run's result has gone out
    // (see JsEngine::betweenRuns).
    static void betweenRuns();

    // Engine objects of one sandbox; defined in the .cpp so callers need no engine headers.
    struct Realm;

private:
    ScriptApi api_;
    Limits limits_;
    std::unique_ptr<Realm> realm_;
};

} // namespace tvq
