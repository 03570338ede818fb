// Download and upload of the whole configuration as one JSON document.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/ListingHolds.h"
#include "api/RouteSupport.h"
#include "api/VersionCheck.h"
#include "api/SharedExport.h"
#include "core/ChunkedText.h"
#include "core/InputChecks.h"
#include "core/OutsideJson.h"
#include "service/AppPaths.h"
#include "service/front/LargeBodyGate.h"
#include "service/front/PacedSocket.h"
#include "service/JsonFields.h"
#include "service/sessions/Roles.h"
#include "storage/CompactJson.h"
#include "storage/ConfigSource.h"
#include "storage/ConfigTransfer.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Message.h>
#include <Poco/Net/HTTPResponse.h>

#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace tvq {

namespace {

constexpr std::size_t kImportLimitMiB = 64;
constexpr std::size_t kImportLimit = kImportLimitMiB * 1024u * 1024u;

ConfigTransfer makeTransfer(ApiRequest& r) {
    const ApiServices& s = r.services;
    return ConfigTransfer(s.database, s.globalVars, s.nodeManager, s.valueStore, *s.logger, dataRoot);
}

// "?secrets=1" asks for the node passwords in the document; the query is read only here.
bool wantsSecrets(const std::string& target) {
    const std::size_t q = target.find('?');
    if (q == std::string::npos) return false;
    std::istringstream query(target.substr(q + 1));
    std::string pair;
    while (std::getline(query, pair, '&'))
        if (pair == "secrets=1") return true;
    return false;
}

SharedExport& exportsOf(bool secrets) {
    static SharedExport plain;
    static SharedExport withSecrets;
    return secrets ? withSecrets : plain;
}

void exportConfig(ApiRequest& r) {
    if (!requireAdmin(r.request, r.response)) return;
    // Written entry by entry into pieces (the same bytes as the tree), built under the import
    // lock and sent after it, so a slow download holds up no import; callers share builds (see
    // SharedExport), and its pieces are freed once the last of them has sent them.
    const bool secrets = wantsSecrets(r.target);
    std::optional<WaitingAside> aside(std::in_place, r.request);  // many callers may wait here at once
    BuiltExport built = exportsOf(secrets).get([&]() -> BuiltExport {
        ChunkedText text;
        try {
            std::ostream out(&text);
            makeTransfer(r).exportConfigTo(out, secrets);
        } catch (const Poco::Exception& e) {
            return BuiltExport{nullptr, 0, "export failed: " + e.displayText()};
        } catch (...) {
            return BuiltExport{nullptr, 0, "export failed"};
        }
        const std::size_t bytes = text.size();
        return BuiltExport{std::make_shared<const std::deque<std::string>>(text.takePieces()), bytes, ""};
    });
    aside.reset();
    if (built.busy) {
        r.response.set("Retry-After", "5");
        return sendError(r.response, 503, built.error);
    }
    if (!built.pieces) return sendError(r.response, 500, built.error);
    const std::string stamp = Poco::DateTimeFormatter::format(Poco::LocalDateTime(), "%Y%m%d-%H%M%S");
    try {
        r.response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_OK);
        r.response.setContentType("application/json; charset=utf-8");
        r.response.set("Cache-Control", "no-store");
        r.response.set("Content-Disposition", "attachment; filename=\"tolvareen-config-" + stamp + ".json\"");
        sendSharedPieces(r.response.send(), built.pieces);
    } catch (...) {
    }
    built.pieces.reset();
    logQuietly(r, Poco::Message::PRIO_INFORMATION, "config export (" + std::to_string(built.bytes) + " bytes)");
}

// The body up to the limit; false when it is larger (nothing more is read then).
bool readImportBody(Poco::Net::HTTPServerRequest& request, std::string& body) {
    if (request.hasContentLength() && request.getContentLength64() > static_cast<Poco::Int64>(kImportLimit))
        return false;
    try {
        std::istream& in = request.stream();
        std::string piece(65536, '\0');
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
            body.append(piece.data(), static_cast<std::size_t>(in.gcount()));
            if (body.size() > kImportLimit) return false;
        }
    } catch (const BodyRoomRanOut&) {
        throw; // answered 503 with its reason: the body was not taken
    } catch (...) {
        // A read failure ends the body; what arrived is used.
    }
    return true;
}

bool readImportMode(const Poco::JSON::Object::Ptr& request, ImportMode& mode) {
    mode = ImportMode::Append;
    return !request->has("mode") || parseImportMode(jsonStringOr(request, "mode", ""), mode);
}

// What an import holds while it stores: the records no save may change meanwhile, and the
// listings that show only what is stored (ListingHolds).
struct ImportHolds {
    std::vector<RecordWriteHold> records;
    std::vector<std::shared_ptr<void>> listings;
};

const char* const kModeError = "mode must be \"append\" or \"replace\"";
const char* const kConfigMissing = "\"config\" (the exported document) is required";

