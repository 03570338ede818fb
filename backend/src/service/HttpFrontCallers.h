#pragma once
// Who a request head comes from, as the front tells it before any handler runs: a caller the
// service admits (loopback, a trusted proxy naming a role the handlers admit, a live session)
// has its body read at the pace of any upload; everyone else is a stranger, whose request is
// timed as a whole.

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/IPAddress.h>

namespace tvq {

bool admittedCaller(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer);

} // namespace tvq
