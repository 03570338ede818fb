#include "service/front/HttpFrontCallers.h"

#include "core/Utf8Cut.h"
#include "service/sessions/AuthReplies.h"
#include "service/sessions/DeviceCookie.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/Net/NameValueCollection.h>

namespace tvq {

std::string loginRefusalBody(const Poco::Net::HTTPRequest& head)
{
    Poco::Net::NameValueCollection cookies;
    try {
        head.getCookies(cookies);
    } catch (...) {
    }
    return loginRequiredBody(cookies.get(SessionAuth::kCookieName, ""));
}

SpoolBudget::Caller spoolCaller(const Caller& caller)
{
    const std::string address = caller.address.toString();
    const bool privileged = caller.privileged();
    const std::string client = caller.clientShare();
    try {
        if (caller.vouched()) {
            // Every user behind a proxy shares its address: its user is the caller.
            const std::string shown = caller.user.substr(0, utf8CutLength(caller.user, 64));
            return {"proxy " + address + " user " + caller.user, "user \"" + shown + "\" via " + address, privileged,
                    client};
        }
        if (const std::string token = caller.liveSession(); !token.empty())
            return {"session " + token, "a session from " + address, privileged, client};
    } catch (...) {
    }
    return {"address " + address, address, privileged, client};
}

ConnectionShares::Holder connectionLogin(const Poco::Net::HTTPRequest& head, const Caller& caller)
{
    try {
        if (caller.needsLogin()) {
            // The browser, while its device cookie stands: logging in again from it gives no more.
            if (const std::string device = DeviceCookie::deviceOf(head); !device.empty())
                return {"device " + device, true};
            if (const std::string token = caller.liveSession(); !token.empty())
                return {"session " + token, true};
        }
        // A new browser's login is on its way to a login: callers that only look around do not
        // keep it out.
        const std::string path = head.getURI().substr(0, head.getURI().find('?'));
        if (path == "/api/login" || path == "/api/login/")
            return {"logging in", false, "logins being checked"};
    } catch (...) {
    }
    return {};
}

} // namespace tvq
