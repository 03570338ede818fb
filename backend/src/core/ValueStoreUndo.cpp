// Undoing an edit the database did not store, so memory keeps what the database holds.
#include "core/ValueStore.h"

#include "core/ValueStoreImpl.h"

namespace tvq {

// Takes each added entry out again by its id. findId gives 0 for an id memory does not hold, so an
// entry already gone, or listed twice, is passed over.
void ValueStore::undoAdded(const std::vector<std::pair<Kind, Poco::UUID>>& added) {
    if (added.empty()) return;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    noteEdit();
    for (const auto& [kind, id] : added)
        if (const Impl::Seq seq = impl_->findId(kind, id)) impl_->erase(kind, seq);
}

// Puts removed entries back and returns only those really put back, which takeBackImport uses to
// decide what to subscribe again. An entry whose id is present in memory is skipped, so a repeated
// call adds no duplicate.
std::vector<std::pair<ValueStore::Kind, DataPoint>> ValueStore::undoRemoved(
    const std::vector<std::pair<Kind, DataPoint>>& removed) {
    std::vector<std::pair<Kind, DataPoint>> back;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        for (const auto& [kind, dp] : removed) {
            if (impl_->findId(kind, dp.id)) continue;
            impl_->append(kind, dp);
            back.emplace_back(kind, dp);
        }
    }
    // The scope above has ended this function's hold on entryMutex_, so listeners are not called
    // under it.
    const auto h = hooks();
    for (const auto& [kind, dp] : back)
        for (const auto& [id, listener] : h->listeners) callSafely(listener, dp);
    return back;
}

// Writes the earlier fields back into the entries in place and tells the listeners afterwards.
// With settingsOnly the value, lastFired and sentValue stay as they are now; without it they go
// back too. Entries no longer in memory are skipped.
void ValueStore::undoChanged(const std::vector<std::pair<Kind, DataPoint>>& before, bool settingsOnly) {
    std::vector<DataPoint> restored;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        for (const auto& [kind, old] : before) {
            const Impl::Seq seq = impl_->findId(kind, old.id);
            DataPoint* dp = impl_->get(kind, seq);
            if (!dp) continue;
            // A store's variable is restored only here, through setStoreVariable: the assignments
            // below leave it out.
            if (kind == Kind::Rule) {
                impl_->setRuleName(seq, old.name);
                impl_->ruleChanged();
            } else if (kind == Kind::Store) {
                impl_->setStoreVariable(seq, old.variable);
            }
            dp->name = old.name;
            dp->destination = old.destination;
            dp->mode = old.mode;
            dp->code = old.code;
            dp->active = old.active;
            dp->logEnabled = old.logEnabled;
            dp->updatedAt = old.updatedAt;
            if (!settingsOnly) {
                dp->value = old.value;
                dp->liveWritten = old.liveWritten;
                dp->edited = old.edited;
                dp->lastFired = old.lastFired;
                dp->sentValue = old.sentValue;
            } else if (dp->editedText() != old.editedText()) {
                // The live value stays; the person's value is again the one the database holds.
                dp->edited = old.editedText();
                dp->liveWritten = true;
            }
            // Copied under the lock, so listeners get the entry as restored even if it changes
            // before they run.
            restored.push_back(*dp);
        }
    }
    const auto h = hooks();
    for (const DataPoint& dp : restored)
        for (const auto& [id, listener] : h->listeners) callSafely(listener, dp);
}

// Takes a whole import back under one hold of editMutex_, then tells the devices once that lock is
// released.
void ValueStore::takeBackImport(const std::deque<ImportUndo>& steps,
                                const std::vector<std::pair<Kind, DataPoint>>& removed) {
    std::vector<DataPoint> unsubscribe;
    std::vector<std::pair<Kind, DataPoint>> back;
    {
        std::lock_guard<std::recursive_mutex> edit(editMutex_);
        // The entries the steps added are taken out together, up to a step that also changed or
        // replaced one: a large import's take-back costs little more than its entries' removal
        // (the service's stop waits for it).
        std::vector<std::pair<Kind, Poco::UUID>> added;
        // Newest step first, as later steps build on earlier ones. If step 1 added an entry and
        // step 2 updated it, its settings are restored for step 2 before it is removed for step 1.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (step->result == ImportResult::Added) added.emplace_back(step->kind, step->imported.id);
            if (step->derived) {
                added.emplace_back(Kind::Subscribe, step->derived->id);
                unsubscribe.push_back(*step->derived);
            }
            if (step->result != ImportResult::Updated && !step->replaced && !step->replacedDerived) continue;
            // The collected entries must go before replaced ones return: undoRemoved skips an id
            // still in memory, so a replaced entry sharing an imported one's id would be lost.
            undoAdded(added);
            added.clear();
            // Settings only, so live values that arrived since the import stay.
            if (step->result == ImportResult::Updated) undoChanged({{step->kind, step->before}}, true);
            std::vector<std::pair<Kind, DataPoint>> replaced;
            if (step->replaced) replaced.emplace_back(step->kind, *step->replaced);
            if (step->replacedDerived) replaced.emplace_back(Kind::Subscribe, *step->replacedDerived);
            for (auto& entry : undoRemoved(replaced)) back.push_back(std::move(entry));
        }
        undoAdded(added);
        for (auto& entry : undoRemoved(removed)) back.push_back(std::move(entry));
    }
    // Subscriptions follow once memory is whole again, as after any stored edit.
    const auto h = hooks();
    for (const DataPoint& dp : unsubscribe) askDevice(false, dp, *h);
    for (const auto& [kind, dp] : back)
        if (kind == Kind::Subscribe) askDevice(true, dp, *h);
}

} // namespace tvq
