#include "service/sessions/DeviceCookie.h"

#include "core/ServiceKey.h"

#include <Poco/DigestEngine.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/NumberParser.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace tvq::DeviceCookie {

namespace {

constexpr std::size_t kIdBytes = 16;
constexpr std::int64_t kClockDrift = 60;

std::string hex(const unsigned char* data, std::size_t size)
{
    return Poco::DigestEngine::digestToHex(Poco::DigestEngine::Digest(data, data + size));
}

// "<id>.<issued>": what the MAC covers.
std::string signedPart(const std::string& id, std::int64_t issued)
{
    return id + "." + std::to_string(issued);
}

std::string macOf(const std::string& part)
{
    const ServiceKey::Bytes mac = ServiceKey::mac(kPurpose, part);
    return hex(mac.data(), mac.size());
}

} // namespace

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string issue(std::int64_t issued)
{
    unsigned char id[kIdBytes];
    if (RAND_bytes(id, sizeof id) != 1)
        throw std::runtime_error("device cookie: no random bytes");
    const std::string part = signedPart(hex(id, sizeof id), issued);
    return part + "." + macOf(part);
}

std::string deviceOf(const std::string& value, std::int64_t at)
{
    const auto lastDot = value.rfind('.');
    if (lastDot == std::string::npos)
        return {};
    const std::string part = value.substr(0, lastDot);
    const std::string mac = value.substr(lastDot + 1);
    const std::string expected = macOf(part);
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
        return {};
    // Signed by this service, so well formed; read anyway as if it were not.
    const auto dot = part.find('.');
    if (dot != kIdBytes * 2)
        return {};
    Poco::Int64 issued = 0;
    if (!Poco::NumberParser::tryParse64(part.substr(dot + 1), issued))
        return {};
    if (issued > at + kClockDrift || at - issued > kLifetimeSeconds)
        return {};
    return part.substr(0, dot);
}

std::string deviceOf(const Poco::Net::HTTPServerRequest& request)
{
    try {
        Poco::Net::NameValueCollection cookies;
        request.getCookies(cookies);
        const std::string value = cookies.get(kName, "");
        return value.empty() ? std::string() : deviceOf(value, now());
    } catch (...) {
        return {};
    }
}

Poco::Net::HTTPCookie make()
{
    Poco::Net::HTTPCookie cookie(kName, issue(now()));
    cookie.setPath("/");
    cookie.setHttpOnly(true);
    cookie.setSameSite(Poco::Net::HTTPCookie::SAME_SITE_LAX);
    cookie.setMaxAge(static_cast<int>(kLifetimeSeconds));
    return cookie;
}

} // namespace tvq::DeviceCookie
