#include "api/SharedListings.h"

#include "api/ApiReply.h"
#include "service/front/PacedSocket.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace tvq {

SharedExport& sharedListingOf(const std::shared_ptr<const void>& source, const std::function<std::uint64_t()>& version,
                              const SharedExport::Names& names) {
    // 64 MiB: three listings of a store of 18 MB; a larger one always has room on its own. A
    // listing is current for as long as its source has not changed, however old it is.
    static const SharedExport::Limits kLimits{64u * 1024 * 1024, std::chrono::milliseconds::max(),
                                              std::chrono::milliseconds(10000)};
    static std::mutex mutex;
    static std::vector<std::pair<std::weak_ptr<const void>, std::shared_ptr<SharedExport>>> listings;
    const std::lock_guard lock(mutex);
    std::erase_if(listings, [](const auto& listing) { return listing.first.expired(); });
    for (const auto& [of, listing] : listings)
        if (of.lock() == source) return *listing;
    listings.emplace_back(source, std::make_shared<SharedExport>(kLimits, version, names));
    return *listings.back().second;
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

void sendSharedListing(ApiRequest& r, SharedExport& builds, const std::function<BuiltExport()>& build) {
    std::optional<WaitingAside> aside(std::in_place, r.request);  // many callers may wait here at once
    BuiltExport built = builds.get(build);
    aside.reset();
    if (built.busy) {
        r.response.set("Retry-After", "5");
        return sendError(r.response, 503, built.error);
    }
    if (!built.pieces) return sendError(r.response, 500, built.error);
    sendSharedJson(r.request, r.response, 200, built.pieces);
}

}  // namespace tvq
