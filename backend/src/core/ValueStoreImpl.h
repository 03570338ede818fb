#pragma once
// Internal state of ValueStore, shared by its source files only.
#include "core/TemplatePlaceholder.h"
#include "core/ValueStore.h"
#include "core/WriteGate.h"

#include <Poco/UUID.h>

#include <array>
#include <compare>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tvq {

// A source address compared without copying its parts.
struct SourceView {
    std::string_view protocol;
    std::string_view ip;
    std::string_view path;
    auto operator<=>(const SourceView&) const = default;
    bool operator==(const SourceView&) const = default;
};

inline SourceView viewOf(const SourceView& k) { return k; }

struct SourceHash {
    using is_transparent = void;
    template <class K>
    std::size_t operator()(const K& key) const {
        const SourceView v = viewOf(key);
        std::hash<std::string_view> h;
        std::size_t seed = h(v.protocol);
        seed ^= h(v.ip) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        seed ^= h(v.path) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

struct SourceEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return viewOf(a) == viewOf(b); }
};

struct UuidHash {
    std::size_t operator()(const Poco::UUID& id) const {
        char raw[16];
        id.copyTo(raw);
        return std::hash<std::string_view>()(std::string_view(raw, sizeof raw));
    }
};

inline SourceView sourceOf(const DataPoint& dp) { return {dp.protocol, dp.ip, dp.path}; }

// Every list keeps its insertion order through a sequence number that grows with each
// append; the indexes hold sequence numbers (or, for sources, positions in the list) in
// ascending order, so "the first entry in list order" is the front of an index vector.
// Values are looked up by source through a hash index, so the cost of one ingest does not
// grow with the number of unrelated entries.
struct ValueStore::Impl {
    using Seq = uint64_t;
    using SeqList = std::vector<Seq>;
    using Items = std::map<Seq, DataPoint>;
    using Ref = Items::iterator;
    using RefList = std::vector<Ref>;  // ascending sequence

    struct List {
        Items items;  // list order
        std::unordered_map<Poco::UUID, Seq, UuidHash> byId;
    };
    // The entries of one source in each list (indexed by kind).
    using SourceEntries = std::array<RefList, 3>;

    Impl() = default;
    // The source index views texts of these very entries: a copy would view the original's.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    List lists[3];
    // One index over all lists, so one look-up finds a source's entries of every kind. The
    // key views the source texts of one of those entries (entries never move and never
    // change their source in place); erase points it at another one before that entry goes.
    std::unordered_map<SourceView, SourceEntries, SourceHash, SourceEqual> sources;
    Seq nextSeq = 1;
    std::unordered_map<std::string, SeqList> rulesByName;       // rule name -> rules
    std::unordered_map<std::string, SeqList> storesByVariable;  // non-empty variable -> stores

    // Live templates by the variables their code uses; rebuilt lazily after any rule change.
    bool templatesDirty = true;
    std::unordered_map<std::string, SeqList> templatesByVariable;

    List& list(Kind kind) { return lists[static_cast<int>(kind)]; }
    const List& list(Kind kind) const { return lists[static_cast<int>(kind)]; }

    DataPoint* get(Kind kind, Seq seq);
    const DataPoint* get(Kind kind, Seq seq) const;
    // The store entry carrying the variable `name` (the later one in list order), or null.
    const DataPoint* variableCarrier(const std::string& name) const;
    Seq findId(Kind kind, const Poco::UUID& id) const;            // 0 when missing
    const RefList* bySource(Kind kind, const SourceView& src) const;
    const SourceEntries* entriesOf(const SourceView& src) const;
    Seq firstBySource(Kind kind, const SourceView& src) const;     // 0 when missing
    DataPoint* firstEntryBySource(Kind kind, const SourceView& src) {
        const RefList* refs = bySource(kind, src);
        return refs && !refs->empty() ? &refs->front()->second : nullptr;
    }

    // Appends dp (its id must be new to the list) and indexes it; returns its sequence.
    Seq append(Kind kind, DataPoint dp);
    // Erases the entry from the list and every index; returns the erased entry.
    DataPoint erase(Kind kind, Seq seq);
    void setRuleName(Seq seq, const std::string& name);
    void setStoreVariable(Seq seq, const std::string& variable);
    void ruleChanged() { templatesDirty = true; }

