#pragma once
#include "core/DataPoint.h"
#include "core/DataPointEntry.h"
#include "core/StoreResult.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tvq {

class JsonTextWriter;
class WriteGate;
struct SourceView;

// In-memory owner of every data point: rules, stored values (with their variable names) and
// subscriptions. It does no I/O: persistence, broadcasting, subscribing and rule firing go
// through callbacks that others install. Every operation may be called from any thread.
//
// Locking: the entry lock guards the three lists, the callback lock guards the callback
// slots and listeners. The two are never held together, and no callback runs under either:
// callbacks are copied under the callback lock and called afterwards on the calling thread.
// An exception thrown by a callback is dropped; the remaining callbacks are still called.
// The persist callback hears every change in the order memory made it, across threads: a
// change may go out on the thread of a writer that came first, and the operation that made
// it returns only after it went out.
//
// Edits that are persisted (creating, the settings, removing, importing) run one at a time.
// Each edit's changes go to the persist writer as one group; when it answers that the group
// was not stored, the edit is undone in memory, so the store keeps what the database holds,
// and the edit reports the failure through `stored`. Listeners and subscriptions hear an edit
// only once it is stored (after the next edit may begin).
class ValueStore {
public:
    enum class Kind : int { Rule = 0, Store = 1, Subscribe = 2 };
    enum class Event : int { Added = 0, Updated = 1, Removed = 2 };
    enum class ImportResult : int { Added = 0, Updated = 1, Unchanged = 2, Rejected = 3 };

    using Listener = std::function<void(const DataPoint&)>;
    using RuleTrigger = std::function<void(const DataPoint&)>;
    using PersistCallback = std::function<void(Event, Kind, const DataPoint&)>;
    struct Change {
        Event event;
        Kind kind;
        DataPoint dp;
    };
    // Stores one edit's changes together (all or none) and says what it did.
    using PersistWriter = std::function<StoreResult(const std::vector<Change>&)>;
    // A writer with the gate its database's writes pass: each persisted edit takes its share
    // of the gate before the edit lock, so while another thread's transaction holds the gate
    // alone the edit waits for it (or is refused as busy) before it changes anything.
    struct Persistence {
        PersistWriter write;
        std::shared_ptr<WriteGate> gate;
    };
    using TemplateListener = std::function<void(const std::vector<std::string>&)>;
    using SubscribeCallback = std::function<void(const DataPoint&)>;

    // "rule", "store", "subscribe" (snapshot keys and the database's kind column).
    static const char* kindName(Kind kind);
    // Inverse of kindName; nullopt for any other text.
    static std::optional<Kind> kindFromName(std::string_view name);

    ValueStore();
    ~ValueStore();
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;

    // ---- reading ----
    // Copies the entry with that id (UUID text) into out; false when there is none.
    bool find(Kind kind, const std::string& id, DataPoint& out) const;
    std::vector<DataPoint> rules() const;
    std::vector<DataPoint> stores() const;
    std::vector<DataPoint> subscribes() const;
    // {"rule": [...], "store": [...], "subscribe": [...]}, one consistent snapshot, each
    // entry as DataPointJsonWriter writes it. Written under the entry lock, straight
    // into the writer's text: no entry is copied and no object is built.
    void writeSnapshot(JsonTextWriter& out) const;
    // The same as compact JSON text.
    std::string snapshotText() const;
    // How many operations that may change an entry were made so far (counted under the entry lock,
    // so one read before a snapshot is taken is at most as new as the snapshot): what was built
    // from the store is current while this has not moved since its build began.
    uint64_t changes() const { return changes_.load(std::memory_order_acquire); }
    // Of those, the ones people asked for (entries made, changed, removed or imported; not the
    // values devices, rules and scripts write, nor firings and subscribe states), counted the same
    // way: a listing that may show live values older than its build holds every edit made before
    // it while this has not moved since its build began.
    uint64_t edits() const { return edits_.load(std::memory_order_acquire); }
    // A long listing a page at a time, in list order, so it never holds a copy of the whole
    // list nor keeps ingest waiting: up to `count` entries of `kind` after `cursor`, which
    // starts at 0 and is moved past the entries copied, and no more once their texts reach
    // about `bytes` (one entry at least). Each entry is as it was when its page was copied;
    // one removed before its page is not listed.
    std::vector<DataPoint> entriesAfter(Kind kind, uint64_t& cursor, std::size_t count, std::size_t bytes) const;
    // Current value text of each named variable that a store entry carries (the later entry
    // in list order wins); names without an entry are left out. Copies no data point.
    std::map<std::string, std::string> variableTexts(const std::set<std::string>& names) const;
    // (variable, value text) of every store entry with a variable, in list order, and the
    // number of store entries in all.
    std::vector<std::pair<std::string, std::string>> allVariableTexts(std::size_t* storeCount = nullptr) const;
    // Current value text of the variable `name` as the later entry in list order carries
    // it; false when no store entry carries that variable.
    bool variableText(const std::string& name, std::string& out) const;
    // Whether a store entry carries a variable with one of `names`; one look under the lock,
    // over the smaller of the two sets.
    bool hasVariableAmong(const std::unordered_set<std::string>& names) const;
    // Number of store entries, with or without a variable.
    std::size_t storeCount() const;
    // True when the first rule named name (non-empty) has another source.
    bool ruleNameTaken(const std::string& name, const std::string& protocol, const std::string& ip,
                       const std::string& path) const;
    // Active "string" rule with a destination and a "manual" source below "/rule/".
    static bool isLiveTemplate(const DataPoint& dp);

