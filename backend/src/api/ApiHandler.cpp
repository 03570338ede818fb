#include "api/ApiHandler.h"

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/SharedExport.h"
#include "automation/HeapAccounting.h"
#include "core/FreeMemory.h"
#include "core/OutsideJson.h"
#include "service/sessions/Roles.h"

#include <Poco/Exception.h>

#include <cstdint>

namespace tvq {

namespace {

// A request that allocated this much (a large body parsed, a big tree, group or export
// answered, an import) hands the memory it freed back to the system when it ends. Without
// that the pages stay with the arena of the worker that served it, and every worker keeps
// its own: a few saves of a large routing group left over a gigabyte. Ordinary requests
// allocate a few kilobytes; giving memory back takes milliseconds.
constexpr std::uint64_t kReleaseAfterAllocatedBytes = 4u * 1024u * 1024u;

struct ReleaseAfterLargeRequest {
    const std::uint64_t allocatedBefore = HeapAccounting::threadAllocatedBytes();
    ~ReleaseAfterLargeRequest() {
        if (HeapAccounting::threadAllocatedBytes() - allocatedBefore >= kReleaseAfterAllocatedBytes)
            releaseFreeMemory();
    }
};

// A writing request counts as it begins and once it has ended, so an export or listing begun
// while it was under way is not handed to a caller who asks after (its answer may reach the
// caller before the handler returns).
struct CountsAsWrite {
    const bool writes;
    explicit CountsAsWrite(bool w) : writes(w) {
        if (writes) noteConfigWrite();
    }
    ~CountsAsWrite() {
        if (writes) noteConfigWrite();
    }
};

void logQuietly(Poco::Logger& logger, const std::string& text) {
    try {
        logger.error(text);
    } catch (...) {
    }
}

using RouteFamily = bool (*)(ApiRequest&);

// Test order of the route table.
constexpr RouteFamily kFamilies[] = {
    &handleSessionRoutes,
    &handleUpdateRoutes,
    &handleDiagnosticRoutes,
    &handleNodeTypeRoutes,
    &handleDeviceRoutes,
    &handleRoutingGroupRoutes,
    &handleTaskRoutes,
    &handleTimeRoutes,
    &handleConfigRoutes,
    &handleNodeRoutes,
    &handleRuleRoutes,
    &handleStoreRoutes,
    &handleSyslogRoutes,
};

}  // namespace

ApiHandler::ApiHandler(std::shared_ptr<Database> database, std::shared_ptr<GlobalVars> globalVars,
                       std::shared_ptr<NodeManager> nodeManager,
                       std::shared_ptr<RuleEngine> ruleEngine, SyslogServer* syslogServer,
                       std::shared_ptr<ValueStore> valueStore, DiscoveryService* discoveryService,
                       DanteController* danteController, LivewireController* livewireController,
                       Poco::Logger& logger) {
    services_.database = std::move(database);
    services_.globalVars = std::move(globalVars);
    services_.nodeManager = std::move(nodeManager);
    services_.ruleEngine = std::move(ruleEngine);
    services_.syslogServer = syslogServer;
    services_.valueStore = std::move(valueStore);
    services_.discoveryService = discoveryService;
    services_.danteController = danteController;
    services_.livewireController = livewireController;
    services_.logger = &logger;
}

bool ApiHandler::route(ApiRequest& r) {
    for (RouteFamily family : kFamilies)
        if (family(r)) return true;
    return false;
}

void ApiHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                               Poco::Net::HTTPServerResponse& response) {
    Poco::Logger& logger = *services_.logger;
    std::string target, method;
    try {
        target = request.getURI();
        method = request.getMethod();
    } catch (const Poco::Exception& e) {
        logQuietly(logger, "ApiHandler URI failed: " + e.displayText());
        sendError(response, 400, "bad request");
        return;
    } catch (...) {
        sendError(response, 400, "bad request");
        return;
    }

    const std::vector<std::string> seg = splitApiPath(target);
    if (seg.size() < 2 || seg[0] != "api") {
        sendError(response, 404, "not found");
        return;
    }

    if (method == "POST" || method == "PUT" || method == "DELETE") {
        if (!requireAdmin(request, response)) return;
    }

    ApiRequest r{request, response, method, target, seg, services_};
    const ReleaseAfterLargeRequest release;
    const CountsAsWrite write{method != "GET" && method != "HEAD" && method != "OPTIONS"};
    try {
        if (route(r)) return;
        sendError(response, 404, "no route for " + method + " " + target);
    } catch (const BodyTooLarge& e) {
        response.set("Connection", "close");
        sendError(response, 413, e.what());
    } catch (const BodyRoomRanOut& e) {
        response.set("Connection", "close");
        response.set("Retry-After", "5");
        sendError(response, 503, e.what());
    } catch (const NumberOutOfRange& e) {
        sendError(response, 400, e.what());
    } catch (const BodyNotUtf8& e) {
        sendError(response, 400, e.what());
    } catch (const JsonTooDeep& e) {
        sendError(response, 400, e.message());
    } catch (const Poco::Exception& e) {
        logQuietly(logger, "ApiHandler exception: " + e.displayText());
        sendError(response, 500, e.displayText());
    } catch (const std::exception& e) {
        logQuietly(logger, std::string("ApiHandler std::exception: ") + e.what());
        sendError(response, 500, e.what());
    } catch (...) {
        sendError(response, 500, "unknown error");
    }
}

}  // namespace tvq
