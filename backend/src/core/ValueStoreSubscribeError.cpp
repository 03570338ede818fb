// The subscribe state of a source, as every entry of that source shows it.
#include "core/ValueStoreImpl.h"

namespace tvq {

// Keeps the subscribe error the same on the entries of a source, so that one of them can answer
// for it. The setter writes it to the entries of all kinds under the lock, then hands copies to
// the listeners once the lock is free, and returns how many entries changed. The getter reads the
// first entry it finds.
std::size_t ValueStore::setSubscribeError(const std::string& protocol, const std::string& ip,
                                          const std::string& path, const std::string& error) {
    const SourceView src{protocol, ip, path};
    std::vector<DataPoint> changed;
    {
        std::lock_guard<std::recursive_mutex> lock(entryMutex_);
        noteChange();
        const Impl::SourceEntries* entries = impl_->entriesOf(src);
        if (!entries) return 0;
        for (const Impl::RefList& refs : *entries) {
            for (Impl::Ref ref : refs) {
                DataPoint& dp = ref->second;
                // Entries that already carry this error are skipped, so repeating a report wakes
                // no listener.
                if (dp.subscribeError == error) continue;
                dp.subscribeError = error;
                changed.push_back(dp);
            }
        }
    }
    if (changed.empty()) return 0;
    const auto h = hooks();
    for (const DataPoint& dp : changed)
        for (const auto& [id, listener] : h->listeners) callSafely(listener, dp);
    return changed.size();
}

std::string ValueStore::subscribeError(const std::string& protocol, const std::string& ip,
                                       const std::string& path) const {
    std::lock_guard<std::recursive_mutex> lock(entryMutex_);
    const Impl::SourceEntries* entries = impl_->entriesOf(SourceView{protocol, ip, path});
    // An unknown source gives empty text, the same answer as a source whose error is empty.
    if (!entries) return {};
    for (const Impl::RefList& refs : *entries)
        if (!refs.empty()) return refs.front()->second.subscribeError;
    return {};
}

} // namespace tvq
