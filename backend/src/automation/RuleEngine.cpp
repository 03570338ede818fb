/*
 * Keeps script rules in a hash table behind one mutex and runs a single rule on request. Storing,
 * updating and removing a rule each raise a change counter while the lock is still held, so the
 * counter never runs ahead of the table. A run copies the rule out under the lock and executes the
 * copy after releasing it, so a long script does not hold up other callers. What goes wrong inside
 * a Lua run comes back in the result object instead of as an exception.
 */
#include "automation/RuleEngine.h"

#include "automation/LuaSandbox.h"
#include "core/PocoJsonText.h"

#include <Poco/Exception.h>
#include <Poco/UUIDGenerator.h>

namespace tvq {

RuleEngine::RuleEngine(std::shared_ptr<GlobalVars> globals, std::shared_ptr<NodeManager> nodes,
                       Poco::Logger& logger, std::chrono::milliseconds runTimeLimit)
    : globals_(std::move(globals)), nodes_(std::move(nodes)), logger_(logger), runTimeLimit_(runTimeLimit) {
    // The members are tested, not the parameters, because the parameters have been moved from by
    // now. runLua dereferences both pointers without another check.
    if (!globals_ || !nodes_) throw Poco::InvalidArgumentException("RuleEngine needs global variables and nodes");
}

std::string RuleEngine::create(const ScriptRule& rule) {
    ScriptRule copy = rule;
    try {
        // Replaces whatever id the caller's rule carried, and does so before the lock is taken, so
        // a failure here leaves the table and the counter untouched.
        copy.id = Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
    } catch (const Poco::Exception& e) {
        logger_.error("UUID generate failed: " + e.displayText());
        return {};
    } catch (...) {
        return {};
    }
    // Taken before the move below, after which copy.id can no longer be relied on.
    const std::string id = copy.id;
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[id] = std::move(copy);
    changes_.fetch_add(1);
    return id;
}

bool RuleEngine::load(const ScriptRule& rule) {
    if (rule.id.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[rule.id] = rule;
    changes_.fetch_add(1);
    return true;
}

bool RuleEngine::update(const std::string& id, const ScriptRule& rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = rules_.find(id);
    if (it == rules_.end()) return false;
    // The id is left out of the assignments, so the stored rule's id keeps matching its table key
    // even when the caller's rule holds another id or none.
    ScriptRule& stored = it->second;
    stored.name = rule.name;
    stored.language = rule.language;
    stored.code = rule.code;
    stored.outputNodeId = rule.outputNodeId;
    stored.outputPath = rule.outputPath;
    changes_.fetch_add(1);
    return true;
}

bool RuleEngine::remove(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown id erases nothing, and the counter then stays put, so a listing is not marked
    // stale for no reason.
    if (rules_.erase(id) == 0) return false;
    changes_.fetch_add(1);
    return true;
}

Poco::JSON::Object::Ptr RuleEngine::ruleToJson(const ScriptRule& rule) {
    Poco::JSON::Object::Ptr json(new Poco::JSON::Object);
    json->set("id", rule.id);
    json->set("name", rule.name);
    json->set("language", scriptLanguageName(rule.language));
    json->set("code", rule.code);
    json->set("outputNodeId", rule.outputNodeId);
    json->set("outputPath", rule.outputPath);
    return json;
}

Poco::JSON::Array::Ptr RuleEngine::listJson() const {
    Poco::JSON::Array::Ptr list(new Poco::JSON::Array);
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        for (const auto& [id, rule] : rules_) list->add(ruleToJson(rule));
    } catch (...) {
    }
    return list;
}

std::vector<std::string> RuleEngine::ids() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(rules_.size());
    for (const auto& [id, rule] : rules_) out.push_back(id);
    return out;
}

bool RuleEngine::find(const std::string& id, ScriptRule& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = rules_.find(id);
    if (it == rules_.end()) return false;
    // Copied while the lock is held; a reference into the table could be changed or removed by
    // another thread once the lock is gone.
    out = it->second;
    return true;
}

void RuleEngine::writeRule(const ScriptRule& rule, PocoJsonText& out, const std::string& version) {
    out.startObject();  // members in ascending order of name, as the object prints them
    out.key("code");
    out.text(rule.code);
    out.key("id");
    out.text(rule.id);
    out.key("language");
    out.text(scriptLanguageName(rule.language));
    out.key("name");
    out.text(rule.name);
    out.key("outputNodeId");
    out.text(rule.outputNodeId);
    out.key("outputPath");
    out.text(rule.outputPath);
    // The name "version" sorts after "outputPath", so adding it last keeps the ascending order of
    // the members.
    if (!version.empty()) {
        out.key("version");
        out.text(version);
    }
    out.endObject();
}

bool RuleEngine::run(const std::string& id, Poco::JSON::Object::Ptr& result) {
    ScriptRule rule;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = rules_.find(id);
        if (it == rules_.end()) return false;
        // The block ends the lock here, before the script starts. An update or removal during the
        // run therefore affects only later runs.
        rule = it->second;
    }
    const std::string language = scriptLanguageName(rule.language);
    // Building or writing the log line may throw; that is swallowed so that the rule still runs.
    try {
        logger_.information("RuleEngine: running '" + rule.name + "' (" + language + ") -> " +
                            (rule.outputNodeId.empty() ? std::string("vars") : rule.outputNodeId));
    } catch (...) {
    }
    result = new Poco::JSON::Object;
    if (rule.language != ScriptLanguage::Lua) {
        try {
            result->set("ok", true);
            result->set("rule", id);
            result->set("note", "Runtime '" + language + "' not yet wired up.");
        } catch (...) {
        }
        return true;
    }
    // The return value only says that the rule exists. Whether the script succeeded is in the "ok"
    // member.
    runLua(rule, result);
    return true;
}

void RuleEngine::runLua(const ScriptRule& rule, Poco::JSON::Object::Ptr& result) {
    // Setting a key again replaces its value, so this also works on a result that is already
    // partly filled. It reports errors from creating or running the sandbox, while an ordinary
    // script failure takes the path through ok and error below.
    const auto fail = [&](const std::string& error) {
        try {
            result->set("ok", false);
            result->set("rule", rule.id);
            result->set("error", error);
        } catch (...) {
        }
    };
    try {
        ScriptSandbox::Limits limits;
        // Only the time limit is set here; the other limits keep the defaults of Limits.
        limits.time = runTimeLimit_;
        LuaSandbox sandbox(*globals_, *nodes_, logger_, limits);
        std::string error;
        const bool ok = sandbox.run(rule.code, error);
        // Fetched whether or not the script succeeded, so lines logged before a failure still
        // reach the caller.
        const auto captured = sandbox.logs();
        try {
            result->set("ok", ok);
            result->set("rule", rule.id);
            if (!ok) result->set("error", error);
            if (captured && captured->has("logs")) result->set("logs", captured->get("logs"));
        } catch (...) {
        }
    } catch (const Poco::Exception& e) {
        logger_.error("Lua sandbox failed: " + e.displayText());
        fail(e.displayText());
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("unknown lua failure");
    }
}

} // namespace tvq
