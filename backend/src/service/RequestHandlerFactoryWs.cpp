// The "/ws" route of the HTTP front. The WebSocket hub is not part of this build yet, so the
// path answers 404 like any path that nothing serves.

#include "service/NotFoundHandler.h"
#include "service/RequestHandlerFactory.h"

namespace tvq {

Poco::Net::HTTPRequestHandler* RequestHandlerFactory::createWsHandler() {
    return new NotFoundHandler;
}

}  // namespace tvq
