#pragma once
// Exports share their builds (so do the large listings: SharedListings). Each export is built
// whole in memory under the import lock, one after the other, and held until its reader has taken
// it; slow readers each holding a build of their own held hundreds of megabytes. Now they share
// them as SharedBuilds does, the version being the count of writes through the REST API: a build
// still held is shared while it is fresh and no write came since it began (what a caller changed
// is always in its export); past that only when builds held fill the budget and no write came
// since: the configuration is the same, only live values are older.

#include "core/SharedBuilds.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tvq {

struct BuiltExport {
    std::shared_ptr<const std::deque<std::string>> pieces;  // null when the build failed
    std::size_t bytes = 0;
    std::string error;  // the reply's error text when it failed
    bool busy = false;  // refused for want of room: answered 503 with Retry-After
};

// Writes through the REST API so far: each writing request counts as it begins and again once it
// has ended, so a build begun while one was under way is not handed to a caller who asks after.
std::uint64_t configWrites();
void noteConfigWrite();

// The service stops: every wait for room for a build ends now, and those to come do not wait
// (refused as busy); the server's stop waits for the threads that would wait. False lets them
// wait again.
void stopSharedExports(bool stopping = true);

// One per variant of the document (with or without the node passwords), and one per listed
// source.
class SharedExport {
public:
    using Names = SharedBuilds<const std::deque<std::string>>::Names;
    struct Limits {
        // 128 MiB: three builds of a 40 MB configuration, or one of the largest import (64 MiB).
        std::size_t bytes = 128u * 1024 * 1024;
        std::chrono::milliseconds freshFor{10000};
        std::chrono::milliseconds maxWait{10000};
        // With a pool: what the readers of one caller, and of one client, may hold of these builds.
        std::uint64_t readerShare = 0;
    };
    SharedExport();
    SharedExport(Limits limits, std::function<std::uint64_t()> writes);
    // Builds of another text: `version` counts its source's changes, `names` name it in refusals;
    // with `pool` (the room of all builds together), the readers of a caller that names itself
    // are charged for the builds they hold, within `readerShare`.
    // `live`, when given, counts changes of what it shows beside (live values): a build begun while
    // it stood where it stands now is fresh however old.
    SharedExport(Limits limits, std::function<std::uint64_t()> version, Names names,
                 std::shared_ptr<SharePool> pool = nullptr, std::function<std::uint64_t()> live = {});

    BuiltExport get(const std::function<BuiltExport()>& build, const SharePool::Holder* caller = nullptr);
    // While the hold lives every caller gets the build current now (made by `build` when none
    // is): what the source shows meanwhile is not stored yet (an import under way).
    std::shared_ptr<void> holdAsItIs(const std::function<BuiltExport()>& build);
    // Bytes of the builds readers still hold.
    std::size_t bytesHeld() const;

private:
    SharedBuilds<const std::deque<std::string>> builds_;
};

}  // namespace tvq
