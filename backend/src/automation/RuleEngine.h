#pragma once
#include "automation/ScriptRule.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvq {

class GlobalVars;
class NodeManager;
class PocoJsonText;

// The script rules of the service, kept in memory (callers persist them), and their
// hand-run. A Lua rule runs in a fresh LuaSandbox on the caller's thread with the script
// API and no other globals; its return value is ignored and its log lines are returned.
// Every operation may be called from any thread.
class RuleEngine {
public:
    // A hand-run rule may run longer than a transform, but not for ever.
    static constexpr std::chrono::milliseconds kRunTimeLimit{5000};

    RuleEngine(std::shared_ptr<GlobalVars> globals, std::shared_ptr<NodeManager> nodes, Poco::Logger& logger,
               std::chrono::milliseconds runTimeLimit = kRunTimeLimit);

    // Stores a copy under a new random UUID and returns it; empty text when no UUID could be made.
    std::string create(const ScriptRule& rule);
    // Stores a copy under its own id, replacing a rule with that id; false for an empty id.
    bool load(const ScriptRule& rule);
    // Replaces everything but the id of the rule `id`; false when there is none.
    bool update(const std::string& id, const ScriptRule& rule);
    bool remove(const std::string& id);
    // ruleToJson of every rule, in table order.
    Poco::JSON::Array::Ptr listJson() const;
    // The ids of every rule, in table order (the order listJson gives).
    std::vector<std::string> ids() const;
    // Copies the rule `id` into out; false when there is none.
    bool find(const std::string& id, ScriptRule& out) const;
    // Rules stored, changed or removed so far (counted under the lock, after the change): a listing
    // stays current while this has not moved since it began.
    std::uint64_t changes() const { return changes_.load(); }

    // Runs the rule: false when there is none (result untouched); otherwise true with the
    // outcome in `result`: {"ok","rule"[,"error"][,"logs"]} for Lua, {"ok","rule","note"}
    // for languages whose runtime is not wired up.
    bool run(const std::string& id, Poco::JSON::Object::Ptr& result);

    // {"id","name","language","code","outputNodeId","outputPath"}.
    static Poco::JSON::Object::Ptr ruleToJson(const ScriptRule& rule);
    // The same object as text, with the bytes ruleToJson's object prints; with a version, that
    // as the last member "version".
    static void writeRule(const ScriptRule& rule, PocoJsonText& out, const std::string& version = {});

private:
    void runLua(const ScriptRule& rule, Poco::JSON::Object::Ptr& result);

    std::shared_ptr<GlobalVars> globals_;
    std::shared_ptr<NodeManager> nodes_;
    Poco::Logger& logger_;
    const std::chrono::milliseconds runTimeLimit_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, ScriptRule> rules_;
    std::atomic<std::uint64_t> changes_{0};
};

} // namespace tvq
