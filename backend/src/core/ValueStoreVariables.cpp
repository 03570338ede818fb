// Variable values for rule transforms, read without copying whole data points.
#include "core/ValueStore.h"
#include "core/ValueStoreImpl.h"

namespace tvq {

std::map<std::string, std::string> ValueStore::variableTexts(const std::set<std::string>& names) const {
    std::map<std::string, std::string> values;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    for (const auto& name : names) {
        auto it = impl_->storesByVariable.find(name);
        if (it == impl_->storesByVariable.end() || it->second.empty()) continue;
        if (const DataPoint* dp = impl_->get(Kind::Store, it->second.back())) values[name] = valueText(dp->value);
    }
    return values;
}

std::vector<std::pair<std::string, std::string>> ValueStore::allVariableTexts(std::size_t* storeCount) const {
    std::vector<std::pair<std::string, std::string>> values;
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const auto& items = impl_->list(Kind::Store).items;
    values.reserve(items.size());
    for (const auto& [seq, dp] : items)
        if (!dp.variable.empty()) values.emplace_back(dp.variable, valueText(dp.value));
    if (storeCount) *storeCount = items.size();
    return values;
}

bool ValueStore::variableText(const std::string& name, std::string& out) const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    auto it = impl_->storesByVariable.find(name);
    if (it == impl_->storesByVariable.end() || it->second.empty()) return false;
    const DataPoint* dp = impl_->get(Kind::Store, it->second.back());
    if (!dp) return false;
    out = valueText(dp->value);
    return true;
}

bool ValueStore::hasVariableAmong(const std::unordered_set<std::string>& names) const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const auto carried = [&](const auto& seqs) { return !seqs.empty() && impl_->get(Kind::Store, seqs.back()); };
    if (impl_->storesByVariable.size() < names.size()) {
        for (const auto& [name, seqs] : impl_->storesByVariable)
            if (names.count(name) && carried(seqs)) return true;
        return false;
    }
    for (const auto& name : names) {
        auto it = impl_->storesByVariable.find(name);
        if (it != impl_->storesByVariable.end() && carried(it->second)) return true;
    }
    return false;
}

std::size_t ValueStore::storeCount() const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    return impl_->list(Kind::Store).items.size();
}

} // namespace tvq