// The usual way: the request in a compact tree, its document read entry by entry.
void importFromCompactTree(ApiRequest& r, rapidjson::Document tree, std::unique_ptr<ConfigSource>& document,
                           ImportMode& mode) {
    if (!tree.IsObject()) return sendError(r.response, 400, "json object required");
    Poco::JSON::Object::Ptr request = new Poco::JSON::Object;
    const rapidjson::Value* config = nullptr;
    for (auto m = tree.MemberBegin(); m != tree.MemberEnd(); ++m) {
        if (memberName(m->name) == "config")
            config = &m->value;
        else
            request->set(std::string(memberName(m->name)), toPocoValue(m->value));
    }
    if (!readImportMode(request, mode)) return sendError(r.response, 400, kModeError);
    if (!config || !config->IsObject()) return sendError(r.response, 400, kConfigMissing);
    document = std::make_unique<CompactConfigSource>(std::move(tree), *config);
}

// A text the compact reader does not take: the POCO parser gives the verdict and its message,
// unless the text is no UTF-8 or holds a number past 64 bits, which that parser does not name
// (and reads some of those numbers wrongly: 2^64 as 0).
void importFromPocoTree(ApiRequest& r, std::string& text, std::unique_ptr<ConfigSource>& document,
                        ImportMode& mode) {
    const JsonTextFault fault = jsonTextFault(text);
    if (fault.kind == JsonTextFault::NotUtf8) return sendError(r.response, 400, "the request is not valid UTF-8");
    if (fault.kind == JsonTextFault::NumberOutOfRange)
        return sendError(r.response, 400, "the request is not valid: " + fault.member + " out of range");
    Poco::Dynamic::Var root;
    try {
        root = parseOutsideJson(text);
        std::string().swap(text);
    } catch (const Poco::Exception& e) {
        return sendError(r.response, 400, "the request is not valid JSON: " + e.displayText());
    } catch (...) {
        return sendError(r.response, 400, "the request is not valid JSON");
    }
    if (root.type() != typeid(Poco::JSON::Object::Ptr)) return sendError(r.response, 400, "json object required");
    Poco::JSON::Object::Ptr request = root.extract<Poco::JSON::Object::Ptr>();
    if (!request) return sendError(r.response, 400, "json object required");
    if (!readImportMode(request, mode)) return sendError(r.response, 400, kModeError);
    Poco::JSON::Object::Ptr config;
    try {
        config = request->getObject("config");
    } catch (...) {
        config = nullptr;
    }
    if (!config) return sendError(r.response, 400, kConfigMissing);
    // The import frees the parsed document once it has checked it: hand it the only reference.
    root = Poco::Dynamic::Var();
    request = nullptr;
    document = std::make_unique<PocoConfigSource>(std::move(config));
}

void importConfig(ApiRequest& r) {
    const ImportUnderWay underWay;
    std::string text;
    if (!readImportBody(r.request, text)) {
        r.response.setKeepAlive(false);
        return sendError(r.response, 413,
                         "the configuration file is larger than " + std::to_string(kImportLimitMiB) + " MiB (" +
                             std::to_string(kImportLimit) + " bytes)");
    }
    std::unique_ptr<ConfigSource> document;
    ImportMode mode = ImportMode::Append;
    {
        rapidjson::Document tree;
        if (parseCompactJson(text, tree)) {
            std::string().swap(text);  // a large import needs the room
            importFromCompactTree(r, std::move(tree), document, mode);
        } else {
            importFromPocoTree(r, text, document, mode);
        }
    }
    if (!document) return;  // answered already

    Poco::JSON::Object::Ptr report;
    StoreResult stored;
    try {
        // No versioned save between a record's check and its write; held only while the import
        // stores, not while it checks the document or writes its safety copy.
        const auto holdRecords = [&r]() -> std::optional<ConfigTransfer::StoreHold> {
            auto holds = std::make_shared<ImportHolds>();
            holds->records = holdAllRecordWrites();
            if (holds->records.empty()) return std::nullopt; // the service stops: nothing is stored
            // Taken once no save is under way, so they hold every save answered before.
            holds->listings = {holdStoreListingAsItIs(r.services), holdNodeListingAsItIs(r.services),
                               holdVariableListingAsItIs(r.services)};
            logQuietly(r, Poco::Message::PRIO_INFORMATION, "config import: storing; saves wait until it ends");
            return ConfigTransfer::StoreHold(std::move(holds));
        };
        report = makeTransfer(r).importConfigFrom(std::move(document), mode, &stored, holdRecords);
    } catch (const Poco::Exception& e) {
        return sendError(r.response, 500, "import failed: " + e.displayText());
    } catch (const std::exception& e) {
        return sendError(r.response, 500, std::string("import failed: ") + e.what());
    } catch (...) {
        return sendError(r.response, 500, "import failed");
    }

    int status = 500;
    try {
        if (report->getValue<bool>("ok")) status = 200;
        else if (stored.outcome == StoreResult::Outcome::DiskFull) status = 507;
        else if (stored.outcome == StoreResult::Outcome::Busy) {
            status = 503;
            r.response.set("Retry-After", "1");
        }
        else status = jsonStringOr(report, "phase", "") == "validate" ? 400 : 500;
    } catch (...) {
        status = 500;
    }
    sendJsonObject(r.response, status, report);
}

}  // namespace

bool handleConfigRoutes(ApiRequest& r) {
    if (!(r.at(1, "config") && r.count() == 3)) return false;
    if (r.is("GET") && r.at(2, "export")) {
        exportConfig(r);
        return true;
    }
    if (r.is("POST") && r.at(2, "import")) {
        importConfig(r);
        return true;
    }
    return false;
}

}  // namespace tvq
