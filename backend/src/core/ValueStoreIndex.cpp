// Lists and indexes behind ValueStore (always used under the entry lock).
#include "core/ValueStoreImpl.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace tvq {

// Holds the entries of each kind in a list ordered by sequence number, with indexes by id, source,
// rule name and store variable. append and erase change the list and its indexes together, while
// setRuleName and setStoreVariable move one entry between index slots. Lookups answer with null or
// sequence number 0 when nothing matches. Built on these are the checks before a removal, the
// removal of a subscribe no longer needed, and the search for free variable names and template
// rules.
bool parseUuid(const std::string& text, Poco::UUID& out) {
    try {
        return out.tryParse(text);
    } catch (...) {
        return false;
    }
}

// Index lists stay in ascending order because eraseFrom finds its number by binary search: adding
// 5 to 3, 9 gives 3, 5, 9.
void ValueStore::Impl::insertSorted(SeqList& seqs, Seq seq) {
    seqs.insert(std::lower_bound(seqs.begin(), seqs.end(), seq), seq);
}

void ValueStore::Impl::eraseFrom(SeqList& seqs, Seq seq) {
    auto it = std::lower_bound(seqs.begin(), seqs.end(), seq);
    if (it != seqs.end() && *it == seq) seqs.erase(it);
}

// The pointer leads into the list itself and holds only until that entry is erased.
DataPoint* ValueStore::Impl::get(Kind kind, Seq seq) {
    auto& items = list(kind).items;
    auto it = items.find(seq);
    return it == items.end() ? nullptr : &it->second;
}

const DataPoint* ValueStore::Impl::get(Kind kind, Seq seq) const {
    const auto& items = list(kind).items;
    auto it = items.find(seq);
    return it == items.end() ? nullptr : &it->second;
}

ValueStore::Impl::Seq ValueStore::Impl::findId(Kind kind, const Poco::UUID& id) const {
    const auto& byId = list(kind).byId;
    auto it = byId.find(id);
    return it == byId.end() ? 0 : it->second;
}

const ValueStore::Impl::SourceEntries* ValueStore::Impl::entriesOf(const SourceView& src) const {
    auto it = sources.find(src);
    return it == sources.end() ? nullptr : &it->second;
}

// Null means that no kind has an entry of this source; if only other kinds do, the result is an
// empty list, so callers check both.
const ValueStore::Impl::RefList* ValueStore::Impl::bySource(Kind kind, const SourceView& src) const {
    const SourceEntries* entries = entriesOf(src);
    return entries ? &(*entries)[static_cast<int>(kind)] : nullptr;
}

ValueStore::Impl::Seq ValueStore::Impl::firstBySource(Kind kind, const SourceView& src) const {
    const RefList* refs = bySource(kind, src);
    return refs && !refs->empty() ? refs->front()->first : 0;
}

ValueStore::Impl::Seq ValueStore::Impl::append(Kind kind, DataPoint dp) {
    // A new entry of a source the node refused shares that refusal.
    if (const DataPoint* sub = firstEntryBySource(Kind::Subscribe, sourceOf(dp)))
        dp.subscribeError = sub->subscribeError;
    const Seq seq = nextSeq++;
    List& l = list(kind);
    // New numbers only grow, so the end is the right hint and the push_back calls below keep each
    // list sorted, oldest entry first.
    const Ref ref = l.items.emplace_hint(l.items.end(), seq, std::move(dp));
    const DataPoint& added = ref->second;
    l.byId.emplace(added.id, seq);
    // The source key views strings and must be taken from the stored entry, since dp has been
    // moved from.
    auto srcIt = sources.find(sourceOf(added));
    if (srcIt == sources.end()) {
        srcIt = sources.emplace(sourceOf(added), SourceEntries{}).first;
    }
    srcIt->second[static_cast<int>(kind)].push_back(ref);
    if (kind == Kind::Rule) {
        rulesByName[added.name].push_back(seq);
        ruleChanged();
    } else if (kind == Kind::Store && !added.variable.empty()) {
        storesByVariable[added.variable].push_back(seq);
    }
    return seq;
}

