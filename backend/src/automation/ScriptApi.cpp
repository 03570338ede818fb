/*
 * Gives scripts access to the global variables, a way to send a value to a node, and two outputs
 * for messages: the service log and a captured list. An index out of range reads as empty text and
 * is ignored on writing. Errors while sending or logging are caught here, so they do not reach the
 * script engine as C++ exceptions.
 */
#include "automation/ScriptApi.h"

#include "core/GatedDeviceCalls.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/PrintablePreview.h"

#include <Poco/JSON/Array.h>

namespace tvq {

namespace {

// The index is signed so that a negative one is refused here; cast to std::size_t, -1 would become
// a huge index.
bool inRange(int64_t index) { return index >= 0 && index < static_cast<int64_t>(GlobalVars::kSize); }

} // namespace

ScriptApi::ScriptApi(GlobalVars& globals, NodeManager& nodes, Poco::Logger& logger)
    : globals_(globals), nodes_(nodes), logger_(logger), captured_(new Poco::JSON::Object) {
    // The array is created up front, so "logs" is present, though empty, even when a script logs
    // nothing.
    captured_->set("logs", Poco::JSON::Array::Ptr(new Poco::JSON::Array));
}

std::string ScriptApi::varValue(int64_t index) const {
    return inRange(index) ? globals_.getValue(static_cast<std::size_t>(index)) : std::string();
}

std::string ScriptApi::varName(int64_t index) const {
    return inRange(index) ? globals_.getName(static_cast<std::size_t>(index)) : std::string();
}

void ScriptApi::setVarValue(int64_t index, const std::string& value) {
    if (inRange(index)) globals_.setLiveValue(static_cast<std::size_t>(index), value);
}

bool ScriptApi::sendToNode(const std::string& nodeId, const std::string& path, const std::string& value) {
    try {
        const auto node = nodes_.getNode(nodeId);
        if (!node) return false;
        bool refused = false;
        const auto answer = gatedAction(*node, path, value, &refused);
        if (refused) // the script sees only false: the reason goes to the log
            writeLog("tvq.node.send: ", Level::Warn,
                     node->type() + " " + nodeId + ": " + answer->getValue<std::string>("error"));
        // An answer without an "ok" member counts as a failure.
        if (!answer || !answer->has("ok")) return false;
        // An "ok" value that cannot be converted to bool throws, and the handler below turns that
        // into false.
        return answer->get("ok").convert<bool>();
    } catch (...) {
        return false;
    }
}

const char* ScriptApi::levelName(Level level) {
    switch (level) {
    case Level::Warn: return "warn";
    case Level::Error: return "error";
    case Level::Info: break;
    }
    // Reached by Info, and by a value outside the enumeration.
    return "info";
}

void ScriptApi::writeLog(const char* prefix, Level level, const std::string& text) {
    const int priority = level == Level::Warn    ? Poco::Message::PRIO_WARNING
                         : level == Level::Error ? Poco::Message::PRIO_ERROR
                                                 : Poco::Message::PRIO_INFORMATION;
    // Checked first so that no preview is built for a line the logger would drop.
    if (!logger_.is(priority)) return;
    try {
        const std::string line = prefix + printablePreview(text, 2000, true);
        switch (level) {
        case Level::Warn: logger_.warning(line); break;
        case Level::Error: logger_.error(line); break;
        case Level::Info: logger_.information(line); break;
        }
    } catch (...) {
    }
}

void ScriptApi::capture(Level level, const std::string& text) {
    try {
        auto entries = captured_->getArray("logs");
        if (!entries) return;
        Poco::JSON::Object::Ptr entry(new Poco::JSON::Object);
        entry->set("level", std::string(levelName(level)));
        // Keeps the full text, whereas writeLog passes its text through printablePreview.
        entry->set("message", text);
        entries->add(entry);
    } catch (...) {
    }
}

} // namespace tvq