    // Message that blocks removing the store entry, or empty when nothing blocks it.
    std::string removalBlocker(Kind kind, Seq seq) const;
    // Erases the entry and, when its source has no rule or store entry left, the derived
    // subscribe entry of that source (returned through derived / hasDerived).
    DataPoint eraseWithDerived(Kind kind, Seq seq, DataPoint& derived, bool& hasDerived);

    // The first rule named name other than exclude has another source.
    bool ruleNameTaken(const std::string& name, const SourceView& src, Seq exclude) const;
    std::string nextVariableName() const;
    // Id texts of the live templates whose code uses variable, in list order.
    std::vector<std::string> templatesUsing(const std::string& variable);

    static void insertSorted(SeqList& seqs, Seq seq);
    static void eraseFrom(SeqList& seqs, Seq seq);
};

// Callback slots; replaced whole under the callback lock and read through a snapshot.
struct ValueStore::Hooks {
    std::map<uint64_t, Listener> listeners;
    std::map<uint64_t, ListenerWanted> listenerWanted;  // only listeners added with one
    RuleTrigger ruleTrigger;
    PersistWriter persist;
    std::shared_ptr<WriteGate> gate; // the persist writer's; none: edits wait for nothing
    TemplateListener templateListener;
    SubscribeCallback subscribeAdded;
    SubscribeCallback subscribeRemoved;
};

// Changes for the persist writer, delivered in the order memory made them. One edit's changes
// are queued together while the entry lock is held, so queue order is memory order; after
// releasing it the writer delivers everything queued so far, one deliverer at a time. Without
// this, two writers of one entry could reach the database in the other order (a deleted entry
// saved again, or a new entry inserted before the old one of its source was deleted).
class ValueStore::PersistQueue {
public:
    // Under the entry lock. Returns the group's ticket.
    uint64_t push(std::vector<Change> changes);
    // After the entry lock is released: returns once the group with this ticket (and all
    // before it) went to `write`, whichever writer delivered it, with what `write` did to
    // that group (stored when it was delivered by an outer delivery still under way). A
    // persist writer that changes the store again only queues; the delivery under way takes
    // that change too.
    StoreResult deliverThrough(uint64_t ticket, const PersistWriter& write);

private:
    // Under queueMutex_: what the group did, once; stored when nothing failed.
    StoreResult takeResult(uint64_t ticket);

    std::mutex queueMutex_;   // guards groups_, queued_ and failures_
    std::deque<std::vector<Change>> groups_;
    uint64_t queued_ = 0;
    std::map<uint64_t, StoreResult> failures_; // groups not stored whose edit has not asked yet
    std::mutex deliverMutex_; // one deliverer at a time; guards delivered_
    uint64_t delivered_ = 0;
};

// A persisted edit's turn: a share of the persist writer's gate, then the edit lock. The share
// comes first, so an edit that waits for another thread's transaction holds no lock that the
// transaction's own edits need. False when the gate's wait ran out: nothing is held then.
class ValueStore::EditTurn {
public:
    explicit EditTurn(ValueStore& store) : hooks_(store.hooks()), share_(hooks_->gate.get()) {
        if (share_) edit_ = std::unique_lock<std::recursive_mutex>(store.editMutex_);
    }
    explicit operator bool() const { return edit_.owns_lock(); }
    // The edit is stored: the next one may begin.
    void unlock() {
        edit_.unlock();
        share_.release();
    }

private:
    std::shared_ptr<const Hooks> hooks_; // keeps the gate alive
    WriteGate::Share share_;
    std::unique_lock<std::recursive_mutex> edit_;
};

// The listeners one arriving value or rule firing goes to: those without a `wanted` test
// and those whose test said yes when the change was made (asked once per change).
class ValueStore::WantedListeners {
public:
    explicit WantedListeners(const Hooks& hooks);
    bool any() const { return !chosen_.empty(); }
    // Calls each chosen listener with dp; what one throws is dropped.
    void tell(const DataPoint& dp) const;

private:
    std::vector<const Listener*> chosen_;
};

// Calls a callback if set; whatever it throws is dropped.
template <class F, class... Args>
bool callSafely(const F& f, Args&&... args) {
    if (!f) return false;
    try {
        f(std::forward<Args>(args)...);
        return true;
    } catch (...) {
        return false;
    }
}

bool parseUuid(const std::string& text, Poco::UUID& out);

} // namespace tvq
