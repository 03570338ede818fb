#include "service/sessions/Roles.h"

#include "service/sessions/AuthReplies.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace tvq {

namespace {

std::atomic<bool> standaloneAdmin{true};

std::mutex proxiesMutex;
std::shared_ptr<const std::vector<Poco::Net::IPAddress>> trustedProxies =
    std::make_shared<const std::vector<Poco::Net::IPAddress>>();

Role roleFromHeader(const Poco::Net::HTTPRequest& request) {
    const std::string value = Poco::toLower(request.get("X-Norvelcom-Role", ""));
    if (value == "admin") return Role::Admin;
    if (value == "operator") return Role::Operator;
    if (value == "viewer") return Role::Viewer;
    return Role::None;
}

}  // namespace

bool isTrustedProxy(const Poco::Net::IPAddress& address) {
    std::shared_ptr<const std::vector<Poco::Net::IPAddress>> list;
    {
        std::lock_guard<std::mutex> lock(proxiesMutex);
        list = trustedProxies;
    }
    for (const auto& proxy : *list)
        if (proxy == address) return true;
    return false;
}

bool fromTrustedProxy(const Poco::Net::HTTPServerRequest& request) {
    try {
        return isTrustedProxy(request.clientAddress().host());
    } catch (...) {
        return false;
    }
}

bool proxyNamesKnownRole(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer) {
    try {
        return head.has("X-Norvelcom-Role") && isTrustedProxy(peer) && roleFromHeader(head) != Role::None;
    } catch (...) {
        return false;
    }
}

bool proxyNamesKnownRole(const Poco::Net::HTTPServerRequest& request) {
    try {
        return proxyNamesKnownRole(request, request.clientAddress().host());
    } catch (...) {
        return false;
    }
}

const char* roleName(Role role) {
    switch (role) {
        case Role::Admin: return "admin";
        case Role::Operator: return "operator";
        case Role::Viewer: return "viewer";
        default: return "none";
    }
}

void setStandaloneAdmin(bool flag) {
    standaloneAdmin.exchange(flag);
}

void setTrustedProxies(const std::vector<Poco::Net::IPAddress>& proxies) {
    auto list = std::make_shared<const std::vector<Poco::Net::IPAddress>>(proxies);
    std::lock_guard<std::mutex> lock(proxiesMutex);
    trustedProxies = std::move(list);
}

std::vector<Poco::Net::IPAddress> parseProxyList(const std::string& text) {
    std::vector<Poco::Net::IPAddress> out;
    Poco::StringTokenizer tok(text, ", \t",
                              Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
    for (const std::string& item : tok) {
        Poco::Net::IPAddress addr;
        if (!Poco::Net::IPAddress::tryParse(item, addr))
            throw Poco::InvalidArgumentException("not an IP address", item);
        out.push_back(addr);
    }
    return out;
}

Role requestRole(const Poco::Net::HTTPServerRequest& request) {
    try {
        if (request.has("X-Norvelcom-Role") && fromTrustedProxy(request)) return roleFromHeader(request);
        return standaloneAdmin.load() ? Role::Admin : Role::None;
    } catch (...) {
        return Role::None;
    }
}

Role headRole(const Poco::Net::HTTPRequest& head, const Poco::Net::IPAddress& peer) {
    try {
        if (head.has("X-Norvelcom-Role") && isTrustedProxy(peer)) return roleFromHeader(head);
        return standaloneAdmin.load() ? Role::Admin : Role::None;
    } catch (...) {
        return Role::None;
    }
}

std::string requestUser(const Poco::Net::HTTPServerRequest& request) {
    try {
        if (!fromTrustedProxy(request)) return {};
        return request.get("X-Norvelcom-User", "");
    } catch (...) {
        return {};
    }
}

bool requireAdmin(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    if (requestRole(request) == Role::Admin) return true;
    // The body is left unread: the connection closes after the answer, and the HTTP front
    // reads the rest meanwhile, without holding a worker for it.
    try {
        response.set("Connection", "close");
    } catch (...) {
    }
    sendAuthJson(response, 403, R"({"ok":false,"error":"admin role required"})");
    return false;
}

}  // namespace tvq
