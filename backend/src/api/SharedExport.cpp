/*
 * Adapts the general SharedBuilds store to exports: madeBy wraps a caller's build function so that
 * it yields the store's result type, and get turns what the store hands back into a BuiltExport
 * again. Sharing and waiting are left to the store. Two process-wide atomics live here: the write
 * count, which is the default version, and the stop flag.
 */
#include "api/SharedExport.h"

#include <atomic>

namespace tvq {

namespace {

std::atomic<std::uint64_t> writesSoFar{0};
std::atomic<bool> exportsStopping{false};

using Builds = SharedBuilds<const std::deque<std::string>>;

Builds::Limits buildLimits(const SharedExport::Limits& limits) {
    return Builds::Limits{limits.bytes, limits.freshFor, limits.maxWait, limits.readerShare};
}

}  // namespace

std::uint64_t configWrites() { return writesSoFar.load(); }
void noteConfigWrite() { writesSoFar.fetch_add(1); }
void stopSharedExports(bool stopping) { exportsStopping.store(stopping); }

SharedExport::SharedExport() : SharedExport(Limits{}, configWrites) {}

SharedExport::SharedExport(Limits limits, std::function<std::uint64_t()> writes)
    : SharedExport(limits, std::move(writes), Names{"exports", "export failed"}) {}

SharedExport::SharedExport(Limits limits, std::function<std::uint64_t()> version, Names names,
                           std::shared_ptr<SharePool> pool, std::function<std::uint64_t()> live)
    : builds_(buildLimits(limits), std::move(version), std::move(names), std::move(pool), std::move(live)) {}

std::size_t SharedExport::bytesHeld() const { return builds_.bytesHeld(); }

namespace {

// Holds the build function by reference, so the result may be called only while the caller's
// function lives.
std::function<Builds::Built()> madeBy(const std::function<BuiltExport()>& build) {
    return [&build] {
        BuiltExport made = build();
        return Builds::Built{std::move(made.pieces), made.bytes, std::move(made.error), made.busy};
    };
}

}  // namespace

std::shared_ptr<void> SharedExport::holdAsItIs(const std::function<BuiltExport()>& build) {
    return builds_.holdAsItIs(madeBy(build));
}

BuiltExport SharedExport::get(const std::function<BuiltExport()>& build, const SharePool::Holder* caller) {
    // The flag is passed as a function, not as a value, so a stop that comes during a wait can be
    // seen.
    const Builds::Built built = builds_.get(madeBy(build), [] { return exportsStopping.load(); }, caller);
    return BuiltExport{built.value, built.bytes, built.error, built.busy};
}

}  // namespace tvq
