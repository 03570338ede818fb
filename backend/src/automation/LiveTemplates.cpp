// String templates of rules and live templates: source-less string rules rendered again,
// once per burst, after their variables change.
#include "automation/SubscriptionManager.h"

#include "automation/TemplateRender.h"
#include "core/TemplatePlaceholder.h"

#include <Poco/Exception.h>

#include <map>

namespace tvq {

// Variable texts are fetched from the store in one call before rendering, and the lookup below
// answers only from that map. An empty rule code stands for "${value}". Missing variables and
// unknown filters do not stop the rendering; they come back in the report and turn into warnings.
std::string SubscriptionManager::renderStringRule(const DataPoint& rule, const std::string& value) {
    const std::string tmpl = rule.code.empty() ? "${value}" : rule.code;
    const auto used = collectTemplateVariables(tmpl);
    std::map<std::string, std::string> values;
    if (!used.empty() && store_) values = store_->variableTexts(used);
    RenderReport report;
    const std::string text = renderTemplate(
        tmpl,
        [&](const std::string& name, std::string& out) {
            // Matched before the map, so a stored variable called "value" can't hide the incoming
            // value.
            if (name == "value") {
                out = value;
                return true;
            }
            auto it = values.find(name);
            if (it == values.end()) return false;
            out = it->second;
            return true;
        },
        &report);
    for (const auto& name : report.missingVariables)
        warnTemplateOnce(rule, "variable " + name + " does not exist - written as empty text");
    for (const auto& placeholder : report.badPlaceholders)
        warnTemplateOnce(rule, "unknown filter in " + placeholder + " - left as written (the only filter is |xml)");
    return text;
}

// The key joins rule id and message, so two missing variables in one rule are limited separately.
// The time is renewed only when a warning is let through, so a rule that fails constantly still
// logs about once a minute.
void SubscriptionManager::warnTemplateOnce(const DataPoint& rule, const std::string& message) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const std::string key = rule.idText() + "|" + message;
    {
        std::lock_guard<std::mutex> lock(warningMutex_);
        auto it = warnings_.find(key);
        if (it != warnings_.end() && now - it->second < seconds(60)) return;
        warnings_[key] = now;
        // Only entries at least 60 seconds old are dropped, since they no longer hold anything
        // back. The map can therefore exceed 256 while its entries are fresh.
        if (warnings_.size() > 256) {
            for (auto w = warnings_.begin(); w != warnings_.end();)
                w = now - w->second >= seconds(60) ? warnings_.erase(w) : std::next(w);
        }
    }
    // Runs after the lock is released, and a failing logger must not break the rendering that
    // called it.
    try {
        logger_.warning("Rule '" + rule.name + "' template: " + message);
    } catch (...) {
    }
}

void SubscriptionManager::setTemplateDelayMs(int milliseconds) {
    std::lock_guard<std::mutex> lock(templateMutex_);
    // Read when a burst begins; a deadline already set does not move.
    templateDelayMs_ = static_cast<uint32_t>(milliseconds);
}

// Collects ids in a set, so a rule named several times in a burst is rendered once.
void SubscriptionManager::onTemplateRulesChanged(const std::vector<std::string>& ruleIds) {
    if (ruleIds.empty()) return;
    {
        std::lock_guard<std::mutex> lock(templateMutex_);
        if (templateStop_) return;
        const bool wasEmpty = pendingRuleIds_.empty();
        pendingRuleIds_.insert(ruleIds.begin(), ruleIds.end());
        // Only the first id of a burst sets the deadline, so steady changes can't postpone
        // rendering forever. With a delay of 200 ms and changes at 0, 50 and 150 ms, one batch is
        // due at 200 ms.
        if (wasEmpty) deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(templateDelayMs_);
        // Started on first use and under the lock, so two callers can't both start a thread.
        if (!templateThread_.joinable()) {
            try {
                templateThread_ = std::thread([this] { templateLoop(); });
            } catch (const std::exception& e) {
                // Leaves the set empty so that the next call sets a new deadline and tries the
                // start again.
                pendingRuleIds_.clear();
                logger_.error(std::string("Live template: thread not started: ") + e.what());
                return;
            }
        }
    }
    templateSignal_.notify_one();
}

// Holds the lock except while waiting or rendering. A stop drops ids that are still pending.
void SubscriptionManager::templateLoop() {
    std::unique_lock<std::mutex> lock(templateMutex_);
    for (;;) {
        if (templateStop_) return;
        if (pendingRuleIds_.empty()) {
            templateSignal_.wait(lock);
            continue;
        }
        // A wait may end early, through a notification or spuriously, so the clock is checked
        // again each time.
        while (!templateStop_ && std::chrono::steady_clock::now() < deadline_)
            templateSignal_.wait_until(lock, deadline_);
        if (templateStop_) return;
        std::set<std::string> batch;
        // Empties the pending set, so an id arriving during rendering starts a new burst with its
        // own deadline.
        batch.swap(pendingRuleIds_);
        lock.unlock();
        for (const auto& id : batch) renderLiveTemplate(id);
        lock.lock();
    }
}

// Reads the rule again by id, because it may have been deleted or changed during the delay.
// Nothing may escape the catches: an exception leaving the thread function would end the process.
void SubscriptionManager::renderLiveTemplate(const std::string& ruleId) {
    if (!store_) return;
    try {
        DataPoint rule;
        if (store_->find(ValueStore::Kind::Rule, ruleId, rule) && ValueStore::isLiveTemplate(rule)) dispatchRule(rule);
    } catch (const Poco::Exception& e) {
        logger_.error("Live template failed: " + e.displayText());
    } catch (const std::exception& e) {
        logger_.error(std::string("Live template failed: ") + e.what());
    } catch (...) {
        logger_.error("Live template failed");
    }
}

} // namespace tvq
