// The supervisor half of NodeManager: state reports, retries of failed nodes, the stop.
#include "core/NodeManager.h"

#include "core/LogSubject.h"
#include "core/NodeManagerHub.h"
#include "core/NodeTaskQueue.h"

#include <Poco/Exception.h>

#include <exception>
#include <limits>
#include <unordered_map>

namespace tvq {

namespace {

// Upper bound of setRetrySeconds: an hour at most between two tries.
constexpr int32_t kMaxRetrySeconds = 3600;

// Stops at the largest value instead of overflowing, which is undefined for signed numbers: max -
// 5 plus 10 gives max. Only a positive b is guarded, which fits the waits and periods added here.
int64_t saturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    return a + b;
}

// Turns a monotonicNanos() value back into a time point of the same clock, so that the condition
// variables can wait for a stored deadline.
std::chrono::steady_clock::time_point toTimePoint(int64_t nanos) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(nanos)));
}

} // namespace

int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only the id is noted, not the state: several reports before the next pass collapse into one
// entry, and the supervisor reads the node's state itself when it gets there.
void NodeManager::Hub::markDirty(const std::string& id) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        dirty.insert(id);
    }
    // Notified after the mutex is released, so the woken supervisor does not at once block on it.
    wake.notify_one();
}

// What one pass found for a reported id, read while the hub is unlocked and used again after it is
// locked.
struct NodeManager::DirtyRecord {
    std::string id;
    NodeState state = Disconnected;
    bool exists = false;
};

// The outcome of one finished retry. The state is that of the node that was tried, while
// stillRegistered tells whether the id still leads to that same node object and not to a
// replacement.
struct NodeManager::CompletionRecord {
    std::string id;
    NodePtr node;
    bool stillRegistered = false;
    NodeState state = Disconnected;
};

// Keeps exceptions of the loop from leaving this method. After one the loop is not entered again
// here, so reports and retries end with the logged error.
void NodeManager::runSupervisor() {
    try {
        superviseNodes();
    } catch (const Poco::Exception& e) {
        logger_.error("NodeManager supervisor stopped: " + e.displayText());
    } catch (const std::exception& e) {
        logger_.error(std::string("NodeManager supervisor stopped: ") + e.what());
    } catch (...) {
        logger_.error("NodeManager supervisor stopped (unknown exception)");
    }
}

