#pragma once
// The cookie a browser keeps once it has logged in, so that the next login from it is known for
// one from a browser that knew the password before. It holds no secret and no session: a device
// id (kept at each renewal) with a part of this copy's own, the time it was issued and a MAC over
// them under the service key (purpose "device cookie") and the password's generation (the salt of
// the stored password record, new at every password change, kept with the password across a
// restart). Only this service can make one; one it made counts for kLifetimeSeconds, while the
// password it proved stands, and while it is its device's current cookie (DeviceRenewals.h: each
// login renews it). A crowd of guessers has none, so the password checks keep places for those
// who do.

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

// A cookie value for `device` ("" for a new device), issued at `issued` under the password
// generation `generation`.
std::string issue(std::int64_t issued, const std::string& generation, const std::string& device = {});

// What a cookie value names: its device id, when it was issued and its MAC.
struct Signed {
    std::string device; // "" when the value names no device
    std::int64_t issued = 0;
    std::string mac;
};

// The value read when this service signed it under `generation` (not empty) and it was issued at
// most kLifetimeSeconds before `at` (and not later than `at` but for a minute of clock drift);
// an empty device for anything else.
Signed read(const std::string& value, std::int64_t at, const std::string& generation);

// The device id of the request's cookie now: signed under the password that stands, and its
// device's current cookie (or its renewed one, which becomes the current one); "" otherwise.
std::string deviceOf(const Poco::Net::HTTPRequest& request);

// The cookie that carries `value`: httpOnly, SameSite=Lax, Path=/, the lifetime as its Max-Age.
Poco::Net::HTTPCookie make(const std::string& value);

// The cookie the login answer sets: the request's device renewed (the cookie it brought spent once
// the browser shows the renewed one), or a new device of `client` (Caller::lockOutKey).
Poco::Net::HTTPCookie renew(const Poco::Net::HTTPServerRequest& request, const std::string& client);

} // namespace tvq::DeviceCookie
