/*
 * Holds rules, stores and subscribes in memory and lets an edit stand only once it has been
 * persisted. An edit takes the edit turn, changes memory and queues the change under the entry
 * lock, then gives that lock back and learns the result. A failure puts the earlier state back; a
 * success ends the turn, and only then are the device callbacks and listeners called, on copies
 * and through a snapshot of the hooks. Loading an entry skips all of this and touches memory
 * alone.
 */
#include "core/ValueStore.h"

#include "core/JsonTextWriter.h"
#include "core/RandomUuid.h"
#include "core/ValueStoreImpl.h"

#include <unordered_map>

namespace tvq {

namespace {

Poco::UUID newRandomId() { return randomUuid(); }

DataPoint makeEntry(const std::string& name, const std::string& protocol, const std::string& ip,
                    const std::string& path, const Poco::Dynamic::Var& value) {
    DataPoint dp;
    dp.id = newRandomId();
    dp.name = name;
    dp.protocol = protocol;
    dp.ip = ip;
    dp.path = path;
    dp.value = value;
    return dp;
}

} // namespace

// These names are also the keys of the snapshot, which relies on "rule", "store", "subscribe"
// being in ascending order.
const char* ValueStore::kindName(Kind kind) {
    switch (kind) {
    case Kind::Rule: return "rule";
    case Kind::Store: return "store";
    case Kind::Subscribe: return "subscribe";
    }
    return "";
}

std::optional<ValueStore::Kind> ValueStore::kindFromName(std::string_view name) {
    if (name == "rule") return Kind::Rule;
    if (name == "store") return Kind::Store;
    if (name == "subscribe") return Kind::Subscribe;
    return std::nullopt;
}

ValueStore::ValueStore()
    : impl_(std::make_unique<Impl>()), persistQueue_(std::make_unique<PersistQueue>()),
      hooks_(std::make_shared<Hooks>()) {}

ValueStore::~ValueStore() = default;

// ---- hooks ----

std::shared_ptr<const ValueStore::Hooks> ValueStore::hooks() const {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    return hooks_;
}

// Copies the hooks, changes the copy and swaps it in, so calls already running on an older
// snapshot are undisturbed. The change runs under callbackMutex_, which is not recursive, so it
// must not call hooks() or another hook setter.
void ValueStore::updateHooks(const std::function<void(Hooks&)>& change) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    auto next = std::make_shared<Hooks>(*hooks_);
    change(*next);
    hooks_ = std::move(next);
}

uint64_t ValueStore::addListener(Listener listener, ListenerWanted wanted) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    const uint64_t id = nextListenerId_++;
    auto next = std::make_shared<Hooks>(*hooks_);
    next->listeners.emplace(id, std::move(listener));
    // A listener without a wanted check gets no entry here, so a missing id means that none was
    // given.
    if (wanted) next->listenerWanted.emplace(id, std::move(wanted));
    hooks_ = std::move(next);
    return id;
}

void ValueStore::setRuleTrigger(RuleTrigger trigger) {
    updateHooks([&](Hooks& h) { h.ruleTrigger = std::move(trigger); });
}

void ValueStore::setPersistCallback(PersistCallback callback) {
    PersistWriter writer;
    // The plain callback has no way to report a failure, so each batch it was handed counts as
    // stored. An empty callback leaves the writer empty, which clears the hook.
    if (callback)
        writer = [callback = std::move(callback)](const std::vector<Change>& changes) {
            for (const Change& c : changes) callSafely(callback, c.event, c.kind, c.dp);
            return StoreResult::stored();
        };
    setPersistCallback(std::move(writer));
}

void ValueStore::setPersistCallback(PersistWriter writer) {
    updateHooks([&](Hooks& h) {
        h.persist = std::move(writer);
        // A bare writer brings no gate, so one left by an earlier Persistence must not stay
        // behind.
        h.gate.reset();
    });
}

void ValueStore::setPersistCallback(Persistence persistence) {
    updateHooks([&](Hooks& h) {
        h.persist = std::move(persistence.write);
        h.gate = std::move(persistence.gate);
    });
}

void ValueStore::setTemplateListener(TemplateListener listener) {
    updateHooks([&](Hooks& h) { h.templateListener = std::move(listener); });
}

void ValueStore::setSubscribeCallbacks(SubscribeCallback added, SubscribeCallback removed) {
    updateHooks([&](Hooks& h) {
        h.subscribeAdded = std::move(added);
        h.subscribeRemoved = std::move(removed);
    });
}