// Each pass takes the reports and finished retries out of the hub, reads node states and calls the
// listener unlocked, then updates the retry table under the lock and starts what is due. The mutex
// is given up in between because getNode, the listener and startRetry run code that may need it or
// take long.
void NodeManager::superviseNodes() {
    const std::shared_ptr<Hub> hub = hub_;
    const int64_t unit = tuning_.retryUnit.count();
    // Last state passed on per id. An id marked dirty without a real change, as setRetrySeconds
    // does for all ids, is therefore not reported twice.
    std::unordered_map<std::string, NodeState> reported;

    std::unique_lock<std::mutex> lock(hub->mutex);
    while (!hub->stop) {
        bool hasDeadline = false;
        int64_t deadline = 0;
        // Finds the earliest deadline among the waiting retries. Those in flight are passed over:
        // they end through a completion, not through time.
        if (hub->retryPeriod >= 1) {
            for (const auto& [id, entry] : hub->retries) {
                if (entry.inFlight) continue;
                if (!hasDeadline || entry.deadline < deadline) deadline = entry.deadline;
                hasDeadline = true;
            }
        }

        auto ready = [&] { return hub->stop || !hub->dirty.empty() || !hub->completed.empty(); };
        if (!ready()) {
            if (hasDeadline)
                hub->wake.wait_until(lock, toTimePoint(deadline), ready);
            else
                hub->wake.wait(lock, ready);
        }
        if (hub->stop) break;

        std::set<std::string> dirty;
        // Swapping empties the hub's set in one step; ids reported while the lock is released
        // below gather there for the next pass.
        dirty.swap(hub->dirty);
        std::vector<Completion> completed;
        completed.swap(hub->completed);
        const StateListener listener = hub->stateListener;
        lock.unlock();

        std::vector<DirtyRecord> dirtyRecords;
        dirtyRecords.reserve(dirty.size());
        for (const std::string& id : dirty) {
            NodePtr node = getNode(id);
            dirtyRecords.push_back(DirtyRecord{id, node ? node->state() : Disconnected, node != nullptr});
        }
        std::vector<CompletionRecord> completionRecords;
        completionRecords.reserve(completed.size());
        for (Completion& completion : completed) {
            NodePtr current = getNode(completion.id);
            // Compares node objects, not ids: a node replaced under the same id during its retry
            // must not pass its result on to the new one.
            const bool same = current && current == completion.node;
            const NodeState state = completion.node ? completion.node->state() : Disconnected;
            completionRecords.push_back(CompletionRecord{completion.id, std::move(completion.node), same, state});
        }

        for (const DirtyRecord& record : dirtyRecords) {
            if (!record.exists) {
                // Forgetting the id lets a node added later under it be reported even if its state
                // equals the old one.
                reported.erase(record.id);
                continue;
            }
            auto it = reported.find(record.id);
            if (it != reported.end() && it->second == record.state) continue;
            reported[record.id] = record.state;
            if (!listener) continue;
            try {
                listener(record.id, record.state);
            } catch (const std::exception& e) {
                logger_.warning(std::string("node state listener failed: ") + e.what());
            } catch (...) {
            }
        }

        for (const CompletionRecord& record : completionRecords) {
            if (!record.stillRegistered) {
                // The node was removed or replaced while its retry ran, and that retry may have
                // opened a connection that the registry no longer knows, so it is closed here.
                if (record.node) disconnectAsync(record.node);
            } else if (record.state == Connected) {
                try {
                    logger_.information("Node '" + record.id + "' (" + record.node->type() + ", " +
                                        record.node->host() + ":" + std::to_string(record.node->port()) +
                                        ") connected on a retry");
                } catch (...) {
                }
            }
        }

        lock.lock();
        // Time and period are read after locking again, since the listener may have taken long and
        // setRetrySeconds may have run meanwhile.
        const int64_t now = monotonicNanos();
        const int64_t period = static_cast<int64_t>(hub->retryPeriod) * unit;

        // Completions go before the dirty ids. They clear the in-flight marks first, so that the
        // loop below can judge every entry by the state it read.
        for (const CompletionRecord& record : completionRecords) {
            auto it = hub->retries.find(record.id);
            if (it == hub->retries.end()) continue;
            it->second.inFlight = false;
            if (record.stillRegistered && record.state == Failed && hub->retryPeriod > 0)
                it->second.deadline = saturatingAdd(now, period);
            else
                hub->retries.erase(it);
        }
        for (const DirtyRecord& record : dirtyRecords) {
            auto it = hub->retries.find(record.id);
            if (record.exists && record.state == Failed && hub->retryPeriod > 0) {
                // An entry is made only if there is none: a repeated report of the same failure
                // must not push the deadline back.
                if (it == hub->retries.end())
                    hub->retries[record.id] = Hub::RetryEntry{saturatingAdd(now, period), false};
            } else if (it != hub->retries.end() && !it->second.inFlight) {
                // A node that is gone or no longer failed needs no retry. An entry in flight stays
                // until its completion arrives.
                hub->retries.erase(it);
            }
        }

        std::vector<std::string> due;
        if (hub->retryPeriod > 0) {
            for (auto& [id, entry] : hub->retries) {
                if (entry.inFlight || entry.deadline > now) continue;
                // Mark and count are set under the lock before the retry is started, so a stop
                // that waits for the count to reach 0 already includes it.
                entry.inFlight = true;
                ++hub->inFlight;
                due.push_back(id);
            }
        }

        lock.unlock();
        // Runs unlocked because startRetry locks the same mutex, which is not recursive.
        for (const std::string& id : due) startRetry(id);
        lock.lock();
    }
}

