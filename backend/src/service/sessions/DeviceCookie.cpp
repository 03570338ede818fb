/*
 * Makes, checks and renews the signed device cookie, whose value is the id and copy digits, a dot,
 * the issue time, a dot and the MAC. A request's cookie passes two checks: read() tests signature
 * and age from the value alone, then DeviceRenewals tells whether it is still one of its device's
 * standing cookies. renew() puts the brought cookie through both, issues a new value and records
 * it before the cookie is handed back.
 */
#include "service/sessions/DeviceCookie.h"

#include "core/ServiceKey.h"
#include "service/sessions/DeviceRenewals.h"
#include "service/sessions/SessionAuth.h"

#include <Poco/DigestEngine.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/NumberParser.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <stdexcept>

namespace tvq::DeviceCookie {

namespace {

constexpr std::size_t kIdBytes = 16;
// Beside the device id, each cookie's own: two renewals within a second are still two cookies.
constexpr std::size_t kCopyBytes = 8;
constexpr std::int64_t kClockDrift = 60;

std::string hex(const unsigned char* data, std::size_t size)
{
    return Poco::DigestEngine::digestToHex(Poco::DigestEngine::Digest(data, data + size));
}

std::string randomHex(std::size_t bytes)
{
    // Sized for the longer of the two uses, so a larger request throws before RAND_bytes could
    // write past the end.
    unsigned char buffer[kIdBytes];
    if (bytes > sizeof buffer || RAND_bytes(buffer, static_cast<int>(bytes)) != 1)
        throw std::runtime_error("device cookie: no random bytes");
    return hex(buffer, bytes);
}

// "<id><copy>.<issued>": what the cookie shows.
std::string signedPart(const std::string& id, std::int64_t issued)
{
    return id + "." + std::to_string(issued);
}

// Over the generation too ("$" is in no salt), so a password change spends every cookie.
std::string macOf(const std::string& part, const std::string& generation)
{
    const ServiceKey::Bytes mac = ServiceKey::mac(kPurpose, generation + "$" + part);
    return hex(mac.data(), mac.size());
}

std::string cookieValue(const Poco::Net::HTTPRequest& request)
{
    try {
        Poco::Net::NameValueCollection cookies;
        request.getCookies(cookies);
        return cookies.get(kName, "");
    } catch (...) {
        return {};
    }
}

// The request's cookie as it stands now: signed under the password that stands, not spent.
Signed standing(const Poco::Net::HTTPRequest& request)
{
    const std::string value = cookieValue(request);
    if (value.empty())
        return {};
    // The signature is checked first because presented() can change the record: a renewed cookie
    // shown there becomes current and spends the one before.
    Signed cookie = read(value, now(), SessionAuth::passwordGeneration());
    if (cookie.device.empty() || !DeviceRenewals::shared().presented(cookie.device, {cookie.issued, cookie.mac}))
        return {};
    return cookie;
}

} // namespace

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string issue(std::int64_t issued, const std::string& generation, const std::string& device)
{
    // The id stays across renewals while the copy part is drawn anew: 32 + 16 = 48 hex digits
    // before the first dot.
    const std::string id = device.empty() ? randomHex(kIdBytes) : device;
    const std::string part = signedPart(id + randomHex(kCopyBytes), issued);
    return part + "." + macOf(part, generation);
}

Signed read(const std::string& value, std::int64_t at, const std::string& generation)
{
    if (generation.empty())
        return {}; // no password: nothing it proved
    // The signed part holds a dot of its own, so only the last one marks where the MAC begins.
    const auto lastDot = value.rfind('.');
    if (lastDot == std::string::npos)
        return {};
    const std::string part = value.substr(0, lastDot);
    const std::string mac = value.substr(lastDot + 1);
    const std::string expected = macOf(part, generation);
    // CRYPTO_memcmp takes equally long wherever the bytes differ, but compares one given length,
    // so the sizes must match first.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
        return {};
    // Signed by this service, so well formed; read anyway as if it were not.
    const auto dot = part.find('.');
    // (16 + 8) * 2 = 48; a part without a dot gives npos and fails here too.
    if (dot != (kIdBytes + kCopyBytes) * 2)
        return {};
    Poco::Int64 issued = 0;
    if (!Poco::NumberParser::tryParse64(part.substr(dot + 1), issued))
        return {};
    // With `at` 1000, an issue time of 1060 passes and 1061 does not; an age of exactly
    // kLifetimeSeconds still passes.
    if (issued > at + kClockDrift || at - issued > kLifetimeSeconds)
        return {};
    // The copy digits are dropped, so every renewal names the same device.
    return {part.substr(0, kIdBytes * 2), issued, mac};
}

std::string deviceOf(const Poco::Net::HTTPRequest& request)
{
    return standing(request).device;
}

Poco::Net::HTTPCookie renew(const Poco::Net::HTTPServerRequest& request, const std::string& client)
{
    // A cookie that no longer stands counts as none here, and the browser becomes a new device.
    const Signed brought = standing(request);
    const std::string generation = SessionAuth::passwordGeneration();
    const std::int64_t issued = now();
    const std::string value = issue(issued, generation, brought.device);
    // Reading the value back yields the id issue() may have drawn itself, and the MAC to record.
    // With no password set the generation is empty, no device comes back and nothing is recorded.
    const Signed renewed = read(value, issued, generation);
    if (!renewed.device.empty()) {
        if (brought.device.empty())
            DeviceRenewals::shared().issued(renewed.device, client, {renewed.issued, renewed.mac});
        else
            DeviceRenewals::shared().renewed(renewed.device, client, {brought.issued, brought.mac},
                                             {renewed.issued, renewed.mac});
    }
    return make(value);
}

Poco::Net::HTTPCookie make(const std::string& value)
{
    Poco::Net::HTTPCookie cookie(kName, value);
    cookie.setPath("/");
    cookie.setHttpOnly(true);
    cookie.setSameSite(Poco::Net::HTTPCookie::SAME_SITE_LAX);
    // 400 days are 34,560,000 seconds, which fits an int.
    cookie.setMaxAge(static_cast<int>(kLifetimeSeconds));
    return cookie;
}

} // namespace tvq::DeviceCookie
