#include "service/sessions/ForwardedClient.h"

#include <Poco/Net/MessageHeader.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <vector>

namespace tvq {

namespace {

// Every value of a field the head carries, in order, as one comma-separated list.
std::optional<std::string> joinedField(const Poco::Net::HTTPRequest& head, const std::string& name)
{
    std::optional<std::string> joined;
    for (const auto& [field, value] : head) {
        if (Poco::icompare(field, name) != 0)
            continue;
        joined = joined ? *joined + "," + value : value;
    }
    return joined;
}

// The last element of a list; "" when the list ends in an empty one ("a, ").
std::string lastElement(const std::string& list)
{
    if (Poco::trim(list).empty() || Poco::trim(list).back() == ',')
        return {};
    std::vector<std::string> elements;
    Poco::Net::MessageHeader::splitElements(list, elements, false);
    return elements.empty() ? std::string() : Poco::trim(elements.back());
}

bool validPort(const std::string& text)
{
    unsigned port = 0;
    return !text.empty() && text.size() <= 5 && Poco::NumberParser::tryParseUnsigned(text, port) && port <= 65535;
}

// An address as proxies write it: "192.0.2.7", "2001:db8::7", "[2001:db8::7]", and either of
// the last with a ":port" after it, the IPv4 one too ("192.0.2.7:4711").
std::optional<Poco::Net::IPAddress> nodeAddress(const std::string& text)
{
    Poco::Net::IPAddress address;
    std::string host = text;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !validPort(rest.substr(1))))
            return std::nullopt;
        host = host.substr(1, close - 1);
        if (host.find(':') == std::string::npos)
            return std::nullopt; // brackets hold IPv6 only
    } else if (const auto colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        if (!validPort(host.substr(colon + 1)))
            return std::nullopt;
        host = host.substr(0, colon);
    }
    if (host.empty() || !Poco::Net::IPAddress::tryParse(host, address))
        return std::nullopt;
    return address;
}

} // namespace

std::optional<Poco::Net::IPAddress> forwardedClient(const Poco::Net::HTTPRequest& head)
{
    try {
        if (const auto list = joinedField(head, "X-Forwarded-For"))
            return nodeAddress(lastElement(*list));
        if (const auto list = joinedField(head, "Forwarded")) {
            const std::string element = lastElement(*list);
            Poco::Net::NameValueCollection pairs;
            Poco::Net::MessageHeader::splitParameters(element.begin(), element.end(), pairs);
            if (!pairs.has("for"))
                return std::nullopt;
            return nodeAddress(pairs.get("for"));
        }
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace tvq