// ---- reading ----

bool ValueStore::find(Kind kind, const std::string& id, DataPoint& out) const {
    Poco::UUID uuid;
    if (!parseUuid(id, uuid)) return false;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const DataPoint* dp = impl_->get(kind, impl_->findId(kind, uuid));
    if (!dp) return false;
    out = *dp;
    return true;
}

namespace {

// Copies in ascending sequence order, the order of the map; callers hold the entry lock while it
// runs and return a list that needs no lock.
std::vector<DataPoint> copyList(const std::map<uint64_t, DataPoint>& items) {
    std::vector<DataPoint> out;
    out.reserve(items.size());
    for (const auto& [seq, dp] : items) out.push_back(dp);
    return out;
}

} // namespace

std::vector<DataPoint> ValueStore::rules() const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return copyList(impl_->list(Kind::Rule).items);
}

std::vector<DataPoint> ValueStore::stores() const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return copyList(impl_->list(Kind::Store).items);
}

std::vector<DataPoint> ValueStore::subscribes() const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return copyList(impl_->list(Kind::Subscribe).items);
}

void ValueStore::writeSnapshot(JsonTextWriter& out) const {
    // Room for the text is made before the entry lock is taken: filling fresh memory
    // costs page faults that ingest should not wait for.
    constexpr std::size_t kTypicalEntryBytes = 320;
    // Counted under a short lock of its own. Entries may come or go before the second lock, so the
    // number only sizes the buffer: 100 entries reserve 32000 bytes.
    std::size_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        for (Kind kind : {Kind::Rule, Kind::Store, Kind::Subscribe}) count += impl_->list(kind).items.size();
    }
    out.reserve(count * kTypicalEntryBytes);

    DataPointJsonWriter entries(out);
    // Held over all three lists, so the text shows them as they were at one moment.
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    out.startObject();
    for (Kind kind : {Kind::Rule, Kind::Store, Kind::Subscribe}) {  // ascending key order
        out.key(kindName(kind));
        out.startArray();
        for (const auto& [seq, dp] : impl_->list(kind).items) entries.write(dp);
        out.endArray();
    }
    out.endObject();
}

std::string ValueStore::snapshotText() const {
    JsonTextWriter out;
    writeSnapshot(out);
    return out.take();
}

std::vector<DataPoint> ValueStore::entriesAfter(Kind kind, uint64_t& cursor, std::size_t count,
                                                std::size_t bytes) const {
    // Pages through one kind by sequence number: the cursor is the last entry handed out, and the
    // next call goes on after it, even if that entry has been removed since. An empty page leaves
    // the cursor as it was.
    std::vector<DataPoint> page;
    std::size_t taken = 0;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const Impl::Items& items = impl_->list(kind).items;
    // The byte limit is checked before an entry is added, so the last one may go past it: with a
    // limit of 1000 and entries of 700 bytes, two are returned. A large entry thus cannot block
    // the paging.
    for (auto it = items.upper_bound(cursor); it != items.end() && page.size() < count && taken < bytes; ++it) {
        const DataPoint& dp = it->second;
        taken += dp.code.size() + dp.name.size() + dp.destination.size() + dp.path.size() + dp.sentValue.size();
        // Only text values are counted; other types are left out of the estimate.
        if (dp.value.type() == typeid(std::string)) taken += dp.value.extract<std::string>().size();
        page.push_back(dp);
        cursor = it->first;
    }
    return page;
}

bool ValueStore::ruleNameTaken(const std::string& name, const std::string& protocol, const std::string& ip,
                               const std::string& path) const {
    // Entries without a name do not clash with each other.
    if (name.empty()) return false;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return impl_->ruleNameTaken(name, SourceView{protocol, ip, path}, 0);
}

bool ValueStore::isLiveTemplate(const DataPoint& dp) {
    // All conditions must hold together; the path only needs to begin with "/rule/". applyField
    // uses this to decide whether a changed rule is passed on to the template rules.
    return dp.active && dp.mode == "string" && !dp.destination.empty() && dp.protocol == "manual" &&
           dp.path.size() >= 6 && dp.path.compare(0, 6, "/rule/") == 0;
}

// ---- creating and loading ----

