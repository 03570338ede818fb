/*
 * Judges HTTP requests by their method and their Host, Origin and Upgrade headers. The checks
 * stand alone and keep no state, except that hostIsLocal strips the Host with hostOnly and may
 * then ask one process-wide set of this machine's names, guarded by a mutex. validHostField tests
 * only the form of a Host, not whose it is. hostOnly does the reverse: it takes the host out of
 * whatever it is given and refuses nothing.
 */
#include "service/front/RequestChecks.h"

#include "service/front/Cors.h"

#include <Poco/Net/DNS.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetworkInterface.h>
#include <Poco/String.h>

#include <algorithm>
#include <cctype>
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
        // A miss rebuilds the whole set while the lock is held, so an unknown host costs a name
        // query and an interface scan; a hit costs one lookup.
        if (!loaded_ || names_.count(host) == 0) refresh();
        return names_.count(host) > 0;
    }

private:
    void refresh() {
        loaded_ = true;
        names_.clear();
        // Each source has its own try: if one fails, the names of the other still count. A name
        // that could not be read is simply not local.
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

bool hexDigits(std::string_view text) {
    // all_of is true for an empty range, hence the test for empty. The cast matters because
    // isxdigit is undefined for negative char values.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// reg-name of RFC 3986: unreserved, sub-delims and percent-encoded octets; an IPv4 address is one too.
bool regName(std::string_view name) {
    static const std::string_view kMarks = "-._~!$&'()*+,;=";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '%') {
            // "%41" passes and i moves to its last digit, the loop stepping past it; "%4" is cut
            // short and fails.
            if (i + 2 >= name.size() || !hexDigits(name.substr(i + 1, 2))) return false;
            i += 2;
        } else if (!std::isalnum(static_cast<unsigned char>(c)) && kMarks.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// What stands between the brackets of an IP-literal: an IPv6 address (no zone), or IPvFuture
// ("v", its version in hex, ".", then unreserved, sub-delims and ":").
bool ipLiteral(std::string_view literal) {
    // "v1.a:b" has version "1" and rest "a:b"; "v.a" fails for want of a version, "v1." for want
    // of a rest.
    if (!literal.empty() && (literal.front() == 'v' || literal.front() == 'V')) {
        const auto dot = literal.find('.');
        if (dot == std::string_view::npos || dot + 1 == literal.size() || !hexDigits(literal.substr(1, dot - 1)))
            return false;
        const auto rest = literal.substr(dot + 1);
        return rest.find('%') == std::string_view::npos &&
               std::all_of(rest.begin(), rest.end(), [](char c) { return c == ':' || regName({&c, 1}); });
    }
    Poco::Net::IPAddress address;
    // A zone, as in "fe80::1%eth0", is refused before parsing. The family test keeps an IPv4
    // address out of brackets.
    return literal.find('%') == std::string_view::npos &&
           Poco::Net::IPAddress::tryParse(std::string(literal), address) &&
           address.family() == Poco::Net::AddressFamily::IPv6;
}

}  // namespace

bool validHostField(std::string_view value) {
    // Keeps its leading colon, so that "[::1]x" fails below: "[::1]:8080" leaves ":8080", but here
    // "x" is left.
    std::string_view port;
    if (!value.empty() && value.front() == '[') {
        const auto close = value.find(']');
        if (close == std::string_view::npos || !ipLiteral(value.substr(1, close - 1))) return false;
        port = value.substr(close + 1);
    } else {
        const auto colon = value.find(':');
        const std::string_view host = value.substr(0, colon);
        if (colon != std::string_view::npos) port = value.substr(colon);
        // An http URI's host is never empty (RFC 9110 4.2.1).
        if (host.empty() || !regName(host)) return false;
    }
    if (port.empty()) return true;
    // A lone ":" passes, as the generic URI syntax lets a port be empty.
    return port.front() == ':' &&
           std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool implementedMethod(std::string_view method) {
    for (const std::string_view known : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"})
        if (method == known) return true;
    return false;
}

bool isStateChangingMethod(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool isWebSocketUpgrade(const Poco::Net::HTTPServerRequest& request) {
    try {
        // The whole value is compared, so a list such as "h2c, websocket" does not count.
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

// "[::1]:8080" gives "::1" and "Box.:80" gives "box": trailing dots go last, after the port that
// hid them.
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
        // The parsed address is printed again, so that different spellings of one IPv6 address
        // find the same entry.
        return localNames().contains(Poco::toLower(addr.toString()));
    }
    // The name is not resolved, only compared with this machine's own: a foreign name pointing
    // here is not found.
    return localNames().contains(host);
}

}  // namespace tvq
