// The live side of the value store: values arriving from nodes, rule firing and outcomes.
#include "core/ValueStore.h"

#include "core/ValueStoreImpl.h"

#include <optional>

namespace tvq {

// Brings an arriving value into the entries of its source, then tells listeners and fires rules;
// the result is false if the source has no entry. Entries are changed and copied under the entry
// lock, while listeners and the rule trigger are called outside it. Listeners are asked beforehand
// whether they want anything, to spare copies, and if none does they are asked again after the
// change. markFired and setSentValue record what became of an entry, both through
// touchAndBroadcast.
bool ValueStore::ingest(const std::string& protocol, const std::string& ip, const std::string& path,
                        const Poco::Dynamic::Var& value) {
    const Poco::Timestamp now;
    const SourceView src{protocol, ip, path};
    // Copies are made only for someone to hand them to: with no listener that wants the
    // value, just the rules that fire are copied.
    const auto h = hooks();
    const WantedListeners listeners(*h);
    const bool tell = listeners.any();
    bool known = false;
    std::vector<DataPoint> changed;
    // Indexes into changed of the rules that fire, while listeners get every entry; without them,
    // changed holds just the rules that fire.
    std::vector<std::size_t> fire;
    std::vector<std::string> templateIds;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteChange();
        std::string changedVariable;
        if (const Impl::SourceEntries* entries = impl_->entriesOf(src)) {
            const auto& rules = (*entries)[static_cast<int>(Kind::Rule)];
            // Room for one subscribe, one store and the rules, in the order they are pushed.
            if (tell) changed.reserve(2 + rules.size());
            const auto& subs = (*entries)[static_cast<int>(Kind::Subscribe)];
            if (!subs.empty()) {
                DataPoint& sub = subs.front()->second;
                sub.setLiveValue(value);
                sub.updatedAt = now;
                known = true;
                if (tell) changed.push_back(sub);
            }
            const auto& stores = (*entries)[static_cast<int>(Kind::Store)];
            if (!stores.empty()) {
                DataPoint& store = stores.front()->second;
                // Compared as text, and before setLiveValue overwrites the old value; afterwards
                // there would be no difference to see.
                if (!store.variable.empty() && valueText(value) != valueText(store.value)) {
                    changedVariable = store.variable;
                }
                store.setLiveValue(value);
                store.updatedAt = now;
                known = true;
                if (tell) changed.push_back(store);
            }
            for (Impl::Ref r : rules) {
                DataPoint& rule = r->second;
                rule.setLiveValue(value);
                rule.updatedAt = now;
                known = true;
                // An inactive rule, or one without a destination, still takes the value but does
                // not fire.
                const bool fires = rule.active && !rule.destination.empty() && h->ruleTrigger;
                // The size before the push is the index the rule gets: with a subscribe and a
                // store in place, the first rule has index 2.
                if (fires && tell) fire.push_back(changed.size());
                if (tell || fires) changed.push_back(rule);
            }
        }
        // Looked up under the lock, as the call may rebuild the template index.
        if (!changedVariable.empty()) templateIds = impl_->templatesUsing(changedVariable);
    }

    if (tell) {
        // Listeners hear of every changed entry before the first rule fires.
        for (const auto& dp : changed) listeners.tell(dp);
        for (std::size_t i : fire) callSafely(h->ruleTrigger, changed[i]);
    } else {
        // Here changed holds firing rules alone, so late listeners get fresh copies of the whole
        // source.
        if (known) tellLateListeners(*h, src);
        for (const auto& rule : changed) callSafely(h->ruleTrigger, rule);
    }
    notifyTemplateRules(templateIds);
    return known;
}

// Fires the rules of this name, active or not, and returns for how many the trigger call
// succeeded. A given value goes into the copies alone; the stored rules keep theirs.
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

// Text that is not a UUID gives false, like an id with no entry.
bool ValueStore::markFired(Kind kind, const std::string& id) {
    Poco::UUID uuid;
    return parseUuid(id, uuid) && markFired(kind, uuid);
}

bool ValueStore::markFired(Kind kind, const Poco::UUID& id) {
    return touchAndBroadcast(kind, id, [](DataPoint& dp, const Poco::Timestamp& now) { dp.lastFired = now; });
}

bool ValueStore::setSentValue(Kind kind, const std::string& id, const std::string& value) {
    Poco::UUID uuid;
    return parseUuid(id, uuid) && setSentValue(kind, uuid, value);
}

bool ValueStore::setSentValue(Kind kind, const Poco::UUID& id, const std::string& value) {
    return touchAndBroadcast(kind, id, [&](DataPoint& dp, const Poco::Timestamp&) { dp.sentValue = value; });
}

// Runs change on the stored entry under the entry lock, then sets updatedAt. The result is false
// only if the id is unknown; whether a listener was told does not matter.
template <class Edit>
bool ValueStore::touchAndBroadcast(Kind kind, const Poco::UUID& id, const Edit& change) {
    const auto h = hooks();
    const WantedListeners listeners(*h);
    std::optional<DataPoint> copy;  // built only when a listener gets it
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteChange();
        DataPoint* dp = impl_->get(kind, impl_->findId(kind, id));
        if (!dp) return false;
        const Poco::Timestamp now;
        change(*dp, now);
        dp->updatedAt = now;
        if (listeners.any()) copy.emplace(*dp);
    }
    if (copy) {
        listeners.tell(*copy);
        return true;
    }
    // As in ingest: a listener that began wanting meanwhile gets the entry as it is now.
    const WantedListeners late(*h);
    if (!late.any()) return true;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        // Looked up again because the entry may have been erased while the lock was free.
        if (const DataPoint* dp = impl_->get(kind, impl_->findId(kind, id))) copy.emplace(*dp);
    }
    if (copy) late.tell(*copy);
    return true;
}

// A listener that wanted nothing when the change began may want it now (a browser that
// connected meanwhile could have taken its snapshot before the change): it gets the entries
// as they are now.
void ValueStore::tellLateListeners(const Hooks& hooks, const SourceView& src) {
    const WantedListeners late(hooks);
    if (!late.any()) return;
    std::vector<DataPoint> now;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        if (const Impl::SourceEntries* entries = impl_->entriesOf(src)) {
            // Same order as in ingest: subscribe, store, then the rules.
            for (Kind kind : {Kind::Subscribe, Kind::Store}) {
                const auto& list = (*entries)[static_cast<int>(kind)];
                if (!list.empty()) now.push_back(list.front()->second);
            }
            for (Impl::Ref r : (*entries)[static_cast<int>(Kind::Rule)]) now.push_back(r->second);
        }
    }
    for (const auto& dp : now) late.tell(dp);
}

// Picks the listeners to tell. One without a wanted check is always picked, and a check that
// throws counts as no. Only pointers into hooks are kept, so hooks must outlive this object.
ValueStore::WantedListeners::WantedListeners(const Hooks& hooks) {
    for (const auto& [id, listener] : hooks.listeners) {
        const auto wanted = hooks.listenerWanted.find(id);
        if (wanted != hooks.listenerWanted.end()) {
            bool yes = false;
            try {
                yes = wanted->second();
            } catch (...) {
            }
            if (!yes) continue;
        }
        chosen_.push_back(&listener);
    }
}

void ValueStore::WantedListeners::tell(const DataPoint& dp) const {
    for (const Listener* listener : chosen_) callSafely(*listener, dp);
}

void ValueStore::notifyTemplateRules(const std::vector<std::string>& ruleIds) {
    if (ruleIds.empty()) return;
    const auto listener = hooks()->templateListener;
    callSafely(listener, ruleIds);
}

} // namespace tvq
