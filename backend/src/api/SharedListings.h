#pragma once
// Large listings built once for every caller while their source is unchanged (SharedExport), sent
// from where they are: their readers hold neither a copy nor a worker. One set of builds per
// source alive, found by a weak reference to it, so a source made where an old one was never gets
// the old one's listing.

#include "api/ApiRequest.h"
#include "api/SharedExport.h"
#include "core/ChunkedText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tvq {

// The builds of `source`'s listing, made on first use with `version` (its count of changes) and
// `names`. Listings held count against 64 MiB: a new one waits up to 10 s for room.
SharedExport& sharedListingOf(const std::shared_ptr<const void>& source, const std::function<std::uint64_t()>& version,
                              const SharedExport::Names& names);

// The same for a source that counts its changes itself (`changes()`); `also` counts changes of
// anything else its listing's text shows.
template <class Source>
SharedExport& sharedListingOf(const std::shared_ptr<Source>& source, const SharedExport::Names& names,
                              std::uint64_t (*also)() = nullptr) {
    const std::weak_ptr<const Source> of = source;
    const auto version = [of, also]() -> std::uint64_t {
        const std::shared_ptr<const Source> current = of.lock();
        return (current ? current->changes() : 0) + (also ? also() : 0);
    };
    return sharedListingOf(std::static_pointer_cast<const void>(source), version, names);
}

// What `text` holds as a build to share; it starts again empty.
BuiltExport builtText(ChunkedText& text);
// A JSON array of the entries `next` writes (false when there is none left), built in pieces of
// 1 MiB.
BuiltExport builtJsonArray(const std::function<bool(std::string& entry)>& next);

// Answers with the listing `builds` shares, made by `build` when none is current: 503 with
// Retry-After when no room came, 500 when the build failed.
void sendSharedListing(ApiRequest& r, SharedExport& builds, const std::function<BuiltExport()>& build);

}  // namespace tvq
