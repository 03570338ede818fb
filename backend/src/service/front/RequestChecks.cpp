#include "service/front/RequestChecks.h"

#include "service/front/Cors.h"

#include <Poco/Net/DNS.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetworkInterface.h>
#include <Poco/String.h>

#include <mutex>
#include <set>

namespace tvq {

namespace {

// This machine's own names and addresses; refreshed when a Host is not found, since addresses
// can come and go while the service runs.
class LocalNames {
public:
    bool contains(const std::string& host) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!loaded_ || names_.count(host) == 0) refresh();
        return names_.count(host) > 0;
    }

private:
    void refresh() {
        loaded_ = true;
        names_.clear();
        try {
            names_.insert(Poco::toLower(Poco::Net::DNS::hostName()));
        } catch (...) {
        }
        try {
            for (const auto& nic : Poco::Net::NetworkInterface::list(false, false))
                for (const auto& entry : nic.addressList())
                    names_.insert(Poco::toLower(entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>().toString()));
        } catch (...) {
        }
    }

    std::mutex mutex_;
    bool loaded_ = false;
    std::set<std::string> names_;
};

LocalNames& localNames() {
    static LocalNames names;
    return names;
}

}  // namespace

bool isStateChangingMethod(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool isWebSocketUpgrade(const Poco::Net::HTTPServerRequest& request) {
    try {
        return Poco::icompare(request.get("Upgrade", ""), "websocket") == 0;
    } catch (...) {
        return false;
    }
}

bool originAllowed(const Poco::Net::HTTPRequest& request) {
    if (!request.has("Origin")) return true;
    const std::string origin = request.get("Origin");
    if (cors::isAllowedOrigin(origin)) return true;
    const std::string host = request.get("Host", "");
    if (host.empty()) return false;
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix(scheme);
        if (origin.size() > prefix.size() && Poco::icompare(origin.substr(0, prefix.size()), prefix) == 0)
            return Poco::icompare(origin.substr(prefix.size()), host) == 0;
    }
    return false;
}

std::string hostOnly(const std::string& hostHeader) {
    std::string h = Poco::trim(hostHeader);
    if (!h.empty() && h.front() == '[') {
        const auto close = h.find(']');
        h = close == std::string::npos ? h.substr(1) : h.substr(1, close - 1);
    } else {
        const auto colon = h.find(':');
        // One colon separates the port; more than one is a bare IPv6 address.
        if (colon != std::string::npos && h.find(':', colon + 1) == std::string::npos) h.erase(colon);
    }
    while (!h.empty() && h.back() == '.') h.pop_back();
    return Poco::toLower(h);
}

bool hostIsLocal(const Poco::Net::HTTPServerRequest& request) {
    if (!request.has("Host")) return true;
    const std::string host = hostOnly(request.get("Host"));
    if (host.empty()) return false;
    if (host == "localhost") return true;
    Poco::Net::IPAddress addr;
    if (Poco::Net::IPAddress::tryParse(host, addr)) {
        if (addr.isLoopback()) return true;
        return localNames().contains(Poco::toLower(addr.toString()));
    }
    return localNames().contains(host);
}

}  // namespace tvq
