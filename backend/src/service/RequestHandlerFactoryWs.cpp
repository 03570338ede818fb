// The "/ws" route of the HTTP front: the WebSocket hub, or 404 when the factory was built
// without one.

#include "service/NotFoundHandler.h"
#include "service/RequestHandlerFactory.h"
#include "service/live/WsHandler.h"

namespace tvq {

Poco::Net::HTTPRequestHandler* RequestHandlerFactory::createWsHandler() {
    if (!wsRegistry_) return new NotFoundHandler;
    return new WsHandler(wsRegistry_, storeSnapshot_, discoveryService_, danteController_,
                         livewireController_, nodeManager_, syslogServer_, monitorService_, logger_);
}

}  // namespace tvq
