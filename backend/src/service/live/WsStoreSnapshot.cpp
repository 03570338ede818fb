/*
 * Gives connecting browsers one shared snapshot text of the store. get() leaves reuse, waiting and
 * the byte budget to SharedBuilds, which reads the store's change counter to tell whether a text
 * is still current.
 */
#include "service/live/WsStoreSnapshot.h"

#include "core/ValueStore.h"
#include "service/live/WsSnapshots.h"

namespace tvq {

namespace {

using Builds = SharedBuilds<WsSharedText>;

Builds::Limits buildLimits(const WsStoreSnapshot::Limits& limits)
{
    // A snapshot is current for as long as the store has not changed, however old it is.
    return Builds::Limits{limits.bytes, std::chrono::milliseconds::max(), limits.maxWait};
}

} // namespace

WsStoreSnapshot::WsStoreSnapshot(std::shared_ptr<const ValueStore> store) : WsStoreSnapshot(std::move(store), Limits{})
{
}

WsStoreSnapshot::WsStoreSnapshot(std::shared_ptr<const ValueStore> store, Limits limits)
    : store_(std::move(store)),
      builds_(buildLimits(limits), [store = store_.get()] { return store->changes(); },
              Builds::Names{"store snapshots", "store snapshot failed"})
{
}

WsStoreSnapshot::Result WsStoreSnapshot::get(const std::function<bool()>& giveUp)
{
    const Builds::Built built = builds_.get(
        [this] {
            WsText text = makeWsText(WsSnapshots::storeSnapshotMessage(*store_));
            // The size is read before the move, which leaves text null.
            const std::size_t bytes = text->text.size();
            return Builds::Built{std::move(text), bytes, "", false};
        },
        giveUp);
    return Result{built.value, built.error, built.busy};
}

} // namespace tvq
