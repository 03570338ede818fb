#pragma once
#include "automation/ScriptApi.h"
#include "automation/ScriptSandbox.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct JSContext;

namespace tvq {

class GlobalVars;
class NodeManager;

// A JavaScript global for script runs, with the script API `tvq` and `console`, on the
// calling thread's cached engine context (see JsEngine). The code runs as the body of a
// function called with no arguments, so it returns its result with `return`. A run gets
// the thread's shared global, whose built-ins are frozen and which is checked and cleaned
// after every run (see JsSharedGlobal), or, for code that may not share it, a fresh global
// with its own built-ins that no other run uses. Either way nothing a script changes or
// leaves behind is seen by another run. The host's globals and variables are given to the
// global when the run starts.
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

    // Runs this sandbox on a fresh global of its own, as code that may not share the
    // thread's global does.
    void useFreshGlobal();

    // What tests see of the calling thread's shared global: how many it has made, and
    // dropping the one it has so that the next run gets a newly made one.
    static uint64_t sharedGlobalsMade();
    static void renewSharedGlobal();

    // Housekeeping of the calling thread's engine, for after a run's result has gone out
    // (see JsEngine::betweenRuns).
    static void betweenRuns();

    // Engine objects of one sandbox; defined in the .cpp so callers need no engine headers.
    struct Realm;

private:
    Realm* bind(JSContext* cx, const std::string& code, std::unique_ptr<Realm>& sharedRealm);
    void attach(Realm& realm, const std::unordered_set<std::string>* sharedNames);
    bool namesABinding(const std::unordered_set<std::string>& bindings) const;

    ScriptApi api_;
    Limits limits_;
    bool fresh_ = false;
    std::vector<std::pair<std::string, std::string>> globals_; // given to the global at the run
    const ScriptVariables* variables_ = nullptr;
    std::size_t globalsBeforeVariables_ = 0;
    std::unique_ptr<Realm> realm_; // the fresh global, once made
};

} // namespace tvq