std::string ValueStore::upsert(Kind kind, const std::string& name, const std::string& protocol,
                               const std::string& ip, const std::string& path, const Poco::Dynamic::Var& value,
                               const std::string& destination, StoreResult* stored,
                               const std::function<void()>& storedAhead, ValueEdit valueEdit, Creation creation,
                               DataPoint* existing) {
    // Concerns an entry that already exists; a new one takes the given value in any case but Keep,
    // which creates nothing.
    const bool keepValue = valueEdit != ValueEdit::Set;
    const SourceView src{protocol, ip, path};
    DataPoint entry;
    DataPoint before;
    DataPoint derived;
    bool added = false;
    bool hasDerived = false;
    uint64_t ticket = 0;
    // Taken before the entry lock, as in the other edits, and kept until the store result is
    // known, so an undo does not run into another edit holding a turn.
    EditTurn edit(*this);
    if (!edit) {
        report(stored, StoreResult::busy());
        return {};
    }
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        Impl::Seq seq = 0;
        // A rule is matched by source and destination, the other kinds by source alone, so one
        // source can feed several rules. A seq of 0 means that nothing matched.
        if (const Impl::RefList* refs = impl_->bySource(kind, src)) {
            for (Impl::Ref r : *refs) {
                if (kind != Kind::Rule || r->second.destination == destination) {
                    seq = r->first;
                    break;
                }
            }
        }
        // Nothing to update and nothing may be created: reported as stored, but with an empty id.
        if (!seq && valueEdit == ValueEdit::Keep) {
            report(stored, StoreResult::stored());
            return {};
        }
        // The caller receives the entry that is in the way through `existing`, and an empty id
        // tells it that none was made.
        if (seq && creation == Creation::CreateOnly) {
            if (existing) *existing = *impl_->get(kind, seq);
            report(stored, StoreResult::stored());
            return {};
        }
        if (seq) {
            // The full earlier state, needed if the store refuses the change.
            before = *impl_->get(kind, seq);
            if (kind == Kind::Rule) {
                // Called while the entry still has its old name, here and in rewrite(); keep that
                // order.
                impl_->setRuleName(seq, name);
                impl_->ruleChanged();
            }
            DataPoint* dp = impl_->get(kind, seq);
            dp->name = name;
            if (!keepValue) dp->setEditedValue(value);
            dp->updatedAt = Poco::Timestamp();
            // A copy, because the entry itself may change or vanish once the lock is gone.
            entry = *dp;
        } else {
            DataPoint dp = makeEntry(name, protocol, ip, path, value);
            if (kind == Kind::Rule) dp.destination = destination;
            if (kind == Kind::Store) dp.variable = impl_->nextVariableName();
            entry = dp;
            impl_->append(kind, std::move(dp));
            added = true;
            // A rule or store on a source that has no subscribe yet brings one along under the
            // same name and source. A second rule on that source finds it and adds none.
            if (kind != Kind::Subscribe && !impl_->firstBySource(Kind::Subscribe, src)) {
                derived = makeEntry(name, protocol, ip, path, value);
                impl_->append(Kind::Subscribe, derived);
                hasDerived = true;
            }
        }
        // The entry and its derived subscribe go into one batch under one ticket, so they share
        // one result.
        std::vector<Change> changes{{added ? Event::Added : Event::Updated, kind, entry}};
        if (hasDerived) changes.push_back({Event::Added, Kind::Subscribe, derived});
        // Queued while the entry lock is still held, so the queue keeps the order in which memory
        // changed.
        ticket = queuePersist(std::move(changes));
    }

    const auto h = hooks();
    // Runs after this method's entry lock is released, so readers and ingest do not wait for the
    // store.
    const StoreResult result = persistThrough(ticket, *h);
    report(stored, result);
    if (!result) {
        if (added) {
            // New entries are undone by id; a changed one gets its earlier copy back.
            std::vector<std::pair<Kind, Poco::UUID>> undo{{kind, entry.id}};
            if (hasDerived) undo.emplace_back(Kind::Subscribe, derived.id);
            undoAdded(undo);
        } else {
            // A kept value is the newest one: it stays.
            undoChanged({{kind, before}}, keepValue);
        }
        return {};
    }
    // Stored: the next edit may begin; a slow subscribe holds up no other source's edits.
    edit.unlock();
    // Runs once the change is stored but before the possibly slow device calls and the listeners,
    // so a caller can answer early.
    if (storedAhead) callSafely(storedAhead);
    if (added && kind == Kind::Subscribe) callSafely(h->subscribeAdded, entry);
    if (hasDerived) callSafely(h->subscribeAdded, derived);
    // The subscribe just made may have been refused: the listeners hear that too.
    if (added && (kind == Kind::Subscribe || hasDerived))
        entry.subscribeError = derived.subscribeError = subscribeError(protocol, ip, path);
    for (const auto& [id, listener] : h->listeners) {
        callSafely(listener, entry);
        if (hasDerived) callSafely(listener, derived);
    }
    return entry.idText();
}