// The caller must pass a number that is in the list, as the position found is used unchecked.
DataPoint ValueStore::Impl::erase(Kind kind, Seq seq) {
    List& l = list(kind);
    const Ref ref = l.items.find(seq);
    const DataPoint& dp = ref->second;
    // Unindex first: the source index compares positions that must still be valid.
    auto srcIt = sources.find(sourceOf(dp));
    if (srcIt != sources.end()) {
        RefList& refs = srcIt->second[static_cast<int>(kind)];
        auto pos = std::lower_bound(refs.begin(), refs.end(), seq, [](Ref r, Seq s) { return r->first < s; });
        if (pos != refs.end() && (*pos)->first == seq) refs.erase(pos);
        const auto& all = srcIt->second;
        if (all[0].empty() && all[1].empty() && all[2].empty()) {
            sources.erase(srcIt);
        } else if (srcIt->first.protocol.data() == dp.protocol.data()) {
            // The key views the entry that goes: let it view one that stays.
            const RefList& rest = !all[0].empty() ? all[0] : !all[1].empty() ? all[1] : all[2];
            // Extracting the node changes the key without copying the lists; the new key has equal
            // text, so lookups find the source as before.
            auto node = sources.extract(srcIt);
            node.key() = sourceOf(rest.front()->second);
            sources.insert(std::move(node));
        }
    }
    l.byId.erase(dp.id);
    if (kind == Kind::Rule) {
        auto nameIt = rulesByName.find(dp.name);
        if (nameIt != rulesByName.end()) {
            eraseFrom(nameIt->second, seq);
            if (nameIt->second.empty()) rulesByName.erase(nameIt);
        }
        ruleChanged();
    } else if (kind == Kind::Store && !dp.variable.empty()) {
        auto varIt = storesByVariable.find(dp.variable);
        if (varIt != storesByVariable.end()) {
            eraseFrom(varIt->second, seq);
            if (varIt->second.empty()) storesByVariable.erase(varIt);
        }
    }
    // dp refers to the entry emptied here, so all index work that reads its fields comes earlier.
    DataPoint erased = std::move(ref->second);
    l.items.erase(ref);
    return erased;
}

void ValueStore::Impl::setRuleName(Seq seq, const std::string& name) {
    DataPoint* dp = get(Kind::Rule, seq);
    if (!dp || dp->name == name) return;
    auto nameIt = rulesByName.find(dp->name);
    if (nameIt != rulesByName.end()) {
        eraseFrom(nameIt->second, seq);
        if (nameIt->second.empty()) rulesByName.erase(nameIt);
    }
    // A renamed rule can be older than those already under the new name, so it is placed by
    // number: rule 4 joining rule 7 gives 4, 7.
    insertSorted(rulesByName[name], seq);
    dp->name = name;
}

void ValueStore::Impl::setStoreVariable(Seq seq, const std::string& variable) {
    DataPoint* dp = get(Kind::Store, seq);
    if (!dp || dp->variable == variable) return;
    if (!dp->variable.empty()) {
        auto varIt = storesByVariable.find(dp->variable);
        if (varIt != storesByVariable.end()) {
            eraseFrom(varIt->second, seq);
            if (varIt->second.empty()) storesByVariable.erase(varIt);
        }
    }
    if (!variable.empty()) insertSorted(storesByVariable[variable], seq);
    dp->variable = variable;
}

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Finds word only where no letter, digit or underscore touches it. For var1 in "var10+var1" the
// hit at 0 fails on the 0 behind it, the search goes on at 4, and the hit at 6 ends the text and
// counts. The word must not be empty, or the search could stand still.
bool usesAsWord(const std::string& code, const std::string& word) {
    std::size_t pos = 0;
    while ((pos = code.find(word, pos)) != std::string::npos) {
        const std::size_t after = pos + word.size();
        const bool startOk = pos == 0 || !isWordChar(code[pos - 1]);
        const bool endOk = after >= code.size() || !isWordChar(code[after]);
        if (startOk && endOk) return true;
        pos = after;
    }
    return false;
}

