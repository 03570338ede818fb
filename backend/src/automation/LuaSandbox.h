#pragma once
#include "automation/ScriptApi.h"
#include "automation/ScriptSandbox.h"

#include <Poco/Logger.h>

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace tvq {

class GlobalVars;
class NodeManager;

// A Lua state for one script run: the base, math, string and table libraries and the
// script API `tvq` (plus `print`), nothing that reads files or code. Chunks load as
// text only; bytecode is refused. The run is bounded: memory through the state's
// allocator, time through an instruction hook that yields the run's coroutine, so a
// script cannot catch the time limit with pcall.
//
// Building a state costs more than a short run, so a state is built once per slot of a
// small process-wide pool and kept as an image of its memory; each sandbox restores the
// image, which gives it a state identical to a newly built one, and discards the memory
// as a whole at the end. Nothing a run leaves behind reaches a later one.
class LuaSandbox : public ScriptSandbox {
public:
    LuaSandbox(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger, Limits limits = Limits());
    ~LuaSandbox() override;
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    void setGlobal(const std::string& name, const std::string& value) override;
    // Variables become globals on first read through a metatable on the globals table;
    // the raw views of that table (next, pairs, rawget, rawset, getmetatable and
    // setmetatable on it) first turn every variable into a plain global, so what a script
    // can observe matches setting each one with setGlobal.
    void setVariables(const ScriptVariables& variables) override;
    bool run(const std::string& code, std::string& error, std::string* result = nullptr) override;
    // Compiles `code` as run() would, under the same limits, and runs none of it: false with
    // the engine's message when it is not valid Lua. The chunk is named "rule", so the
    // message reads "rule:<line>: ...".
    bool compile(const std::string& code, std::string& error);
    Poco::JSON::Object::Ptr logs() const override;

    // Engine-side state of a run (allocator account, deadline); defined in the .cpp.
    struct Guard;
    // The C functions behind `tvq` and `print`; defined in the .cpp.
    struct Binding;
    // A pooled state with its memory; defined in the .cpp.
    struct Slot;

private:
    friend struct Binding;

    ScriptApi api_;
    lua_State* build(Guard& guard, bool pooled);
    bool takeSlot(const Limits& limits);

    std::unique_ptr<Guard> ownGuard_; // of a state outside the pool
    Guard* guard_ = nullptr;
    Slot* slot_ = nullptr;
    lua_State* state_ = nullptr;
    const ScriptVariables* variables_ = nullptr;
    std::vector<std::string> hostGlobals_; // names set with setGlobal, on a pooled state
};

} // namespace tvq