// Expects the entry already marked and counted by superviseNodes. Each path lowers the count once:
// the finished task, the dropped task, the failed post, or the last branch when the node is gone
// or not failed any more.
void NodeManager::startRetry(const std::string& id) {
    const std::shared_ptr<Hub> hub = hub_;
    NodePtr node = getNode(id);
    if (node && node->state() == Failed) {
        std::weak_ptr<Hub> weakHub = hub;
        NodeTaskQueue::Task task;
        // The task keeps the node alive through its own pointer but holds the hub weakly, and it
        // does not touch the manager, so it can finish after the registry is gone.
        task.run = [weakHub, node, id] {
            try {
                // As on the first connect: what a retry logs tells the app why the node failed.
                const LogSubject subject(LogSubject::Kind::Node, id);
                node->connect();
            } catch (...) {
            }
            std::shared_ptr<Hub> owner = weakHub.lock();
            if (!owner) return;
            {
                std::lock_guard<std::mutex> lock(owner->mutex);
                // Added even when connect threw; the supervisor goes by the node's state. The
                // entry's own mark stays set until then, which prevents a second retry of the same
                // id.
                owner->completed.push_back(Completion{id, node});
                owner->lowerInFlight();
            }
            owner->wake.notify_one();
            owner->idle.notify_all();
        };
        // Skipped at the stop: it no longer counts as running.
        task.dropped = [weakHub] {
            std::shared_ptr<Hub> owner = weakHub.lock();
            if (!owner) return;
            {
                std::lock_guard<std::mutex> lock(owner->mutex);
                owner->lowerInFlight();
            }
            owner->idle.notify_all();
        };
        try {
            tasks_->post(std::move(task));
            return;
        } catch (const std::exception& e) {
            logger_.error("Node '" + id + "': retry thread could not start: " + e.what());
        } catch (...) {
            logger_.error("Node '" + id + "': retry thread could not start");
        }
        // No thread runs for this retry: clear its mark and try again one period later.
        {
            std::lock_guard<std::mutex> lock(hub->mutex);
            auto it = hub->retries.find(id);
            if (it != hub->retries.end()) {
                it->second.inFlight = false;
                // The period is read anew, as retries may have been turned off since the retry
                // became due; in that case the entry goes.
                const int64_t period = static_cast<int64_t>(hub->retryPeriod) * tuning_.retryUnit.count();
                if (period > 0)
                    it->second.deadline = saturatingAdd(monotonicNanos(), period);
                else
                    hub->retries.erase(it);
            }
            hub->lowerInFlight();
        }
        hub->idle.notify_all();
        hub->wake.notify_all();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(hub->mutex);
        hub->retries.erase(id);
        hub->lowerInFlight();
    }
    hub->idle.notify_all();
}

void NodeManager::setRetrySeconds(int32_t seconds) {
    // For example -5 gives 0 (off) and 7200 gives 3600.
    const int32_t period = seconds <= 0 ? 0 : std::min(seconds, kMaxRetrySeconds);
    {
        std::lock_guard<std::mutex> lock(hub_->mutex);
        hub_->retryPeriod = period;
        if (period == 0) {
            for (auto it = hub_->retries.begin(); it != hub_->retries.end();) {
                // The supervisor drops the in-flight ones when their completion arrives, as the
                // period is then 0.
                if (it->second.inFlight)
                    ++it;
                else
                    it = hub_->retries.erase(it);
            }
        }
    }
    if (period > 0) {
        // Nodes that failed while retries were off have no entry. Marking every id makes the
        // supervisor look at them again; entries already waiting keep their old deadline.
        const std::vector<std::string> ids = nodeIds();
        std::lock_guard<std::mutex> lock(hub_->mutex);
        hub_->dirty.insert(ids.begin(), ids.end());
    }
    hub_->wake.notify_all();
}

int32_t NodeManager::retrySeconds() const {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return hub_->retryPeriod;
}

// The supervisor copies the listener once per pass, so a pass already under way may still call the
// previous one.
void NodeManager::setStateListener(StateListener listener) {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    hub_->stateListener = std::move(listener);
}

// The order matters: once the supervisor is joined it can post no more retries, so dropQueued
// catches those still queued, and only running ones are left to wait for. A later call finds
// nothing to join.
void NodeManager::stopSupervisor() {
    std::lock_guard<std::mutex> stopLock(stopMutex_);
    {
        std::lock_guard<std::mutex> lock(hub_->mutex);
        hub_->stop = true;
    }
    hub_->wake.notify_all();
    if (supervisor_.joinable()) {
        try {
            supervisor_.join();
        } catch (...) {
        }
    }
    // Connects and retries still waiting for a thread are not started any more.
    tasks_->dropQueued();
    const int64_t deadline = saturatingAdd(monotonicNanos(), tuning_.stopWait.count());
    std::unique_lock<std::mutex> lock(hub_->mutex);
    // The wait is bounded by stopWait and its result is not used: a connect that hangs longer does
    // not hold up the stop.
    hub_->idle.wait_until(lock, toTimePoint(deadline), [this] { return hub_->inFlight == 0; });
}

// The supervisor goes first so that it starts no retry for a node being closed. The nodes are
// moved out under the lock and disconnected without it.
void NodeManager::disconnectAll() {
    stopSupervisor();
    std::vector<NodePtr> nodes;
    {
        std::lock_guard<std::mutex> lock(nodeMutex_);
        nodes.reserve(nodes_.size());
        for (auto& entry : nodes_) nodes.push_back(std::move(entry.second));
        nodes_.clear();
    }
    disconnectNodes(nodes);
}

} // namespace tvq
