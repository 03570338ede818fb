// The live side of the value store: values arriving from nodes, rule firing and outcomes.
#include "core/ValueStore.h"

#include "core/ValueStoreImpl.h"

namespace tvq {

bool ValueStore::ingest(const std::string& protocol, const std::string& ip, const std::string& path,
                        const Poco::Dynamic::Var& value) {
    const Poco::Timestamp now;
    const SourceView src{protocol, ip, path};
    std::vector<DataPoint> changed;
    std::vector<std::size_t> fire;  // indexes into changed
    std::vector<std::string> templateIds;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        std::string changedVariable;
        if (const Impl::SourceEntries* entries = impl_->entriesOf(src)) {
            changed.reserve(2 + (*entries)[static_cast<int>(Kind::Rule)].size());
            const auto& subs = (*entries)[static_cast<int>(Kind::Subscribe)];
            if (!subs.empty()) {
                DataPoint& sub = subs.front()->second;
                sub.value = value;
                sub.updatedAt = now;
                changed.push_back(sub);
            }
            const auto& stores = (*entries)[static_cast<int>(Kind::Store)];
            if (!stores.empty()) {
                DataPoint& store = stores.front()->second;
                if (!store.variable.empty() && valueText(value) != valueText(store.value)) {
                    changedVariable = store.variable;
                }
                store.value = value;
                store.updatedAt = now;
                changed.push_back(store);
            }
            for (Impl::Ref r : (*entries)[static_cast<int>(Kind::Rule)]) {
                DataPoint& rule = r->second;
                rule.value = value;
                rule.updatedAt = now;
                if (rule.active && !rule.destination.empty()) fire.push_back(changed.size());
                changed.push_back(rule);
            }
        }
        if (!changedVariable.empty()) templateIds = impl_->templatesUsing(changedVariable);
    }

    if (!changed.empty()) {
        const auto h = hooks();
        for (const auto& dp : changed) {
            for (const auto& [lid, listener] : h->listeners) callSafely(listener, dp);
        }
        for (std::size_t i : fire) callSafely(h->ruleTrigger, changed[i]);
    }
    notifyTemplateRules(templateIds);
    return !changed.empty();
}

int ValueStore::fireRule(const std::string& name, const std::optional<std::string>& value) {
    std::vector<DataPoint> matches;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        auto it = impl_->rulesByName.find(name);
        if (it != impl_->rulesByName.end()) {
            for (Impl::Seq seq : it->second) {
                if (const DataPoint* rule = impl_->get(Kind::Rule, seq)) matches.push_back(*rule);
            }
        }
    }
    const auto trigger = hooks()->ruleTrigger;
    if (!trigger) return 0;
    int count = 0;
    for (auto& rule : matches) {
        if (value) rule.value = *value;
        if (callSafely(trigger, rule)) ++count;
    }
    return count;
}

bool ValueStore::markFired(Kind kind, const std::string& id) {
    return touchAndBroadcast(kind, id, [](DataPoint& dp, const Poco::Timestamp& now) { dp.lastFired = now; });
}

bool ValueStore::setSentValue(Kind kind, const std::string& id, const std::string& value) {
    return touchAndBroadcast(kind, id, [&](DataPoint& dp, const Poco::Timestamp&) { dp.sentValue = value; });
}

bool ValueStore::touchAndBroadcast(Kind kind, const std::string& id,
                                   const std::function<void(DataPoint&, const Poco::Timestamp&)>& change) {
    Poco::UUID uuid;
    if (!parseUuid(id, uuid)) return false;
    DataPoint copy;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        DataPoint* dp = impl_->get(kind, impl_->findId(kind, uuid));
        if (!dp) return false;
        const Poco::Timestamp now;
        change(*dp, now);
        dp->updatedAt = now;
        copy = *dp;
    }
    const auto h = hooks();
    for (const auto& [lid, listener] : h->listeners) callSafely(listener, copy);
    return true;
}

void ValueStore::notifyTemplateRules(const std::vector<std::string>& ruleIds) {
    if (ruleIds.empty()) return;
    const auto listener = hooks()->templateListener;
    callSafely(listener, ruleIds);
}

} // namespace tvq