    // ---- creating and loading ----
    // Creates the entry or updates the one with the same source (for rules: and the same
    // destination). A new rule or store entry for a source without a subscribe entry also
    // gets a derived subscribe entry. Returns the id text of the created or updated entry;
    // empty when it was not stored.
    // storedAhead (when given) is called once the entry is stored, before a subscribe it adds
    // asks its device: a caller lets go there of what others need while the device answers.
    // ValueEdit::Keep changes an existing entry and leaves its value as it is at the write (value
    // is not read): a rename never writes back a value read earlier. With no such entry it makes
    // none and returns empty, reporting nothing stored as no failure. ValueEdit::KeepExisting
    // leaves an existing entry's value the same way and gives a new entry `value`.
    // Creation::CreateOnly makes the entry only when none matches: one that does is copied into
    // *existing (when given), nothing is written and empty is returned, reporting no failure.
    enum class ValueEdit { Set, Keep, KeepExisting };
    enum class Creation { CreateOrUpdate, CreateOnly };
    std::string upsert(Kind kind, const std::string& name, const std::string& protocol, const std::string& ip,
                       const std::string& path, const Poco::Dynamic::Var& value,
                       const std::string& destination = std::string(), StoreResult* stored = nullptr,
                       const std::function<void()>& storedAhead = {}, ValueEdit valueEdit = ValueEdit::Set,
                       Creation creation = Creation::CreateOrUpdate, DataPoint* existing = nullptr);
    // Changes the entry with that id: its name, its value unless valueEdit keeps it, and for a
    // rule its destination. Its source stays. A rule cannot take the destination of another rule
    // of its source: that rule is copied into *clash (when given) and nothing is written. True
    // when the entry exists and was stored (also when nothing changed).
    bool rewrite(Kind kind, const std::string& id, const std::string& name, const Poco::Dynamic::Var& value,
                 ValueEdit valueEdit, const std::string& destination, StoreResult* stored = nullptr,
                 DataPoint* clash = nullptr);
    // Puts one stored entry back at start-up; calls no callback and derives nothing. False
    // when the id does not parse or already exists in that kind's list.
    bool loadEntry(Kind kind, const std::string& id, const std::string& name, const std::string& protocol,
                   const std::string& ip, const std::string& path, const std::string& value,
                   const std::string& variable, const std::string& destination, const std::string& mode,
                   const std::string& code, bool active, bool logEnabled);
    // Lowest free "var%05llu" among the store entries' variables.
    std::string nextVariableName() const;

    // ---- editing: true only when the entry exists, the field really changed and it was stored ----
    bool setActive(Kind kind, const std::string& id, bool active, StoreResult* stored = nullptr);
    bool setCode(Kind kind, const std::string& id, const std::string& code, StoreResult* stored = nullptr);
    bool setDestination(Kind kind, const std::string& id, const std::string& destination,
                        StoreResult* stored = nullptr);
    bool setMode(Kind kind, const std::string& id, const std::string& mode, StoreResult* stored = nullptr);
    bool setLogEnabled(Kind kind, const std::string& id, bool enabled, StoreResult* stored = nullptr);
    // Number of entries of that kind and name whose flag changed (0 when not stored).
    std::size_t setLogEnabledByName(Kind kind, const std::string& name, bool enabled, StoreResult* stored = nullptr);

