#pragma once
#include "automation/ScriptApi.h"
#include "automation/ScriptSandbox.h"

#include <Poco/Logger.h>

#include <memory>
#include <string>

struct lua_State;

namespace tvq {

class GlobalVars;
class NodeManager;

// A Lua state for one script run: the base, math, string and table libraries and the
// script API `tvq` (plus `print`), nothing that reads files or code. Chunks load as
// text only; bytecode is refused. The run is bounded: memory through the state's
// allocator, time through an instruction hook that yields the run's coroutine, so a
// script cannot catch the time limit with pcall.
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
    Poco::JSON::Object::Ptr logs() const override;

    // Engine-side state of a run (allocator account, deadline); defined in the .cpp.
    struct Guard;
    // The C functions behind `tvq` and `print`; defined in the .cpp.
    struct Binding;

private:
    friend struct Binding;

    ScriptApi api_;
    std::unique_ptr<Guard> guard_;
    lua_State* state_ = nullptr;
    const ScriptVariables* variables_ = nullptr;
};

} // namespace tvq