// Puts an entry into memory under the id and variable it is given, without an edit turn, a store
// write or any callback. A malformed id, or one this kind already holds, is refused and leaves the
// lists unchanged.
bool ValueStore::loadEntry(Kind kind, const std::string& id, const std::string& name, const std::string& protocol,
                           const std::string& ip, const std::string& path, const std::string& value,
                           const std::string& variable, const std::string& destination, const std::string& mode,
                           const std::string& code, bool active, bool logEnabled) {
    DataPoint dp;
    if (!parseUuid(id, dp.id)) return false;
    dp.name = name;
    dp.protocol = protocol;
    dp.ip = ip;
    dp.path = path;
    dp.value = value;
    dp.variable = variable;
    dp.destination = destination;
    // An entry without a mode gets "1:1".
    dp.mode = mode.empty() ? "1:1" : mode;
    dp.code = code;
    dp.active = active;
    dp.logEnabled = logEnabled;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    noteEdit();
    if (impl_->findId(kind, dp.id)) return false;
    impl_->append(kind, std::move(dp));
    return true;
}

std::string ValueStore::nextVariableName() const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return impl_->nextVariableName();
}

// ---- editing ----

namespace {

// Applies one field change; shared by the setter family.
template <class T>
bool assignIfDifferent(T& field, const T& value) {
    // Reporting "no change" here lets applyField stop before it touches the timestamp or queues a
    // write.
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

// Each setter made here goes through applyField, so setting a value the entry already has returns
// false, just as an unknown id does.
#define TVQ_VALUESTORE_SETTER(Method, Field, Type, NotifyTemplates)                                 \
    bool ValueStore::Method(Kind kind, const std::string& id, Type value, StoreResult* stored) {    \
        return applyField(                                                                          \
            kind, id, NotifyTemplates, [&](DataPoint& dp) { return assignIfDifferent(dp.Field, value); }, \
            stored);                                                                                \
    }

// The shared path for changing one entry: find it, apply `change`, persist, then tell the
// listeners. False covers a bad or unknown id, no change, a busy store and a failed write;
// `stored` is reported only for the last two and for success, which lets a caller tell them apart.
bool ValueStore::applyField(Kind kind, const std::string& id, bool notifyTemplates,
                            const std::function<bool(DataPoint&)>& change, StoreResult* stored,
                            bool keepLiveValue) {
    Poco::UUID uuid;
    if (!parseUuid(id, uuid)) return false;
    DataPoint before;
    DataPoint copy;
    uint64_t ticket = 0;
    EditTurn edit(*this);
    if (!edit) {
        report(stored, StoreResult::busy());
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        DataPoint* dp = impl_->get(kind, impl_->findId(kind, uuid));
        if (!dp) return false;
        // Copied before `change` runs, since afterwards the old fields are gone.
        before = *dp;
        // Nothing is undone on this way out, so a `change` that returns false must have left the
        // entry as it was.
        if (!change(*dp)) return false;
        dp->updatedAt = Poco::Timestamp();
        if (kind == Kind::Rule) impl_->ruleChanged();
        copy = *dp;
        ticket = queuePersist({{Event::Updated, kind, copy}});
    }
    const auto h = hooks();
    const StoreResult result = persistThrough(ticket, *h);
    report(stored, result);
    if (!result) {
        undoChanged({{kind, before}}, keepLiveValue);
        return false;
    }
    edit.unlock();
    for (const auto& [lid, listener] : h->listeners) callSafely(listener, copy);
    // Judged on the entry after the change: switching a template rule on notifies, switching it
    // off does not, because it is no longer live.
    if (notifyTemplates && kind == Kind::Rule && isLiveTemplate(copy)) notifyTemplateRules({copy.idText()});
    return true;
}

bool ValueStore::rewrite(Kind kind, const std::string& id, const std::string& name, const Poco::Dynamic::Var& value,
                         ValueEdit valueEdit, const std::string& destination, StoreResult* stored,
                         DataPoint* clash) {
    // applyField returns the same false for an unknown id, an unchanged entry and a failed write,
    // so the lambda records in these flags what it met. An edit that finds nothing to change is
    // therefore not taken for a missing entry.
    bool found = false;
    bool clashed = false;
    StoreResult result;
    const auto change = [&](DataPoint& dp) {
        found = true;
        bool changed = false;
        // The destination comes first because it is the one part that can be refused; a clash then
        // returns with no field touched.
        if (kind == Kind::Rule && dp.destination != destination) {
            // One rule per source and destination: the database keeps no second.
            if (const Impl::RefList* refs = impl_->bySource(kind, SourceView{dp.protocol, dp.ip, dp.path})) {
                for (Impl::Ref r : *refs) {
                    // The entry still has its old destination at this point, so it cannot clash
                    // with itself.
                    if (r->second.destination != destination) continue;
                    if (clash) *clash = r->second;
                    clashed = true;
                    return false;
                }
            }
            dp.destination = destination;
            changed = true;
        }
        if (dp.name != name) {
            if (kind == Kind::Rule) impl_->setRuleName(impl_->findId(kind, dp.id), name);
            dp.name = name;
            changed = true;
        }
        // A set value counts as a change even if it equals the old one, so it is persisted and
        // announced again.
        if (valueEdit == ValueEdit::Set) {
            dp.setEditedValue(value);
            changed = true;
        }
        return changed;
    };
    // When no value was set, a failed write restores the other fields but keeps the live value,
    // which may have moved on meanwhile.
    applyField(kind, id, true, change, &result, valueEdit != ValueEdit::Set);
    report(stored, result);
    return found && !clashed && result.ok();
}

TVQ_VALUESTORE_SETTER(setActive, active, bool, true)
TVQ_VALUESTORE_SETTER(setCode, code, const std::string&, true)
TVQ_VALUESTORE_SETTER(setDestination, destination, const std::string&, true)

// What a rule did in its old mode says nothing about the new one: its last firing and the value
// it sent are forgotten, so the rule starts again from "not fired yet".
bool ValueStore::setMode(Kind kind, const std::string& id, const std::string& mode, StoreResult* stored) {
    return applyField(
        kind, id, true,
        [&](DataPoint& dp) {
            // The same mode again leaves the last firing and sent value alone.
            if (!assignIfDifferent(dp.mode, mode)) return false;
            dp.lastFired = Poco::Timestamp(0);
            dp.sentValue.clear();
            return true;
        },
        stored);
}
// Logging plays no part in whether a rule is a live template, so template rules are not told.
TVQ_VALUESTORE_SETTER(setLogEnabled, logEnabled, bool, false)

#undef TVQ_VALUESTORE_SETTER

std::size_t ValueStore::setLogEnabledByName(Kind kind, const std::string& name, bool enabled, StoreResult* stored) {
    std::vector<DataPoint> changed;
    std::vector<std::pair<Kind, DataPoint>> before;
    uint64_t ticket = 0;
    EditTurn edit(*this);
    if (!edit) {
        report(stored, StoreResult::busy());
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        std::vector<Change> changes;
        for (auto& [seq, dp] : impl_->list(kind).items) {
            // Entries already in the wanted state are passed over, so the returned count covers
            // real changes only.
            if (dp.name != name || dp.logEnabled == enabled) continue;
            before.emplace_back(kind, dp);
            dp.logEnabled = enabled;
            dp.updatedAt = Poco::Timestamp();
            changed.push_back(dp);
            changes.push_back({Event::Updated, kind, dp});
        }
        // All matches form one batch with one result: a failure takes every one of them back and
        // returns 0.
        ticket = queuePersist(std::move(changes));
    }
    if (changed.empty()) return 0;
    const auto h = hooks();
    const StoreResult result = persistThrough(ticket, *h);
    report(stored, result);
    if (!result) {
        undoChanged(before);
        return 0;
    }
    edit.unlock();
    for (const DataPoint& dp : changed)
        for (const auto& [lid, listener] : h->listeners) callSafely(listener, dp);
    return changed.size();
}

// ---- removing ----

bool ValueStore::remove(Kind kind, const std::string& id, std::string* error, StoreResult* stored) {
    Poco::UUID uuid;
    if (!parseUuid(id, uuid)) return false;
    DataPoint erased;
    DataPoint derived;
    bool hasDerived = false;
    uint64_t ticket = 0;
    EditTurn edit(*this);
    if (!edit) {
        report(stored, StoreResult::busy());
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteEdit();
        const Impl::Seq seq = impl_->findId(kind, uuid);
        // Asked before the id is known to exist, so removalBlocker must cope with a seq of 0. Its
        // text goes to `error`; an unknown id without a blocker returns false with no text.
        const std::string blocker = impl_->removalBlocker(kind, seq);
        if (!blocker.empty()) {
            if (error) *error = blocker;
            return false;
        }
        if (!seq) return false;
        // The erased entry and any subscribe that went with it are kept as copies, both for the
        // store and for putting them back.
        erased = impl_->eraseWithDerived(kind, seq, derived, hasDerived);
        std::vector<Change> changes;
        addRemoval(changes, kind, erased, hasDerived ? &derived : nullptr);
        ticket = queuePersist(std::move(changes));
    }
    const StoreResult result = persistThrough(ticket, *hooks());
    report(stored, result);
    if (!result) {
        std::vector<std::pair<Kind, DataPoint>> undo{{kind, erased}};
        if (hasDerived) undo.emplace_back(Kind::Subscribe, derived);
        undoRemoved(undo);
        return false;
    }
    edit.unlock();
    // The device hears of it only after the removal is stored, so an undone removal leaves its
    // subscription untouched.
    tellUnsubscribed(kind, erased, hasDerived ? &derived : nullptr);
    return true;
}

void ValueStore::addRemoval(std::vector<Change>& changes, Kind kind, const DataPoint& erased,
                            const DataPoint* derived) {
    // The entry asked for comes first, then the subscribe that went with it; a null `derived`
    // means none did.
    changes.push_back({Event::Removed, kind, erased});
    if (derived) changes.push_back({Event::Removed, Kind::Subscribe, *derived});
}

// Only subscribe entries concern the device: removing a rule or store asks nothing of it unless
// its derived subscribe went too.
void ValueStore::tellUnsubscribed(Kind kind, const DataPoint& erased, const DataPoint* derived) {
    const auto h = hooks();
    if (kind == Kind::Subscribe) askDevice(false, erased, *h);
    if (derived) askDevice(false, *derived, *h);
}

namespace {

// The device calls kept on this thread, if any.
thread_local ValueStore::DeviceCallsAfter* deviceCallsAfterHere = nullptr;

} // namespace

// Holds back device calls made on this thread until the scope ends. Scopes nest as a chain through
// outer_, so they must end on the thread that made them, in reverse order.
ValueStore::DeviceCallsAfter::DeviceCallsAfter(ValueStore& store) : store_(store), outer_(deviceCallsAfterHere) {
    deviceCallsAfterHere = this;
}

ValueStore::DeviceCallsAfter::~DeviceCallsAfter() {
    // Taken off the chain first, so a call the callbacks lead to cannot add to the list being
    // walked below.
    deviceCallsAfterHere = outer_;
    // A subscribe that an unsubscribe of the same entry follows (an import taken back) asks the
    // device for nothing: both are left out.
    std::vector<bool> skip(calls_.size(), false);
    std::unordered_map<std::string, std::size_t> subscribed;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const auto& [subscribe, dp] = calls_[i];
        if (subscribe) {
            // Pairs are matched by entry id. Subscribe A, unsubscribe A, unsubscribe B leaves only
            // the last call; unsubscribe A followed by subscribe A keeps both, since the device
            // must then do both.
            subscribed[dp.idText()] = i;
        } else if (const auto it = subscribed.find(dp.idText()); it != subscribed.end()) {
            skip[it->second] = skip[i] = true;
            // Forgotten once paired, so a later unsubscribe of the same id is not matched with it
            // again.
            subscribed.erase(it);
        }
    }
    // Read now, so the calls go to the callbacks set when the scope ends, not to those in place
    // when the calls were held back.
    const auto h = store_.hooks();
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (!skip[i]) callSafely(calls_[i].first ? h->subscribeAdded : h->subscribeRemoved, calls_[i].second);
}

void ValueStore::askDevice(bool subscribe, const DataPoint& dp, const Hooks& h) {
    // The innermost scope for this same store keeps the call; scopes of other stores are passed
    // over. With no match the device is asked at once.
    for (DeviceCallsAfter* kept = deviceCallsAfterHere; kept; kept = kept->outer_) {
        if (&kept->store_ == this) {
            kept->calls_.emplace_back(subscribe, dp);
            return;
        }
    }
    callSafely(subscribe ? h.subscribeAdded : h.subscribeRemoved, dp);
}

} // namespace tvq
