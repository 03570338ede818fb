#pragma once
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <cstdint>
#include <string>

namespace tvq {

class GlobalVars;
class NodeManager;

// The host side of the script API `tvq`, shared by the Lua and JavaScript bindings:
// global variables, node actions and log lines (written to the service log and captured
// for the caller). Each binding converts its engine's values to text before calling in.
class ScriptApi {
public:
    enum class Level { Info, Warn, Error };

    ScriptApi(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger);

    // Slot value / name for index 0..999; the empty text for any other index.
    std::string varValue(int64_t index) const;
    std::string varName(int64_t index) const;
    // Sets the slot's live value in memory only (the value a person set, and so the variable's
    // version, stays); an index outside 0..999 changes nothing.
    void setVarValue(int64_t index, const std::string& value);

    // Runs the action `path` with `value` on the node `nodeId`; true when the node's
    // result has an "ok" member that converts to true. Never throws.
    bool sendToNode(const std::string& nodeId, const std::string& path, const std::string& value);

    // Writes prefix + preview of the text to the service log at the level's priority.
    // Failures are dropped: a script is never stopped by logging.
    void writeLog(const char* prefix, Level level, const std::string& text);
    // Appends {"level","message"} to the captured log. Failures are dropped.
    void capture(Level level, const std::string& text);

    // The captured log object {"logs": [...]}; shared, outlives the sandbox.
    Poco::JSON::Object::Ptr logs() const { return captured_; }

    static const char* levelName(Level level);

private:
    GlobalVars& globals_;
    NodeManager& nodes_;
    Poco::Logger& logger_;
    Poco::JSON::Object::Ptr captured_;
};

} // namespace tvq
