#pragma once
// Reply and body functions shared by every REST route. JSON replies announce no length, so the
// server closes the connection after each one.

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvq {

// Largest JSON body a route reads; the configuration import has its own limit.
constexpr std::size_t kMaxJsonBody = 8u * 1024u * 1024u;

// Thrown by readBodyLimited/parseJsonBody for an oversized body; the dispatcher answers 413
// with "request body too large (at most N bytes)".
class BodyTooLarge : public std::runtime_error {
public:
    explicit BodyTooLarge(std::size_t limit)
        : std::runtime_error("request body too large (at most " + std::to_string(limit) + " bytes)") {}
};

// Thrown by parseJsonBody for a body that is no valid UTF-8 (a lone surrogate escape included);
// the dispatcher answers 400 with its text.
class BodyNotUtf8 : public std::runtime_error {
public:
    BodyNotUtf8() : std::runtime_error("request body is not valid UTF-8") {}
};

// Thrown by parseJsonBody for a number no 64-bit integer or double holds; the dispatcher
// answers 400 with "<member> out of range".
class NumberOutOfRange : public std::runtime_error {
public:
    explicit NumberOutOfRange(const std::string& member) : std::runtime_error(member + " out of range") {}
};

// The target cut at its first "?", split at "/", empty pieces dropped; nothing decoded.
std::vector<std::string> splitApiPath(const std::string& target);

// The whole body; throws BodyTooLarge past limit bytes.
std::string readBodyLimited(Poco::Net::HTTPServerRequest& request, std::size_t limit);

// The body as a JSON object; null for an empty body, invalid JSON or a root that is not an
// object. Throws BodyTooLarge past kMaxJsonBody, BodyNotUtf8, NumberOutOfRange and JsonTooDeep
// (the dispatcher answers 400 with its message), nothing else.
Poco::JSON::Object::Ptr parseJsonBody(Poco::Net::HTTPServerRequest& request);

void sendJsonText(Poco::Net::HTTPServerResponse& response, int status, const std::string& text);
void sendJsonObject(Poco::Net::HTTPServerResponse& response, int status,
                    const Poco::JSON::Object::Ptr& obj);
void sendJsonArray(Poco::Net::HTTPServerResponse& response, int status,
                   const Poco::JSON::Array::Ptr& arr);
// A JSON text sent as it is written: next fills piece with the next part of the text and
// answers false when the text is complete. Writing stops when the caller has gone. When next
// fails mid-way the connection is reset, so the client sees the text cut, never a shorter
// text that looks whole.
void sendJsonPieces(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                    const std::function<bool(std::string& piece)>& next);
// The pieces of a text built once for many replies (SharedExport), behind the head already sent
// on body. With the front's sender they go out from where they are: what a slow reader has no
// room for yet waits as a reference to them, counted once in their builds' budget, so no reader
// holds a copy of them, nor a worker. Throws what a broken connection throws; false when body
// failed.
bool sendSharedPieces(std::ostream& body, const std::shared_ptr<const std::deque<std::string>>& pieces);
// Such a JSON text with the head and the ending of sendJsonPieces.
void sendSharedJson(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                    const std::shared_ptr<const std::deque<std::string>>& pieces);
// A JSON array sent as it is written: next fills entry with the next entry's JSON text and
// answers false when there is none left. Only one entry is held at a time, so a long list
// costs no copy of itself however many callers ask at once. Writing stops when the caller
// has gone. A failure mid-way resets the connection, as sendJsonPieces.
void sendJsonEntries(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                     const std::function<bool(std::string& entry)>& next);
// {"error": message, "ok": false}
void sendError(Poco::Net::HTTPServerResponse& response, int status, const std::string& message);

// The "options" member of a node body: present tells whether the member exists; options is an
// object's compact JSON text or another value's text form ("" for null). False with error set
// when the member cannot be read.
bool nodeOptionsFromBody(const Poco::JSON::Object::Ptr& body, bool& present, std::string& options,
                         std::string& error);

}  // namespace tvq
