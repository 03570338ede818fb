#pragma once
// Who a request head comes from, as the front tells it before any handler runs: a caller the
// service admits (Caller::admitted: this machine, a trusted proxy naming a role the handlers
// admit, a live session) has its body read at the pace of any upload; everyone else is a
// stranger, whose request is timed as a whole. And whom its spooled body is charged to.

#include "service/front/ConnectionShares.h"
#include "service/front/SpoolBudget.h"
#include "service/sessions/Caller.h"

#include <Poco/Net/HTTPRequest.h>

#include <string>

namespace tvq {

// The caller a spooled body counts against: the user a trusted proxy names for a role the
// handlers admit (whatever session its browser may also carry), else its live session (whatever
// address it comes from), else its address; beside it its client (Caller::clientShare). Only a
// privileged caller may take the reserve.
SpoolBudget::Caller spoolCaller(const Caller& caller);

// Whom a connection of this caller counts against (HttpFront::setConnectionLogin): the login of
// the browser its standing device cookie names, else of its live session; without one, a login
// being made (a request to "/api/login"), else the address's other callers without a login.
ConnectionShares::Holder connectionLogin(const Poco::Net::HTTPRequest& head, const Caller& caller);

// The 401 body for a request whose login is missing or ended, as the API answers it.
std::string loginRefusalBody(const Poco::Net::HTTPRequest& head);

} // namespace tvq
