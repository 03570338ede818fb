#pragma once
// Who a request head comes from, as the front tells it before any handler runs: a caller the
// service admits (loopback, a trusted proxy naming a role the handlers admit, a live session)
// has its body read at the pace of any upload; everyone else is a stranger, whose request is
// timed as a whole. And whom its spooled body is charged to.

#include "service/front/SpoolBudget.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/IPAddress.h>

#include <string>

namespace tvq {

bool admittedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);

// The caller a spooled body counts against: its live session (whatever address it comes
// from), else the user a trusted proxy names for a role the handlers admit, else its address;
// beside it its client (shareClient). Only privilegedCaller may take the reserve.
SpoolBudget::Caller spoolCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);

// The 401 body for a request whose login is missing or ended, as the API answers it.
std::string loginRefusalBody(const Poco::Net::HTTPRequest& head);

} // namespace tvq
