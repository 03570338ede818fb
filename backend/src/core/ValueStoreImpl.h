#pragma once
// Internal state of ValueStore, shared by its source files only.
#include "core/TemplatePlaceholder.h"
#include "core/ValueStore.h"

#include <Poco/UUID.h>

#include <compare>
#include <map>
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

struct SourceKey {
    std::string protocol;
    std::string ip;
    std::string path;
    SourceView view() const { return {protocol, ip, path}; }
};

struct SourceLess {
    using is_transparent = void;
    static SourceView v(const SourceKey& k) { return k.view(); }
    static SourceView v(const SourceView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return v(a) < v(b); }
};

inline SourceView sourceOf(const DataPoint& dp) { return {dp.protocol, dp.ip, dp.path}; }

// Every list keeps its insertion order through a sequence number that grows with each
// append; the indexes hold sequence numbers in ascending order, so "the first entry in list
// order" is the front of an index vector.
struct ValueStore::Impl {
    using Seq = uint64_t;
    using SeqList = std::vector<Seq>;

    struct List {
        std::map<Seq, DataPoint> items;                      // list order
        std::map<Poco::UUID, Seq> byId;
        std::map<SourceKey, SeqList, SourceLess> bySource;
    };

    List lists[3];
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
    Seq findId(Kind kind, const Poco::UUID& id) const;            // 0 when missing
    const SeqList* bySource(Kind kind, const SourceView& src) const;
    Seq firstBySource(Kind kind, const SourceView& src) const;     // 0 when missing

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
    RuleTrigger ruleTrigger;
    PersistCallback persist;
    TemplateListener templateListener;
    SubscribeCallback subscribeAdded;
    SubscribeCallback subscribeRemoved;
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
