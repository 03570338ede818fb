#pragma once
#include "core/SharedBuilds.h"
#include "service/live/WsSharedText.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tvq {

class ValueStore;

// The store's snapshot for the browsers that connect, one text shared by all of them while it is
// current: a browser is registered (so it hears every change from then on) before it asks, and
// it gets the newest snapshot still held by a browser only if the store has not changed since
// that snapshot's build began; otherwise the build after the running one, which begins after it
// asked. Browsers that connect while the store changes all the time thus still share one build
// per build time instead of each making its own.
//
// Snapshots in memory (built and not yet sent to, or dropped by, every browser that has one) count
// against a budget of bytes: a browser whose snapshot needs a new build waits for room up to its
// own bound, and is told why when that wait runs out (SharedBuilds).
class WsStoreSnapshot {
public:
    struct Limits {
        // 32 MiB: eight snapshots of a store that holds 4 MB of rule code, beside the send budget of
        // all browsers (which counts each snapshot queued once more, as it counts any text queued).
        std::size_t bytes = 32u * 1024 * 1024;
        std::chrono::milliseconds maxWait{10000};
    };
    struct Result {
        WsText text;         // null when there is none
        std::string refusal; // why
        bool busy = false;   // no room within the wait: the browser is told and closed
    };

    explicit WsStoreSnapshot(std::shared_ptr<const ValueStore> store);
    WsStoreSnapshot(std::shared_ptr<const ValueStore> store, Limits limits);

    // The snapshot message for a browser registered before this call. `giveUp` ends a wait for
    // room early (the service stopping, the browser gone).
    Result get(const std::function<bool()>& giveUp = {});
    // Bytes of the snapshots browsers still hold.
    std::size_t bytesHeld() const { return builds_.bytesHeld(); }

private:
    std::shared_ptr<const ValueStore> store_;
    SharedBuilds<WsSharedText> builds_;
};

} // namespace tvq
