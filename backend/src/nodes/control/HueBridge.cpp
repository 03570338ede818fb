/*
 * Carries out single HTTP requests to a Hue bridge and handles the JSON around them: one helper
 * checks the token before it goes into a path, one builds the body of a light change, one judges
 * the bridge's answer to it. Nothing is kept between calls. Failures come back as values, a status
 * of -1 or false with an error text, so callers can pass the reason on.
 */
#include "nodes/control/HueBridge.h"

#include "core/OutsideJson.h"
#include "nodes/common/CappedReply.h"
#include "nodes/common/DeadlineSocket.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <cstdio>
#include <memory>
#include <istream>
#include <ostream>
#include <sstream>

namespace tvq::nodes {

HueReply hueRequest(const std::string& host, uint16_t port, const std::string& method, const std::string& path,
                    const std::string& body, const ExchangeDeadline& deadline) {
    // The status starts at -1 and is replaced only after the whole body has arrived, so the early
    // returns below count as failures with their text in the body.
    HueReply reply;
    try {
        const std::unique_ptr<Poco::Net::HTTPClientSession> session = deadlineHttpSession(host, port, deadline);
        Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
        // The length has to be in the headers before sendRequest sends them; the body is written
        // to the stream afterwards. A request without a body carries neither header.
        if (!body.empty()) {
            request.setContentType("application/json");
            request.setContentLength(static_cast<std::streamsize>(body.size()));
        }
        std::ostream& out = session->sendRequest(request);
        if (!body.empty()) {
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            out.flush();
        }
        Poco::Net::HTTPResponse response;
        std::istream& in = session->receiveResponse(response);
        // A bridge's answers are small; a flood is cut off rather than held in memory, and one that
        // says its size up front is not read at all.
        if (response.hasContentLength() &&
            response.getContentLength64() > static_cast<Poco::Int64>(kHueReplyLimit)) {
            reply.body = replyTooLargeText(kHueReplyLimit);
            return reply;
        }
        // An answer without a declared length, such as a chunked one, can only be measured while
        // reading, so the limit is applied here a second time.
        CappedReply received = readCappedBody(*session, in, kHueReplyLimit);
        if (received.cut) {
            reply.body = replyTooLargeText(kHueReplyLimit);
            return reply;
        }
        reply.status = static_cast<int>(response.getStatus());
        reply.body = std::move(received.bytes);
    } catch (const Poco::Exception& e) {
        // Poco::Exception derives from std::exception and must be caught first: its displayText
        // includes the message, while what() gives just the exception's name.
        reply.status = -1;
        reply.body = e.displayText();
    } catch (const std::exception& e) {
        reply.status = -1;
        reply.body = e.what();
    } catch (...) {
        reply.status = -1;
        reply.body = "unknown";
    }
    return reply;
}

// Characters such as '/', '?' or '%' would change the request path the token is placed in. The
// ranges are spelled out because isalnum depends on the locale.
bool isValidHueToken(const std::string& token) {
    if (token.empty() || token.size() > 64) return false;
    for (const char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

bool buildStateBody(const std::string& attribute, bool withOn, const std::string& value, std::string& body,
                    std::string& error) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 32; the
        // cast lets UTF-8 text through. Tabs and line breaks are refused even where JSON allows
        // them as white space: a value of 1 followed by a line feed reports 0x0A at position 1.
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 32 || byte == 127) {
            char text[64];
            std::snprintf(text, sizeof(text), "control character 0x%02X at position %zu", byte, i);
            error = text;
            return false;
        }
    }
    Poco::Dynamic::Var element;
    try {
        // Wrapping the value in brackets lets a bare number or word parse as an array element, and
        // the size shows whether there was exactly one: "200" gives one element, "1,2" gives two
        // and an empty value gives none.
        const Poco::Dynamic::Var parsed = parseOutsideJson("[" + value + "]");
        const auto array = parsed.extract<Poco::JSON::Array::Ptr>();
        if (array.isNull() || array->size() != 1) {
            error = "the value is not a single JSON value";
            return false;
        }
        element = array->get(0);
    } catch (const Poco::Exception& e) {
        error = "the value is not valid JSON (" + e.displayText() + ")";
        return false;
    } catch (...) {
        error = "the value is not valid JSON";
        return false;
    }
    try {
        // Without this option Poco sorts the keys and "bri" would come before "on". With attribute
        // "bri", withOn and the value 200 the body is {"on":true,"bri":200}.
        Poco::JSON::Object object(Poco::JSON_PRESERVE_KEY_ORDER);
        if (withOn) object.set("on", true);
        object.set(attribute, element);
        std::ostringstream out;
        object.stringify(out);
        body = out.str();
        return true;
    } catch (const Poco::Exception& e) {
        error = "cannot build the request body (" + e.displayText() + ")";
    } catch (...) {
        error = "cannot build the request body";
    }
    return false;
}

bool bridgeConfirmed(const std::string& answer, std::string& error) {
    Poco::JSON::Array::Ptr items;
    try {
        const Poco::Dynamic::Var parsed = parseOutsideJson(answer);
        // Valid JSON of another kind, such as a single object, leaves items null just as a parse
        // failure does, and both are refused below.
        if (parsed.type() == typeid(Poco::JSON::Array::Ptr)) items = parsed.extract<Poco::JSON::Array::Ptr>();
    } catch (...) {
    }
    if (items.isNull()) {
        error = "the bridge's answer is not a JSON array";
        return false;
    }
    bool success = false;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Poco::JSON::Object::Ptr item = items->getObject(static_cast<unsigned>(i));
        if (item.isNull()) continue;
        // An error decides at once, even after a success: a write of several attributes can be
        // accepted in part, and that does not count as confirmed.
        if (item->has("error")) {
            std::string description;
            // Trouble reading the description costs only the text; the answer is still refused.
            try {
                const Poco::JSON::Object::Ptr detail = item->getObject("error");
                if (detail) description = detail->optValue<std::string>("description", "");
            } catch (...) {
            }
            error = "bridge error: " + (description.empty() ? std::string("(no description)") : description);
            return false;
        }
        if (item->has("success")) success = true;
    }
    // Reached without an error entry, for instance with an empty array, which confirms nothing.
    if (!success) error = "the bridge did not confirm the change";
    return success;
}

} // namespace tvq::nodes
