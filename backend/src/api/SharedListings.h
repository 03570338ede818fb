#pragma once
// Large listings built once for every caller while their source is unchanged (SharedExport), sent
// from where they are: their readers hold neither a copy nor a worker. One set of builds per
// listing of a source alive, found by a weak reference to it and the listing's name, so a source
// made where an old one was never gets the old one's listing.
//
// A listing whose text shows live values (the store's values, the nodes' states, the tasks' last
// firings) counts as its version only what people change (`version`), and shows live values at
// most `freshFor` old: a caller shares the newest build that holds every change answered before
// it asked. The builds held count against 64 MiB per listing, only for builds made to refresh
// live values; beyond that a caller that must see a newer change makes a build, counted in a room
// all listings share (listingPool in the source). Each caller's readers are charged for the
// builds they read, a share per listing: neither a busy store nor another caller's slow readers
// leave a caller without its listing.

#include "api/ApiRequest.h"
#include "api/SharedExport.h"
#include "core/ChunkedText.h"

#include <Poco/JSON/Object.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tvq {

class Database;

// A listing whose text shows nothing but what `version` counts: never stale while it has not moved.
constexpr std::chrono::milliseconds kUnchangedWhileSameVersion = std::chrono::milliseconds::max();
// A listing that also shows live values: they may be this old.
constexpr std::chrono::milliseconds kLiveValuesAge{1000};

// The builds of `source`'s listing named `names`, made on first use with `version` (its count of
// changes) and `freshFor`; with `live` (the count of its live members' changes) a build is fresh
// however old while that has not moved. A new build waits up to 10 s in all for room.
SharedExport& sharedListingOf(const std::shared_ptr<const void>& source, const std::function<std::uint64_t()>& version,
                              const SharedExport::Names& names,
                              std::chrono::milliseconds freshFor = kUnchangedWhileSameVersion,
                              const std::function<std::uint64_t()>& live = {});

// The same for a source that counts its changes itself (`changes()`) and shows nothing else.
template <class Source>
SharedExport& sharedListingOf(const std::shared_ptr<Source>& source, const SharedExport::Names& names) {
    const std::weak_ptr<const Source> of = source;
    const auto version = [of]() -> std::uint64_t {
        const std::shared_ptr<const Source> current = of.lock();
        return current ? current->changes() : 0;
    };
    return sharedListingOf(std::static_pointer_cast<const void>(source), version, names);
}

// A listing read from `database` (and, with `freshFor`, live members beside it): current while no
// write a person asked for came to the database or through the REST API since it began.
SharedExport& sharedDatabaseListingOf(const std::shared_ptr<Database>& database, const SharedExport::Names& names,
                                      std::chrono::milliseconds freshFor = kUnchangedWhileSameVersion);
// The same for a listing whose live members are the tasks' firing times in the database.
SharedExport& sharedTaskListingOf(const std::shared_ptr<Database>& database, const SharedExport::Names& names);

// What `text` holds as a build to share; it starts again empty.
BuiltExport builtText(ChunkedText& text);
// A JSON array of `count` objects, each made by `objectAt` and written as POCO prints it.
BuiltExport builtJsonObjects(std::size_t count, const std::function<Poco::JSON::Object::Ptr(std::size_t)>& objectAt);
// A JSON array of the entries `next` writes (false when there is none left), built in pieces of
// 1 MiB.
BuiltExport builtJsonArray(const std::function<bool(std::string& entry)>& next);

// Answers with the listing `builds` shares, made by `build` when none is current (the caller's
// readers charged for it): 503 with Retry-After when no room came, 500 when the build failed.
void sendSharedListing(ApiRequest& r, SharedExport& builds, const std::function<BuiltExport()>& build);

}  // namespace tvq
