// Variable values for rule transforms, read without copying whole data points.
#include "core/ValueStore.h"
#include "core/ValueStoreImpl.h"

namespace tvq {

// Several stores may carry one variable; the last in its list speaks for it. Null when no store
// does. The pointer leads into the store's own entries, so callers hold entryMutex_ while they use
// it.
const DataPoint* ValueStore::Impl::variableCarrier(const std::string& name) const {
    auto it = storesByVariable.find(name);
    if (it == storesByVariable.end() || it->second.empty()) return nullptr;
    return get(Kind::Store, it->second.back());
}

// One lock covers all names, so the texts belong to the same moment. A name without a carrier is
// left out rather than given an empty text.
std::map<std::string, std::string> ValueStore::variableTexts(const std::set<std::string>& names) const {
    std::map<std::string, std::string> values;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    for (const auto& name : names)
        if (const DataPoint* dp = impl_->variableCarrier(name)) values[name] = valueText(dp->value);
    return values;
}

// Lists stores, not names: a variable carried by two stores appears twice.
std::vector<std::pair<std::string, std::string>> ValueStore::allVariableTexts(std::size_t* storeCount) const {
    std::vector<std::pair<std::string, std::string>> values;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const auto& items = impl_->list(Kind::Store).items;
    values.reserve(items.size());
    for (const auto& [seq, dp] : items)
        if (!dp.variable.empty()) values.emplace_back(dp.variable, valueText(dp.value));
    // Counts stores without a variable too, so it can exceed the size of the list.
    if (storeCount) *storeCount = items.size();
    return values;
}

// Leaves out untouched when it returns false.
bool ValueStore::variableText(const std::string& name, std::string& out) const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const DataPoint* dp = impl_->variableCarrier(name);
    if (!dp) return false;
    out = valueText(dp->value);
    return true;
}

bool ValueStore::hasVariableAmong(const std::unordered_set<std::string>& names) const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const auto carried = [&](const auto& seqs) { return !seqs.empty() && impl_->get(Kind::Store, seqs.back()); };
    // Walks the smaller side: with 3 variables and 500 names it makes 3 lookups instead of 500.
    if (impl_->storesByVariable.size() < names.size()) {
        for (const auto& [name, seqs] : impl_->storesByVariable)
            if (names.count(name) && carried(seqs)) return true;
        return false;
    }
    for (const auto& name : names)
        if (impl_->variableCarrier(name)) return true;
    return false;
}

std::size_t ValueStore::storeCount() const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return impl_->list(Kind::Store).items.size();
}

} // namespace tvq
