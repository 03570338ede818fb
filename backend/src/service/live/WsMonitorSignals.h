#pragma once
#include "service/live/WsCaller.h"
#include "service/live/WsRegistry.h"

#include <Poco/JSON/Object.h>

#include <string>

namespace tvq {

class MonitorService;

// The audio monitor's signalling on a browser connection: "tolvareen.monitor.start",
// ".answer", ".ice" and ".stop". Returns true when the type was one of them (handled or
// ignored for a missing member). The monitor's replies reach the browser through the
// subscriber's queue for as long as the connection lives. Only a caller with the admin role
// (the role every REST change needs) may start a session; others get "admin role required".
bool handleMonitorMessage(MonitorService* monitor, const WsRegistry::SubscriberPtr& subscriber, const WsCaller& caller,
                          const std::string& type, const Poco::JSON::Object::Ptr& msg);

} // namespace tvq
