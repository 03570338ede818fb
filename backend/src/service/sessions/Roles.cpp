/*
 * Keeps two process-wide settings, the standalone admin flag and the list of trusted proxy
 * addresses, and turns role names into roles and back. Addresses are put in plain form both when
 * the list is set and when one is looked up, so the two sides compare alike. The admin gate takes
 * the request's role from callerOf and, for anything but admin, sends the 403 itself, so whoever
 * called it must return without writing an answer of its own.
 */
#include "service/sessions/Roles.h"

#include "service/sessions/AuthReplies.h"
#include "service/sessions/Caller.h"
#include "service/sessions/ClientNetwork.h"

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
// Never null, and a published list is never changed: a new setting swaps the pointer, so a reader
// that has copied it can walk its list without the mutex.
std::shared_ptr<const std::vector<Poco::Net::IPAddress>> trustedProxies =
    std::make_shared<const std::vector<Poco::Net::IPAddress>>();

}  // namespace

bool isTrustedProxy(const Poco::Net::IPAddress& address) {
    std::shared_ptr<const std::vector<Poco::Net::IPAddress>> list;
    {
        std::lock_guard<std::mutex> lock(proxiesMutex);
        list = trustedProxies;
    }
    const Poco::Net::IPAddress plain = plainAddress(address);
    for (const auto& proxy : *list)
        if (proxy == plain) return true;
    return false;
}

Role roleNamed(const std::string& text) {
    const std::string value = Poco::toLower(text);
    if (value == "admin") return Role::Admin;
    if (value == "operator") return Role::Operator;
    if (value == "viewer") return Role::Viewer;
    return Role::None;
}

Role standaloneRole() {
    return standaloneAdmin.load() ? Role::Admin : Role::None;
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
    std::vector<Poco::Net::IPAddress> plain;
    for (const auto& proxy : proxies) plain.push_back(plainAddress(proxy));
    auto list = std::make_shared<const std::vector<Poco::Net::IPAddress>>(std::move(plain));
    std::lock_guard<std::mutex> lock(proxiesMutex);
    trustedProxies = std::move(list);
}

std::vector<Poco::Net::IPAddress> parseProxyList(const std::string& text) {
    std::vector<Poco::Net::IPAddress> out;
    // Commas and blanks both separate, and empty items are dropped: "a,, b" gives two items, and
    // an empty text gives an empty list, which trusts nobody.
    Poco::StringTokenizer tok(text, ", \t",
                              Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
    for (const std::string& item : tok) {
        Poco::Net::IPAddress addr;
        // One bad item fails the whole text; the addresses parsed before it are discarded with the
        // throw.
        if (!Poco::Net::IPAddress::tryParse(item, addr))
            throw Poco::InvalidArgumentException("not an IP address", item);
        out.push_back(addr);
    }
    return out;
}

bool requireAdmin(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    if (callerOf(request).role == Role::Admin) return true;
    // The body is left unread: the connection closes after the answer, and the HTTP front
    // reads the rest meanwhile, without holding a worker for it.
    try {
        // A failure to set the header is swallowed so that the 403 still goes out.
        response.set("Connection", "close");
    } catch (...) {
    }
    sendAuthJson(response, 403, R"({"ok":false,"error":"admin role required"})");
    return false;
}

}  // namespace tvq
