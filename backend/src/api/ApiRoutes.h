#pragma once
// The route families of the REST API, tested by the dispatcher in this order. Each returns true
// when it has answered the request; false lets the next family try.

#include "api/ApiRequest.h"

namespace tvq {

// health, me, password (and the update and diagnostic routes once those services exist)
bool handleSessionRoutes(ApiRequest& r);
// update check and run
bool handleUpdateRoutes(ApiRequest& r);
// device login diagnostics (POST /api/_debug/dhd-auth-probe)
bool handleDiagnosticRoutes(ApiRequest& r);
// node kinds (GET /api/node-types)
bool handleNodeTypeRoutes(ApiRequest& r);
// device pickers, network interfaces, discovery, RAVENNA, Livewire, Dante
bool handleDeviceRoutes(ApiRequest& r);
// the discovery and Livewire families, reached through handleDeviceRoutes
bool handleDiscoveryRoutes(ApiRequest& r);
bool handleLivewireRoutes(ApiRequest& r);
bool handleRoutingGroupRoutes(ApiRequest& r);
// scheduled tasks, and when a cron expression fires next
bool handleTaskRoutes(ApiRequest& r);
// the service's time zone and offset (GET /api/time)
bool handleTimeRoutes(ApiRequest& r);
// configuration export and import
bool handleConfigRoutes(ApiRequest& r);
bool handleNodeRoutes(ApiRequest& r);
// script rules, global variables, log rows
bool handleRuleRoutes(ApiRequest& r);
bool handleStoreRoutes(ApiRequest& r);
bool handleSyslogRoutes(ApiRequest& r);

}  // namespace tvq
