// Import of one store entry or rule from a configuration document under the document's id.
#include "core/ValueStore.h"

#include "core/RandomUuid.h"
#include "core/ValueStoreImpl.h"

namespace tvq {

// Takes one configuration entry into memory, has it persisted, and takes everything back if that
// fails. Under the entry lock it runs its checks, then replaces, updates or adds the entry, adds a
// subscribe entry if the source has none, and queues these changes under one ticket. The lock is
// then released and the ticket delivered to the persist writer. Only after a successful write are
// the undo record, the device and the listeners served. The edit turn spans all of this up to the
// device calls.
ValueStore::ImportResult ValueStore::importEntry(Kind kind, const DataPointEntry& entry, std::string* error,
                                                StoreResult* stored, ImportUndo* undo) {
    const auto reject = [&](const std::string& message) {
        if (error) *error = message;
        return ImportResult::Rejected;
    };
    if (kind == Kind::Subscribe) return reject("subscribe entries are derived, not imported");
    Poco::UUID uuid;
    if (!parseUuid(entry.id, uuid)) return reject("invalid id '" + entry.id + "'");

    const bool isRule = kind == Kind::Rule;
    const std::string variable = isRule ? std::string() : entry.variable;
    const std::string destination = isRule ? entry.destination : std::string();
    const std::string mode = entry.mode.empty() ? "1:1" : entry.mode;
    // Views the strings of entry, which must stay alive and unchanged for the whole call.
    const SourceView src{entry.protocol, entry.ip, entry.path};

    ImportResult result = ImportResult::Unchanged;
    DataPoint imported;
    DataPoint before;
    DataPoint derived;
    bool hasDerived = false;
    DataPoint replacedEntry;
    DataPoint replacedDerived;
    bool replaced = false;
    bool hasReplacedDerived = false;
    uint64_t ticket = 0;
    EditTurn edit(*this);
    if (!edit) {
        const StoreResult busy = StoreResult::busy();
        report(stored, busy);
        return reject("not stored: " + busy.reason);
    }
    {
        // Every check runs before anything changes, so a rejected entry loses nothing, and the
        // whole step is atomic towards other writers of the store.
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        Impl::Seq seq = impl_->findId(kind, uuid);
        Impl::Seq replacing = 0;
        if (seq) {
            const DataPoint* existing = impl_->get(kind, seq);
            // The same id with another source, or for a rule another destination, is not edited in
            // place: the old entry is erased and a new one appended under the same id.
            if (sourceOf(*existing) != src || (isRule && existing->destination != destination)) replacing = seq;
        }
        if (replacing) {
            const std::string blocker = impl_->removalBlocker(kind, replacing);
            if (!blocker.empty()) return reject(blocker);
        }
        if (!variable.empty()) {
            if (auto it = impl_->storesByVariable.find(variable); it != impl_->storesByVariable.end()) {
                for (Impl::Seq other : it->second) {
                    const DataPoint* owner = impl_->get(Kind::Store, other);
                    // The entry may keep its own variable; only a holder with another id is a
                    // conflict.
                    if (owner->id != uuid) {
                        return reject("variable name " + variable + " belongs to another entry (" + owner->name + ")");
                    }
                }
            }
        }
        // An in-place update keeps its source and destination, so only an addition or a
        // replacement can bring a new clash here.
        if (!seq || replacing) {
            if (const Impl::RefList* refs = impl_->bySource(kind, src)) {
                for (Impl::Ref r : *refs) {
                    const DataPoint* clash = &r->second;
                    // Rules may share a source as long as their destinations differ, and the entry
                    // about to be replaced does not count against its successor.
                    if (r->first == replacing || (isRule && clash->destination != destination)) continue;
                    return reject(std::string("the same source") + (isRule ? " and destination" : "") +
                                  " is already used by another entry (" + clash->name + ")");
                }
            }
            if (isRule && impl_->ruleNameTaken(entry.name, src, replacing)) {
                return reject("a rule named '" + entry.name + "' with a different source already exists");
            }
        }

        std::vector<Change> changes;
        if (replacing) {
            replacedEntry = impl_->eraseWithDerived(kind, replacing, replacedDerived, hasReplacedDerived);
            replaced = true;
            addRemoval(changes, kind, replacedEntry, hasReplacedDerived ? &replacedDerived : nullptr);
            seq = 0;
        }

        if (!seq) {
            DataPoint dp;
            dp.id = uuid;
            dp.name = entry.name;
            dp.protocol = entry.protocol;
            dp.ip = entry.ip;
            dp.path = entry.path;
            dp.value = entry.value;
            dp.variable = variable;
            dp.destination = destination;
            dp.mode = mode;
            dp.code = entry.code;
            dp.active = entry.active;
            dp.logEnabled = entry.logEnabled;
            // Copied first because the next line moves dp away.
            imported = dp;
            impl_->append(kind, std::move(dp));
            result = ImportResult::Added;
        } else {
            DataPoint* dp = impl_->get(kind, seq);
            // The value is neither compared nor taken over for an existing entry, so an import
            // that differs only in value ends as Unchanged.
            const bool same = dp->name == entry.name && dp->variable == variable && dp->destination == destination &&
                              dp->mode == mode && dp->code == entry.code && dp->active == entry.active &&
                              dp->logEnabled == entry.logEnabled;
            if (!same) {
                before = *dp;
                if (isRule) {
                    // The setters find the old index slot through the name or variable still in
                    // the entry, so they must run before those fields are overwritten.
                    impl_->setRuleName(seq, entry.name);
                    impl_->ruleChanged();
                } else {
                    impl_->setStoreVariable(seq, variable);
                }
                dp->name = entry.name;
                dp->destination = destination;
                dp->mode = mode;
                dp->code = entry.code;
                dp->active = entry.active;
                dp->logEnabled = entry.logEnabled;
                dp->updatedAt = Poco::Timestamp();
                result = ImportResult::Updated;
            }
            imported = *dp;
        }

        // Asked after the replacement, which may have erased the subscribe. If the only rule of a
        // source without a store just gets a new destination, its subscribe goes with the old rule
        // and one with a fresh id is made here. An Unchanged entry can also gain a missing
        // subscribe this way.
        if (!impl_->firstBySource(Kind::Subscribe, src)) {
            derived.id = randomUuid();
            derived.name = entry.name;
            derived.protocol = entry.protocol;
            derived.ip = entry.ip;
            derived.path = entry.path;
            derived.value = entry.value;
            impl_->append(Kind::Subscribe, derived);
            hasDerived = true;
        }
        if (result != ImportResult::Unchanged)
            changes.push_back({result == ImportResult::Added ? Event::Added : Event::Updated, kind, imported});
        if (hasDerived) changes.push_back({Event::Added, Kind::Subscribe, derived});
        // Queued while the lock is held, so tickets follow the order of the changes in memory.
        // With no changes the ticket is 0 and the persist step reports success at once.
        ticket = queuePersist(std::move(changes));
    }

    const bool changed = result != ImportResult::Unchanged;
    const auto h = hooks();
    const StoreResult storedResult = persistThrough(ticket, *h);
    report(stored, storedResult);
    if (!storedResult) {
        std::vector<std::pair<Kind, Poco::UUID>> added;
        if (result == ImportResult::Added) added.emplace_back(kind, imported.id);
        if (hasDerived) added.emplace_back(Kind::Subscribe, derived.id);
        // The addition and the entry it replaced share an id, so the addition has to leave before
        // the old entry returns.
        undoAdded(added);
        if (result == ImportResult::Updated) undoChanged({{kind, before}});
        std::vector<std::pair<Kind, DataPoint>> removed;
        if (replaced) removed.emplace_back(kind, replacedEntry);
        if (hasReplacedDerived) removed.emplace_back(Kind::Subscribe, replacedDerived);
        undoRemoved(removed);
        if (error) *error = "not stored: " + storedResult.reason;
        return ImportResult::Rejected;
    }
    // Reached only after a successful persist, so a rejected import leaves the caller's undo as it
    // was.
    if (undo) {
        undo->kind = kind;
        undo->result = result;
        undo->imported.id = imported.id; // taking an addition back needs its id only
        if (result == ImportResult::Updated) undo->before = before;
        if (hasDerived) undo->derived = derived;
        if (replaced) undo->replaced = replacedEntry;
        if (hasReplacedDerived) undo->replacedDerived = replacedDerived;
    }
    edit.unlock();
    // The request for the old subscribe goes out before the one for the new, since both can name
    // the same source and the later request has to stand.
    if (replaced && hasReplacedDerived) askDevice(false, replacedDerived, *h);
    if (hasDerived) {
        askDevice(true, derived, *h);
        // The subscribe just made may have been refused: the listeners hear that too.
        imported.subscribeError = derived.subscribeError = subscribeError(entry.protocol, entry.ip, entry.path);
    }
    for (const auto& [lid, listener] : h->listeners) {
        if (changed) callSafely(listener, imported);
        if (hasDerived) callSafely(listener, derived);
    }
    if (changed && isRule && isLiveTemplate(imported)) notifyTemplateRules({imported.idText()});
    return result;
}

} // namespace tvq