    // ---- removing ----
    // Removes the entry (and the derived subscribe entry of its source once no rule or store
    // entry is left for it). A store entry whose variable a rule's code uses is refused;
    // then *error (when given) gets the reason. Listeners are not told of removals.
    bool remove(Kind kind, const std::string& id, std::string* error = nullptr, StoreResult* stored = nullptr);

    // ---- values arriving and rule outcomes ----
    // Updates every entry of that source, tells the listeners, fires the active rules with a
    // destination and names the live templates that use a changed variable. Never persisted.
    bool ingest(const std::string& protocol, const std::string& ip, const std::string& path,
                const Poco::Dynamic::Var& value);
    // Calls the rule trigger for every rule with that name (optionally with value as its
    // value); returns the number of calls that returned normally.
    int fireRule(const std::string& name, const std::optional<std::string>& value = std::nullopt);
    bool markFired(Kind kind, const std::string& id);
    bool setSentValue(Kind kind, const std::string& id, const std::string& value);
    // The same for an id at hand as a UUID: rule dispatch, once per firing, skips the text round trip.
    bool markFired(Kind kind, const Poco::UUID& id);
    bool setSentValue(Kind kind, const Poco::UUID& id, const std::string& value);

    // Records on every entry of the source why its node refused to subscribe it (empty: it is
    // subscribed now) and tells the listeners of each entry that changed; never persisted. Entries
    // added to the source later carry the same text. Returns the number of entries changed.
    std::size_t setSubscribeError(const std::string& protocol, const std::string& ip, const std::string& path,
                                  const std::string& error);
    // The text recorded for the source; empty when none is.
    std::string subscribeError(const std::string& protocol, const std::string& ip, const std::string& path) const;

    // ---- configuration import ----
    // What one imported entry changed in memory, kept by an import that may yet be rolled back.
    struct ImportUndo {
        Kind kind = Kind::Store;
        ImportResult result = ImportResult::Unchanged;
        DataPoint imported;        // its id (Added)
        DataPoint before;          // as it was (Updated)
        std::optional<DataPoint> derived;         // the subscribe entry it made
        std::optional<DataPoint> replaced;        // the entry of another source it took the place of
        std::optional<DataPoint> replacedDerived; // and that entry's subscribe entry
    };
    // Imports one store entry or rule under the document's id. On Rejected, *error (when
    // given) says why; an entry that was not stored is Rejected with *stored saying so. A stored
    // one fills *undo (when given) with what it changed.
    ImportResult importEntry(Kind kind, const DataPointEntry& entry, std::string* error = nullptr,
                             StoreResult* stored = nullptr, ImportUndo* undo = nullptr);
    // For an import whose database writes were rolled back: takes back in memory what its
    // entries did (the newest first), then puts the entries it removed back; subscriptions
    // follow. Writes nothing, so memory is again what the database holds. An entry it changed
    // gets back only the settings the import set: values that arrived meanwhile stay.
    // (A deque: a large import keeps one step per entry, and a step is never copied to grow it.)
    void takeBackImport(const std::deque<ImportUndo>& steps, const std::vector<std::pair<Kind, DataPoint>>& removed);

    // ---- hooks ----
    // Listeners stay for the store's life; ids start at 1 and are never reused. `wanted`,
    // when given, is asked once per arriving value and per rule firing: while it says no,
    // that listener is skipped there, and a change that no listener wants is not even
    // copied. For a listener that drops what nobody would see (the WebSocket bridge while
    // no browser is connected). The other operations reach every listener.
    using ListenerWanted = std::function<bool()>;
    uint64_t addListener(Listener listener, ListenerWanted wanted = {});
    void setRuleTrigger(RuleTrigger trigger);
    // A callback that never fails (its changes count as stored), or a writer that may.
    void setPersistCallback(PersistCallback callback);
    void setPersistCallback(PersistWriter writer);
    void setPersistCallback(Persistence persistence);
    void setTemplateListener(TemplateListener listener);
    void setSubscribeCallbacks(SubscribeCallback added, SubscribeCallback removed);
    // Hands a non-empty list of live-template rule ids to the template listener.
    void notifyTemplateRules(const std::vector<std::string>& ruleIds);

