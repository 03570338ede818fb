#include "service/live/WsCaller.h"

namespace tvq {

WsCaller wsCallerOf(const Poco::Net::HTTPServerRequest& request) {
    WsCaller caller;
    caller.role = requestRole(request);
    const std::string user = requestUser(request);
    if (!user.empty()) {
        caller.client = "user " + user;
        return caller;
    }
    try {
        caller.client = "address " + request.clientAddress().host().toString();
    } catch (...) {
        caller.client = "address unknown";
    }
    return caller;
}

} // namespace tvq
