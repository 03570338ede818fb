#pragma once
// The route families of the REST API, tested by the dispatcher in this order. Each returns true
// when it has answered the request; false lets the next family try.

#include "api/ApiRequest.h"

namespace tvq {

// health, me, password (and the update and diagnostic routes once those services exist)
bool handleSessionRoutes(ApiRequest& r);

}  // namespace tvq
