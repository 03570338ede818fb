#include "service/front/WorkerUser.h"

#include "service/front/HttpFrontCallers.h"
#include "service/sessions/ClientNetwork.h"

namespace tvq {

WorkerUser workerUser(const Poco::Net::HTTPRequest& head, const Caller& caller)
{
    // The same caller a spooled body counts against (its session, its proxied user), except that a
    // caller known by its address alone counts as its client network.
    std::string key = spoolCaller(caller).key;
    const bool byAddress = key.rfind("address ", 0) == 0;
    if (byAddress)
        key = "network " + clientNetwork(caller.address);
    // A browser logged in on this machine is a user like any other: its session is no
    // administrator's tool.
    const bool session = !byAddress && !caller.vouched();
    const bool administrator = caller.privileged() && !session;
    const std::string& uri = head.getURI();
    const std::string path = uri.substr(0, uri.find('?'));
    const bool health = path == "/health" || path == "/health/";
    return {{std::move(key), administrator || health}, byAddress};
}

} // namespace tvq
