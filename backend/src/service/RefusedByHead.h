#pragma once
// Whether the handler a request reaches will refuse it whatever its body holds, told from the head
// alone before the front reads the body: a caller that is not let in (401, 403 without a password),
// a write from a foreign page (403), a change to the API without the admin role (403), no API
// route at all (404). The front then reads none of the body, neither into memory nor into a spool
// file, and the handler answers as always. Mirrors RequestHandlerFactory and the REST dispatcher's
// gate; a request it does not know to be refused is read as always.

#include "service/sessions/Caller.h"

#include <Poco/Net/HTTPRequest.h>

namespace tvq {

bool refusedByHead(const Poco::Net::HTTPRequest& head, const Caller& caller);

} // namespace tvq