    // While one lives on a thread, the subscribes and unsubscribes that this thread's imports and
    // removals of entries (and their take-back) would ask of devices are kept, and asked in order
    // when it ends: an import asks no device (a console that does not answer) while it holds the
    // database and every kind of record.
    class DeviceCallsAfter {
    public:
        explicit DeviceCallsAfter(ValueStore& store);
        ~DeviceCallsAfter();
        DeviceCallsAfter(const DeviceCallsAfter&) = delete;
        DeviceCallsAfter& operator=(const DeviceCallsAfter&) = delete;

    private:
        friend class ValueStore;
        ValueStore& store_;
        DeviceCallsAfter* outer_;
        std::deque<std::pair<bool, DataPoint>> calls_; // true: a subscribe; one per entry of a large import
    };

private:
    struct Impl;
    struct Hooks;
    class WantedListeners;
    class PersistQueue;
    class EditTurn;

    std::shared_ptr<const Hooks> hooks() const;
    // Asks the subscribe (or unsubscribe) of dp now, or keeps it for this thread's DeviceCallsAfter.
    void askDevice(bool subscribe, const DataPoint& dp, const Hooks& h);
    void updateHooks(const std::function<void(Hooks&)>& change);
    // The setter family: change returns whether the field really changed. With keepLiveValue,
    // an edit that was not stored gives back the settings only (a value that arrived stays).
    bool applyField(Kind kind, const std::string& id, bool notifyTemplates,
                    const std::function<bool(DataPoint&)>& change, StoreResult* stored,
                    bool keepLiveValue = false);
    // markFired / setSentValue: change(entry, now) the entry, stamp it and tell the listeners.
    template <class Edit>
    bool touchAndBroadcast(Kind kind, const Poco::UUID& id, const Edit& change);
    // Under the entry lock: queues one edit's changes for the persist writer; returns their
    // ticket (0 for none).
    uint64_t queuePersist(std::vector<Change> changes);
    // Without the entry lock: returns once every change up to ticket went to the persist
    // writer, with what the writer did to the group of that ticket.
    StoreResult persistThrough(uint64_t ticket, const Hooks& hooks);
    // The removal of an entry and of its derived subscribe entry, as changes.
    static void addRemoval(std::vector<Change>& changes, Kind kind, const DataPoint& erased, const DataPoint* derived);
    // Without the entry lock: the subscribe-removed callbacks of a stored removal.
    void tellUnsubscribed(Kind kind, const DataPoint& erased, const DataPoint* derived);
    // ---- undoing an edit that was not stored (under the edit lock, without the entry lock) ----
    // Subscriptions follow an edit only once it is stored, so these touch none.
    // Takes the entries back out (by kind and id).
    void undoAdded(const std::vector<std::pair<Kind, Poco::UUID>>& added);
    // Puts removed entries back; returns those that were missing and are back.
    std::vector<std::pair<Kind, DataPoint>> undoRemoved(const std::vector<std::pair<Kind, DataPoint>>& removed);
    // Gives changed entries their settings as they were; listeners hear it. With
    // settingsOnly, the value, the last firing and the sent value stay as they are now.
    void undoChanged(const std::vector<std::pair<Kind, DataPoint>>& before, bool settingsOnly = false);
    static void report(StoreResult* stored, const StoreResult& result) {
        if (stored) *stored = result;
    }
    void tellLateListeners(const Hooks& hooks, const SourceView& src);

    // With the entry lock held, by every operation that may change an entry.
    void noteChange() { changes_.fetch_add(1, std::memory_order_acq_rel); }
    // The same, by an operation a person asked for (an edit, an import, the undoing of either).
    void noteEdit() {
        edits_.fetch_add(1, std::memory_order_acq_rel);
        noteChange();
    }

    std::unique_ptr<Impl> impl_;                 // lists and their indexes, under the entry lock
    std::unique_ptr<PersistQueue> persistQueue_; // changes on their way to the persist callback
    mutable std::recursive_mutex entryMutex_;
    // Persisted edits one at a time: one the database refused is undone before the next begins.
    // Taken before the entry lock.
    std::recursive_mutex editMutex_;
    mutable std::mutex callbackMutex_;
    std::shared_ptr<const Hooks> hooks_;         // replaced whole under the callback lock
    uint64_t nextListenerId_ = 1;
    std::atomic<uint64_t> changes_{0};
    std::atomic<uint64_t> edits_{0};
};

} // namespace tvq
