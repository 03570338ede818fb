// The service's clock: its time zone and offset, so browsers in other zones show the times at
// which its tasks fire as the service sees them.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/RouteSupport.h"
#include "api/ServiceTime.h"

namespace tvq {

bool handleTimeRoutes(ApiRequest& r) {
    if (!(r.count() == 2 && r.is("GET") && r.at(1, "time"))) return false;
    sendJsonObject(r.response, 200, serviceTimeJson(nowUnixSeconds()));
    return true;
}

}  // namespace tvq
