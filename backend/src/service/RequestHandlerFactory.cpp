/*
 * Chooses the handler for each HTTP request from its method and path. The gates come in a fixed
 * order: preflight, origin of writes and WebSocket upgrades, login and logout, admission of the
 * caller, then the Host header. Only what passes them reaches the WebSocket, health, manifest, API
 * or embedded asset handlers. Beyond the preflight, replies are wrapped in CorsWrapper, refusals
 * included, while the WebSocket handler is returned as it is.
 */
#include "service/RequestHandlerFactory.h"

#include "api/ApiHandler.h"
#include "service/front/Cors.h"
#include "service/EmbeddedAssets.h"
#include "service/ForbiddenHandler.h"
#include "service/HealthHandler.h"
#include "service/sessions/Caller.h"
#include "service/sessions/LoginHandler.h"
#include "service/sessions/LogoutHandler.h"
#include "service/ManifestHandler.h"
#include "service/NotFoundHandler.h"
#include "service/front/RequestChecks.h"
#include "service/sessions/SessionAuth.h"
#include "service/sessions/UnauthorizedHandler.h"
#include "service/live/WsStoreSnapshot.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerRequest.h>

namespace tvq {

namespace {

std::string clientText(const Poco::Net::HTTPServerRequest& request) {
    return request.clientAddress().toString();
}

}  // namespace

// Services passed as shared pointers are kept alive by the factory; those passed as raw pointers
// must outlive it. storeSnapshot_ is built from the member valueStore_, as the parameter has been
// moved from by then. Members are initialised in the order of their declaration, so valueStore_
// must be declared before storeSnapshot_.
RequestHandlerFactory::RequestHandlerFactory(
    const Poco::Util::AbstractConfiguration& config, Poco::Logger& logger,
    std::shared_ptr<Database> database, std::shared_ptr<GlobalVars> globalVars,
    std::shared_ptr<NodeManager> nodeManager, std::shared_ptr<RuleEngine> ruleEngine,
    SyslogServer* syslogServer, std::shared_ptr<ValueStore> valueStore,
    DiscoveryService* discoveryService, DanteController* danteController,
    LivewireController* livewireController, std::shared_ptr<WsRegistry> wsRegistry,
    MonitorService* monitorService)
    : logger_(logger),
      database_(std::move(database)),
      globalVars_(std::move(globalVars)),
      nodeManager_(std::move(nodeManager)),
      ruleEngine_(std::move(ruleEngine)),
      syslogServer_(syslogServer),
      valueStore_(std::move(valueStore)),
      discoveryService_(discoveryService),
      danteController_(danteController),
      livewireController_(livewireController),
      wsRegistry_(std::move(wsRegistry)),
      storeSnapshot_(valueStore_ ? std::make_shared<WsStoreSnapshot>(valueStore_) : nullptr),
      monitorService_(monitorService) {
    try {
        // A missing key gives true; a value that is no boolean throws and also ends as true, with
        // a warning.
        logRequests_ = config.getBool("http.logRequests", true);
    } catch (const Poco::Exception& e) {
        logRequests_ = true;
        logger_.warning("Read http.logRequests failed: " + e.displayText());
    } catch (...) {
        logRequests_ = true;
    }
}

// Returns a new handler that the Poco server owns and deletes after the request. The caller's
// identity is worked out only for API and WebSocket paths that are not public.
Poco::Net::HTTPRequestHandler* RequestHandlerFactory::createRequestHandler(
    const Poco::Net::HTTPServerRequest& request) {
    std::string uri, method;
    try {
        uri = request.getURI();
        method = request.getMethod();
    } catch (const Poco::Exception& e) {
        logger_.error("Request::getURI/Method failed: " + e.displayText());
        return new NotFoundHandler;
    } catch (...) {
        logger_.error("Request::getURI/Method failed (unknown).");
        return new NotFoundHandler;
    }

    if (logRequests_) {
        // A failure to log must not cost the client its reply, so it is swallowed here and at the
        // gates below.
        try {
            logger_.information(method + " " + uri);
        } catch (...) {
        }
    }

    // Browsers send preflights without credentials, so they have to be answered before any
    // admission check.
    if (method == "OPTIONS") return new CorsPreflightHandler;

    const std::string path = uri.substr(0, uri.find('?'));
    const bool isLogin = path == "/api/login" || path == "/api/login/";
    const bool isLogout = path == "/api/logout" || path == "/api/logout/";
    // These paths skip the admission and Host checks. Those under "/api/" still pass the origin
    // check when the method changes state.
    const bool isPublic = path == "/api/me" || path == "/api/me/" || path == "/health" ||
                          path == "/health/" || path == "/api/manifest" || path == "/api/manifest/";
    // The slash is part of the prefix: "/api/x" and "/api" match, "/apix" does not and is looked
    // up among the embedded assets.
    const bool isApi = (path.size() >= 5 && path.compare(0, 5, "/api/") == 0) || path == "/api";
    // A WebSocket upgrade is a GET, which the test for state-changing methods does not cover, and
    // browsers open WebSockets across sites. The origin check therefore names upgrades separately.
    const bool isWs = path == "/ws" || path == "/ws/";

    // A page of another site open in a local browser must not drive the API through it.
    if ((isApi || isWs || isLogin || isLogout) &&
        (isStateChangingMethod(method) || (isWs && isWebSocketUpgrade(request))) &&
        !originAllowed(request)) {
        try {
            logger_.warning("Blocked cross-origin " + method + " " + path + " from " +
                            clientText(request) + " (Origin " + request.get("Origin", "") + ")");
        } catch (...) {
        }
        return new CorsWrapper(new ForbiddenHandler("origin not allowed"));
    }

    // Placed before the admission check, since a caller who is not logged in yet must be able to
    // reach the login. The origin check above has already applied.
    if (isLogin) return new CorsWrapper(new LoginHandler(logger_));
    if (isLogout) return new CorsWrapper(new LogoutHandler);

    if ((isApi || isWs) && !isPublic) {
        const Caller caller = callerOf(request);
        if (!caller.admitted()) {
            try {
                logger_.warning("Blocked unauthorized " + method + " " + path + " from " +
                                clientText(request));
            } catch (...) {
            }
            // The flag tells the handler whether the caller was turned away because no password is
            // set, or for lack of a login.
            return new CorsWrapper(
                new UnauthorizedHandler(caller.blockedWithoutPassword()));
        }
        // Loopback admits without login, so a foreign name rebound to 127.0.0.1 must not pass.
        if (caller.thisMachine && !hostIsLocal(request) && caller.liveSession().empty()) {
            try {
                logger_.warning("Blocked foreign Host " + request.get("Host", "") + " for " +
                                method + " " + path + " from " + clientText(request));
            } catch (...) {
            }
            return new CorsWrapper(new ForbiddenHandler("host not allowed"));
        }
    }

    // Reached only after the origin, admission and Host checks, so no socket is opened for a
    // refused caller.
    if (isWs) return createWsHandler();

    Poco::Net::HTTPRequestHandler* handler = nullptr;
    if (path == "/health" || path == "/health/") {
        handler = new HealthHandler;
    } else if (path == "/api/manifest" || path == "/api/manifest/") {
        // Tested before isApi, because this path also begins with "/api/" and would otherwise go
        // to the API handler. "/api/me" has no branch of its own and does go there.
        handler = new ManifestHandler;
    } else if (isApi) {
        handler = new ApiHandler(database_, globalVars_, nodeManager_, ruleEngine_, syslogServer_,
                                 valueStore_, discoveryService_, danteController_,
                                 livewireController_, logger_);
    } else {
        // Gets the full URI, query included; a null result means that no asset matches and turns
        // into a 404.
        handler = embedded::handlerFor(uri);
        if (!handler) handler = new NotFoundHandler;
    }
    return new CorsWrapper(handler);
}

}  // namespace tvq
