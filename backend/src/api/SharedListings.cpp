#include "api/SharedListings.h"

#include "api/ApiReply.h"
#include "service/front/PacedSocket.h"
#include "service/front/WorkerUser.h"
#include "service/sessions/Caller.h"
#include "storage/Database.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

namespace tvq {

namespace {

// The room of all listings' builds while anyone reads them: 256 MiB in all, the last 64 MiB for
// the administrator. Who reads a build is charged for it (kReaderShare), not who made it.
std::shared_ptr<SharePool> listingPool() {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    static const std::shared_ptr<SharePool> pool =
        SharePool::create({256 * kMiB, SharePool::kNoBound, 64 * kMiB, SharePool::kNoBound, 0, 0});
    return pool;
}

// What the readers of one caller (and of one client) may hold of one listing's builds: 64 MiB,
// three of a store of 18 MB, and never less than one build. A share per listing, so the builds one
// listing's readers hold never keep another listing waiting.
constexpr std::uint64_t kReaderShare = 64u * 1024 * 1024;

// Whose share a caller's readers are charged to: its user (session, proxied user, else
// client network) and its client, as for the front's workers.
SharePool::Holder listingReader(const ApiRequest& r) {
    const Caller caller = callerOf(r.request);
    SharePool::Holder holder = workerUser(r.request, caller).holder;
    holder.client = caller.clientShare();
    return holder;
}

}  // namespace

SharedExport& sharedListingOf(const std::shared_ptr<const void>& source, const std::function<std::uint64_t()>& version,
                              const SharedExport::Names& names, std::chrono::milliseconds freshFor,
                              const std::function<std::uint64_t()>& live) {
    // 64 MiB of builds made to refresh live values: three listings of a store of 18 MB; a larger
    // one always has room on its own.
    const SharedExport::Limits limits{64u * 1024 * 1024, freshFor, std::chrono::milliseconds(10000), kReaderShare};
    struct Listing {
        std::weak_ptr<const void> of;
        std::string name;
        std::shared_ptr<SharedExport> builds;
    };
    static std::mutex mutex;
    static std::vector<Listing> listings;
    const std::lock_guard lock(mutex);
    std::erase_if(listings, [](const Listing& listing) { return listing.of.expired(); });
    for (const Listing& listing : listings)
        if (listing.name == names.held && listing.of.lock() == source) return *listing.builds;
    listings.push_back(
        {source, names.held, std::make_shared<SharedExport>(limits, version, names, listingPool(), live)});
    return *listings.back().builds;
}

namespace {

std::function<std::uint64_t()> databaseWrites(const std::shared_ptr<Database>& database) {
    const std::weak_ptr<const Database> of = database;
    return [of] {
        const std::shared_ptr<const Database> current = of.lock();
        return (current ? current->writes() : 0) + configWrites();
    };
}

}  // namespace

SharedExport& sharedDatabaseListingOf(const std::shared_ptr<Database>& database, const SharedExport::Names& names,
                                      std::chrono::milliseconds freshFor) {
    return sharedListingOf(database, databaseWrites(database), names, freshFor);
}

SharedExport& sharedTaskListingOf(const std::shared_ptr<Database>& database, const SharedExport::Names& names) {
    const std::weak_ptr<const Database> of = database;
    const auto firings = [of] {
        const std::shared_ptr<const Database> current = of.lock();
        return current ? current->liveWrites() : 0;
    };
    return sharedListingOf(database, databaseWrites(database), names, kLiveValuesAge, firings);
}

BuiltExport builtText(ChunkedText& text) {
    const std::size_t bytes = text.size();
    return BuiltExport{std::make_shared<const std::deque<std::string>>(text.takePieces()), bytes, ""};
}

BuiltExport builtJsonArray(const std::function<bool(std::string& entry)>& next) {
    ChunkedText text;
    std::ostream out(&text);
    out << "[";
    std::string entry;
    for (bool first = true; next(entry); first = false) out << (first ? "" : ",") << entry;
    out << "]";
    return builtText(text);
}

BuiltExport builtJsonObjects(std::size_t count, const std::function<Poco::JSON::Object::Ptr(std::size_t)>& objectAt) {
    std::size_t next = 0;
    std::ostringstream out;
    return builtJsonArray([&](std::string& entry) {
        if (next == count) return false;
        out.str({});
        if (const Poco::JSON::Object::Ptr object = objectAt(next++)) object->stringify(out);
        else out << "null";
        entry = out.str();
        return true;
    });
}

void sendSharedListing(ApiRequest& r, SharedExport& builds, const std::function<BuiltExport()>& build) {
    std::optional<WaitingAside> aside(std::in_place, r.request);  // many callers may wait here at once
    const SharePool::Holder caller = listingReader(r);
    BuiltExport built = builds.get(build, &caller);
    aside.reset();
    if (built.busy) {
        r.response.set("Retry-After", "5");
        return sendError(r.response, 503, built.error);
    }
    if (!built.pieces) return sendError(r.response, 500, built.error);
    sendSharedJson(r.request, r.response, 200, built.pieces);
}

}  // namespace tvq
