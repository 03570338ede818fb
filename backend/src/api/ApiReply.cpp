/*
 * Reads request bodies into JSON objects and writes JSON replies, either as one finished text or
 * piece by piece. On the way in, the size limit, the text check and the parser follow each other;
 * faults that have a reply of their own leave as exceptions, other unusable bodies come back as
 * null. On the way out, the whole-text functions end in sendJsonText, which ignores a broken
 * connection, while sendJsonPieces, sendSharedJson and sendJsonEntries share one head and reset
 * the connection when the text stays incomplete.
 */
#include "api/ApiReply.h"

#include "core/InputChecks.h"
#include "core/LastingBytes.h"
#include "core/OutsideJson.h"
#include "service/front/LargeBodyGate.h"
#include "service/front/PacedSocket.h"

#include <Poco/Net/HTTPResponse.h>

#include <istream>
#include <sstream>

namespace tvq {

// For example "/api//nodes/7?x=1" gives "api", "nodes", "7".
std::vector<std::string> splitApiPath(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> out;
    std::size_t start = 0;
    // After a trailing slash start equals the size; that last round finds an empty piece and ends
    // the loop.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) out.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

std::string readBodyLimited(Poco::Net::HTTPServerRequest& request, std::size_t limit) {
    // A declared length past the limit is refused before anything is read. A body without one is
    // caught by the count in the loop.
    if (request.hasContentLength() &&
        request.getContentLength64() > static_cast<Poco::Int64>(limit))
        throw BodyTooLarge(limit);
    std::string body;
    // Room for the declared length at once: growing by doubling would hold the old and the
    // new copy side by side, up to three times the body. Its bytes are held in the large-body
    // budget already.
    if (request.hasContentLength() && request.getContentLength64() > 0)
        body.reserve(static_cast<std::size_t>(request.getContentLength64()));
    std::istream& in = request.stream();
    char buf[8192];
    // The last read usually comes up short and fails the stream, yet its bytes count: 10000 bytes
    // arrive as 8192 and then 1808, hence the look at gcount.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        body.append(buf, static_cast<std::size_t>(in.gcount()));
        if (body.size() > limit) throw BodyTooLarge(limit);
    }
    return body;
}

Poco::JSON::Object::Ptr parseJsonBody(Poco::Net::HTTPServerRequest& request) {
    std::string body;
    try {
        body = readBodyLimited(request, kMaxJsonBody);
    } catch (const BodyTooLarge&) {
        // Passed on for the dispatcher's 413, and the next one for its 503; the catch-all below
        // would turn both into null.
        throw;
    } catch (const BodyRoomRanOut&) {
        throw;
    } catch (...) {
        return nullptr;
    }
    if (body.empty()) return nullptr;
    // Checked before parsing, because the parser does not name these faults and reads some numbers
    // past 64 bits wrongly.
    const JsonTextFault fault = jsonTextFault(body);
    if (fault.kind == JsonTextFault::NotUtf8) throw BodyNotUtf8();
    if (fault.kind == JsonTextFault::NumberOutOfRange) throw NumberOutOfRange(fault.member);
    try {
        Poco::Dynamic::Var root = parseOutsideJson(body);
        if (root.type() != typeid(Poco::JSON::Object::Ptr)) return nullptr;
        return root.extract<Poco::JSON::Object::Ptr>();
    } catch (const JsonTooDeep&) {
        // Has to stand before the catch-all, or too deep a body would look like plain invalid
        // JSON.
        throw;
    } catch (...) {
        return nullptr;
    }
}

void sendJsonText(Poco::Net::HTTPServerResponse& response, int status, const std::string& text) {
    try {
        response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        response.setContentType("application/json; charset=utf-8");
        response.set("Cache-Control", "no-store");
        // send() writes the head, so status and headers must be set before it.
        response.send() << text;
    } catch (...) {
    }
}

void sendJsonObject(Poco::Net::HTTPServerResponse& response, int status,
                    const Poco::JSON::Object::Ptr& obj) {
    std::string text = "{}";
    if (obj) {
        try {
            std::ostringstream out;
            obj->stringify(out);
            // Assigned only once the whole object is written, so a failure half way leaves no cut
            // text in the reply.
            text = out.str();
        } catch (...) {
            text = "{}";
        }
    }
    sendJsonText(response, status, text);
}

void sendJsonArray(Poco::Net::HTTPServerResponse& response, int status,
                   const Poco::JSON::Array::Ptr& arr) {
    std::string text = "[]";
    if (arr) {
        try {
            std::ostringstream out;
            arr->stringify(out);
            text = out.str();
        } catch (...) {
            text = "[]";
        }
    }
    sendJsonText(response, status, text);
}

namespace {

// The head of a JSON text of unknown length, then `body` writes the text; the connection is
// reset when it fails.
void sendJsonBody(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                  const std::function<bool(std::ostream& out)>& body) {
    // Stays false when body throws as well as when it answers false, so either way the connection
    // is reset.
    bool whole = false;
    try {
        response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        response.setContentType("application/json; charset=utf-8");
        response.set("Cache-Control", "no-store");
        whole = body(response.send());
    } catch (...) {
    }
    // The caller went away, or a piece could not be read: the reply ends where it is, and the
    // client must not take what it got for the whole text.
    if (!whole) abandonReply(request);
}

}  // namespace

void sendJsonPieces(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                    const std::function<bool(std::string& piece)>& next) {
    sendJsonBody(request, response, status, [&](std::ostream& out) {
        std::string piece;
        while (out && next(piece)) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The loop ends when next has no more or when the stream fails; only the stream's state
        // tells the two apart.
        return static_cast<bool>(out);
    });
}

bool sendSharedPieces(std::ostream& body, const std::shared_ptr<const std::deque<std::string>>& pieces) {
    if (LastingBytes::direct()) {
        // The head goes first, through the library.
        body.flush();
        // Handed over with each piece, so bytes still waiting after this function returns keep the
        // whole deque alive.
        const LastingBytes::Owner owner = pieces;
        for (const std::string& piece : *pieces) LastingBytes::send(piece.data(), piece.size(), owner);
        return static_cast<bool>(body);
    }
    // Without the direct sender the pieces go through the stream, and the loop stops at the first
    // failed write.
    for (const std::string& piece : *pieces) {
        if (!body) break;
        body.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    return static_cast<bool>(body);
}

void sendSharedJson(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                    const std::shared_ptr<const std::deque<std::string>>& pieces) {
    sendJsonBody(request, response, status, [&](std::ostream& out) { return sendSharedPieces(out, pieces); });
}

// A small state machine that gives one piece per call: entries A and B go out as "[", "A", ",",
// "B", "]", and an empty list as "[", "]".
void sendJsonEntries(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response, int status,
                     const std::function<bool(std::string& entry)>& next) {
    enum class Step { Open, Entries, Done };
    Step step = Step::Open;
    bool first = true;
    bool havePending = false;
    std::string pending;
    sendJsonPieces(request, response, status, [&](std::string& piece) {
        switch (step) {
        case Step::Open:
            piece = "[";
            step = Step::Entries;
            return true;
        case Step::Entries:
            if (!havePending) {
                // After a swap pending still holds an older piece, such as ",", so next must
                // replace the text and not append to it.
                if (!next(pending)) {
                    piece = "]";
                    step = Step::Done;
                    return true;
                }
                // Remembers the fetched entry while the comma goes out; the next call then skips
                // the fetch and sends it.
                havePending = true;
                if (!first) {
                    piece = ",";
                    return true;
                }
            }
            first = false;
            havePending = false;
            piece.swap(pending);  // the entry's room goes back and forth, never copied
            return true;
        case Step::Done: break;
        }
        return false;
    });
}

void sendError(Poco::Net::HTTPServerResponse& response, int status, const std::string& message) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    // If a member cannot be set, the reply still goes out with its status.
    try {
        obj->set("error", message);
        obj->set("ok", false);
    } catch (...) {
    }
    sendJsonObject(response, status, obj);
}

// No body or no member gives present false; null gives present true and ""; {"a":1} gives its JSON
// text and 5 gives "5".
bool nodeOptionsFromBody(const Poco::JSON::Object::Ptr& body, bool& present, std::string& options,
                         std::string& error) {
    present = false;
    options.clear();
    try {
        if (!body || !body->has("options")) return true;
        present = true;
        Poco::Dynamic::Var v = body->get("options");
        // Null is settled here because converting an empty value would throw and be reported as an
        // error.
        if (v.isEmpty()) return true;
        if (v.type() == typeid(Poco::JSON::Object::Ptr)) {
            std::ostringstream out;
            v.extract<Poco::JSON::Object::Ptr>()->stringify(out);
            options = out.str();
        } else {
            options = v.convert<std::string>();
        }
        return true;
    } catch (...) {
        error = "'options' must be a JSON object";
        return false;
    }
}

}  // namespace tvq