const char* languageOf(const std::string& mode) {
    if (mode == "lua") return "Lua";
    if (mode == "js") return "JavaScript";
    if (mode == "string") return "String";
    return "Lua/JavaScript";
}

} // namespace

// Empty text means the entry may go. Only a store with a variable can be blocked, by the first
// rule whose code holds that name as a word, whether the rule is active or not.
std::string ValueStore::Impl::removalBlocker(Kind kind, Seq seq) const {
    if (kind != Kind::Store) return {};
    const DataPoint* store = get(Kind::Store, seq);
    if (!store || store->variable.empty()) return {};
    for (const auto& [ruleSeq, rule] : list(Kind::Rule).items) {
        if (!usesAsWord(rule.code, store->variable)) continue;
        const std::string label = rule.name.empty() ? rule.idText() : rule.name;
        return "variable " + store->variable + " in use in script " + languageOf(rule.mode) + " " + label +
               ". delete it first in Script.";
    }
    return {};
}

DataPoint ValueStore::Impl::eraseWithDerived(Kind kind, Seq seq, DataPoint& derived, bool& hasDerived) {
    hasDerived = false;
    DataPoint erased = erase(kind, seq);
    if ((kind == Kind::Rule || kind == Kind::Store) && !erased.protocol.empty()) {
        const SourceView src = sourceOf(erased);
        // A subscribe stays while a rule or store still uses its source: with two rules and no
        // store on it, erasing the first rule leaves it and erasing the second takes it along.
        if (!firstBySource(Kind::Rule, src) && !firstBySource(Kind::Store, src)) {
            if (const Seq subSeq = firstBySource(Kind::Subscribe, src)) {
                derived = erase(Kind::Subscribe, subSeq);
                hasDerived = true;
            }
        }
    }
    return erased;
}

// Rules may share a name if they share a source. The first rule of that name other than exclude
// decides, and an empty name is never taken.
bool ValueStore::Impl::ruleNameTaken(const std::string& name, const SourceView& src, Seq exclude) const {
    if (name.empty()) return false;
    auto it = rulesByName.find(name);
    if (it == rulesByName.end()) return false;
    for (Seq seq : it->second) {
        if (seq == exclude) continue;
        const DataPoint* rule = get(Kind::Rule, seq);
        return rule && sourceOf(*rule) != src;
    }
    return false;
}

std::string ValueStore::Impl::nextVariableName() const {
    std::set<unsigned long long> used;
    for (const auto& [variable, seqs] : storesByVariable) {
        if (variable.size() < 4 || variable.compare(0, 3, "var") != 0) continue;
        const char* digits = variable.c_str() + 3;
        char* end = nullptr;
        errno = 0;
        // Leading zeros and trailing text do not matter: var7, var00007 and var7x all occupy 7.
        // Numbers out of range are passed over.
        const unsigned long long n = std::strtoull(digits, &end, 10);
        if (end == digits || errno == ERANGE) continue;
        used.insert(n);
    }
    unsigned long long n = 1;
    // The set is ascending, so the first gap is the lowest free number: with 1, 2 and 4 used, n
    // stops at 3 and the name is var00003.
    for (unsigned long long u : used) {
        if (u < n) continue;
        if (u != n) break;
        ++n;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "var%05llu", n);
    return buf;
}

std::vector<std::string> ValueStore::Impl::templatesUsing(const std::string& variable) {
    // The map from variable to rules is rebuilt only when marked dirty, so a run of lookups goes
    // through the rule code once.
    if (templatesDirty) {
        templatesByVariable.clear();
        for (const auto& [seq, rule] : list(Kind::Rule).items) {
            if (!ValueStore::isLiveTemplate(rule)) continue;
            for (const auto& name : collectTemplateVariables(rule.code)) templatesByVariable[name].push_back(seq);
        }
        templatesDirty = false;
    }
    std::vector<std::string> ids;
    auto it = templatesByVariable.find(variable);
    if (it == templatesByVariable.end()) return ids;
    for (Seq seq : it->second) {
        if (const DataPoint* rule = get(Kind::Rule, seq)) ids.push_back(rule->idText());
    }
    return ids;
}

} // namespace tvq
