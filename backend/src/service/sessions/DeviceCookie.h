#pragma once
// The cookie a browser keeps once it has logged in, so that the next login from it is known for
// one from a browser that knew the password before. It holds no secret and no session: a random
// device id, the time it was issued and a MAC over both under the service key (purpose "device
// cookie"). Only this service can make one, and one it made counts for kLifetimeSeconds. A
// crowd of guessers has none, so the password checks keep places for those who do.

#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPServerRequest.h>

#include <cstdint>
#include <string>

namespace tvq::DeviceCookie {

constexpr const char* kName = "tvq_device";
constexpr std::int64_t kLifetimeSeconds = 400LL * 24 * 3600; // the longest a browser keeps one
constexpr const char* kPurpose = "device cookie";

// Wall-clock seconds since the epoch: the cookie outlives the process.
std::int64_t now();

// A cookie value for a new device, issued at `issued`.
std::string issue(std::int64_t issued);

// The device id the value names when this service signed it and it was issued at most
// kLifetimeSeconds before `at` (and not later than `at` but for a minute of clock drift);
// "" for anything else.
std::string deviceOf(const std::string& value, std::int64_t at);

// The device id of the request's cookie now; "" without a valid one.
std::string deviceOf(const Poco::Net::HTTPServerRequest& request);

// A new device's cookie as the login answer sets it: httpOnly, SameSite=Lax, Path=/, the
// lifetime as its Max-Age.
Poco::Net::HTTPCookie make();

} // namespace tvq::DeviceCookie
