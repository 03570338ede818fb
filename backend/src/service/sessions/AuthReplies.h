#pragma once
// Small request and reply helpers shared by the login, logout and refusal handlers.

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <cstddef>
#include <string>

namespace tvq {

constexpr std::size_t kMaxLoginBody = 4096;

// Most of a body a reply that keeps the connection (a logout) reads and throws away; a longer
// body is left unread and the reply closes the connection. A refusal reads none: it closes the
// connection, and the HTTP front reads the rest of the body meanwhile, holding no worker.
constexpr std::size_t kMaxDrainBody = 64 * 1024;

// Reads the request body to its end, or kMaxDrainBody of it, and discards it; never throws.
void drainRequestBody(Poco::Net::HTTPServerRequest& request);

// Status, JSON content type, the text as body; no length, so the connection closes after it.
// Never throws.
void sendAuthJson(Poco::Net::HTTPServerResponse& response, int status, const std::string& text);

// A request that needs a login it does not carry: "error" begins with this text; why the login
// ended goes in "reason" (loginRefusalReason), and only a session ended for room says more in
// "error" ("login required: signed out because too many sessions were opened from this address").
constexpr const char* kLoginRequired = "login required";

// Why a request with this session token is refused a login, as the browser tells the cases
// apart: "logged-out", "password-changed", "cleared", "expired", "too-many-logins",
// "restarted", or "login-required" for no token at all.
std::string loginRefusalReason(const std::string& token);

// {"error": "login required", "ok": false, "reason": loginRefusalReason(token)}, the error longer
// for "too-many-logins" as above; never throws.
std::string loginRequiredBody(const std::string& token);

// The "password" member of a JSON object body (another JSON value in its text form); "" for an
// empty body, a body that is not a JSON object, or no such member. A body longer than
// kMaxLoginBody sets tooLarge and gives "".
std::string readLoginPassword(Poco::Net::HTTPServerRequest& request, bool& tooLarge);

}  // namespace tvq
