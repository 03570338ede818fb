#include "api/SharedExport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tvq {

namespace {

std::atomic<std::uint64_t> writesSoFar{0};

}  // namespace

std::uint64_t configWrites() { return writesSoFar.load(); }
void noteConfigWrite() { writesSoFar.fetch_add(1); }

using Clock = std::chrono::steady_clock;
using Pieces = std::deque<std::string>;

struct SharedExport::Build {
    bool done = false;
    BuiltExport result;
};

struct SharedExport::State {
    State(Limits l, std::function<std::uint64_t()> w) : limits(l), writes(std::move(w)) {}
    const Limits limits;
    const std::function<std::uint64_t()> writes;
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<Build> running;  // being built now
    std::shared_ptr<Build> next;     // to start when it ends, shared by all who wait for it
    // The newest build, while a reader still holds it.
    std::weak_ptr<const Pieces> latest;
    std::size_t latestBytes = 0;
    std::uint64_t latestWrites = 0;
    Clock::time_point latestBegun{};
    std::size_t lastSize = 0;  // of the last build: what the next one makes room for
    std::size_t held = 0;      // bytes of the builds readers hold

    // Whether a caller may share the newest build now. Asks without holding it: a reference
    // dropped under the lock could be its last, whose release takes the lock.
    bool mayShare() const {
        if (latest.expired() || latestWrites != writes()) return false;
        const bool fresh = Clock::now() - latestBegun <= limits.freshFor;
        return fresh || held + lastSize > limits.bytes;
    }
};

SharedExport::SharedExport() : SharedExport(Limits{}, configWrites) {}

SharedExport::SharedExport(Limits limits, std::function<std::uint64_t()> writes)
    : state_(std::make_shared<State>(limits, std::move(writes))) {}

std::size_t SharedExport::bytesHeld() const {
    std::lock_guard lock(state_->mutex);
    return state_->held;
}

BuiltExport SharedExport::get(const std::function<BuiltExport()>& build) {
    const std::shared_ptr<State> state = state_;
    State& s = *state;
    std::unique_lock lock(s.mutex);
    if (s.mayShare())
        if (auto pieces = s.latest.lock()) return BuiltExport{pieces, s.latestBytes, "", false};
    std::shared_ptr<Build> mine;
    if (!s.running) {
        mine = s.running = std::make_shared<Build>();
    } else {
        if (!s.next) s.next = std::make_shared<Build>();
        const std::shared_ptr<Build> next = s.next;
        s.changed.wait(lock, [&] { return next->done || !s.running || s.running == next; });
        if (!next->done && !s.running) {
            // The one before ended: the first of its waiters to wake builds the shared one.
            s.next = nullptr;
            mine = s.running = next;
        } else {
            s.changed.wait(lock, [&] { return next->done; });
            return next->result;
        }
    }
    // Room for a build of the last one's size beside the builds readers hold; a caller sharing
    // one of those meanwhile is as good.
    const auto until = Clock::now() + s.limits.maxWait;
    const bool room = s.changed.wait_until(lock, until, [&] {
        return s.mayShare() || s.held == 0 || s.held + s.lastSize <= s.limits.bytes;
    });
    std::shared_ptr<const Pieces> shared = s.mayShare() ? s.latest.lock() : nullptr;
    BuiltExport result;
    if (shared) {
        result = BuiltExport{shared, s.latestBytes, "", false};
    } else if (!room) {
        result = BuiltExport{nullptr, 0,
                             "busy: exports still being sent hold " + std::to_string(s.held) + " of " +
                                 std::to_string(s.limits.bytes) + " bytes; try again shortly",
                             true};
    } else {
        const std::uint64_t writesBefore = s.writes();
        const Clock::time_point begun = Clock::now();
        lock.unlock();
        try {
            result = build();
        } catch (...) {
            result = BuiltExport{nullptr, 0, "export failed", false};
        }
        lock.lock();
        if (result.pieces) {
            // Counted while any reader holds it; given back when the last one lets go.
            const std::size_t bytes = result.bytes;
            std::shared_ptr<const Pieces> owned = std::move(result.pieces);
            result.pieces = std::shared_ptr<const Pieces>(owned.get(), [owned, state, bytes](const Pieces*) mutable {
                owned.reset();
                {
                    std::lock_guard release(state->mutex);
                    state->held -= bytes;
                }
                state->changed.notify_all();
            });
            s.held += bytes;
            s.lastSize = bytes;
            s.latest = result.pieces;
            s.latestBytes = bytes;
            s.latestWrites = writesBefore;
            s.latestBegun = begun;
        }
    }
    mine->result = result;
    mine->done = true;
    s.running = nullptr;
    s.changed.notify_all();
    return result;
}

}  // namespace tvq
