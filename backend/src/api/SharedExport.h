#pragma once
// Exports share their builds. Each export is built whole in memory under the import lock, one
// after the other, and held until its reader has taken it; slow readers each holding a build of
// their own held hundreds of megabytes. Now:
// - a caller whose export cannot start at once waits for the build after the running one and
//   shares it: that build starts after the caller asked, so it holds every change made before;
// - a caller shares a build still held by another reader while it is fresh: begun at most
//   `freshFor` ago, with no write through the REST API since it began (what a caller changed
//   is always in its export). Past that it is shared only when builds held fill the budget and
//   no write came since: the configuration is the same, only live values are older;
// - the builds held count against a budget of bytes: a new build waits for room (the size of
//   the last one) up to a bound, and the caller is refused with the reason when that runs out.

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

// Writes through the REST API so far (each writing request counts once it has ended).
std::uint64_t configWrites();
void noteConfigWrite();

// One per variant of the document (with or without the node passwords).
class SharedExport {
public:
    struct Limits {
        // 128 MiB: three builds of a 40 MB configuration, or one of the largest import (64 MiB).
        std::size_t bytes = 128u * 1024 * 1024;
        std::chrono::milliseconds freshFor{10000};
        std::chrono::milliseconds maxWait{10000};
    };
    SharedExport();
    SharedExport(Limits limits, std::function<std::uint64_t()> writes);

    BuiltExport get(const std::function<BuiltExport()>& build);
    // Bytes of the builds readers still hold.
    std::size_t bytesHeld() const;

private:
    struct Build;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tvq
