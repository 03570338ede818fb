/*
 * Sends HTTP requests for rules and keeps the last answer together with its top-level JSON fields
 * for the tree. Requests from `set`, `action` and `connect` go through `performRequest`, which
 * stores the answer and then lets `updateFields` parse it; `probeAnswers` goes round both and
 * leaves no trace. The record and the parsed fields share one mutex, held only for copying and
 * storing, not while a request runs or JSON is parsed.
 */
#include "nodes/message/RestJsonImpl.h"

#include "core/DeviceCallProbes.h"

#include "core/OutsideJson.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/HttpRequestPath.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/file/FileContent.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tvq::nodes {

RestJsonImpl::RestJsonImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                           Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& RestJsonImpl::typeInfo() {
    static const NodeTypeInfo info{"rest-json", "REST APIs (JSON)",
                                   "JSON-aware HTTP client (POST/PUT/DELETE/GET, top-level fields exposed)",
                                   80, Tcp, Out};
    return info;
}

std::string RestJsonImpl::type() const { return typeInfo().type; }
std::string RestJsonImpl::displayName() const { return typeInfo().displayName; }
NodeTransport RestJsonImpl::transport() const { return typeInfo().transport; }
NodeDirection RestJsonImpl::direction() const { return typeInfo().direction; }

// Built anew for each call from the node's settings, so concurrent requests share no exchange
// object.
HttpExchange RestJsonImpl::exchange() const { return HttpExchange{"REST-JSON", host(), port(), password(), true}; }

// Returns false with `status` 0 when no answer came, and the record then still shows the last
// answered request. An HTTP error status is still an answer and returns true.
bool RestJsonImpl::performRequest(const std::string& method, const std::string& requestPath, const std::string& body,
                                  int32_t& status) {
    status = 0;
    HttpExchange::Answer answer;
    if (!exchange().perform(method, requestPath, body, logger(), answer)) return false;
    status = answer.status;
    {
        std::lock_guard<std::mutex> lock(recordMutex_);
        lastStatus_ = answer.status;
        lastResponse_ = answer.body;
        lastMethod_ = method;
        lastUrlPath_ = answer.sentPath;
    }
    // Has to stay outside the block above: `updateFields` locks the same mutex, which is not
    // recursive.
    updateFields(answer.body);
    return true;
}

// Parses into local variables first and takes the lock only to replace the old result. Fields from
// an earlier answer never remain, and afterwards at most one of `fields_` and `jsonError_` is
// filled.
void RestJsonImpl::updateFields(const std::string& body) {
    // An empty body, as with status 204, is not a JSON error; it just has no fields.
    if (body.empty()) {
        std::lock_guard<std::mutex> lock(recordMutex_);
        fields_.clear();
        jsonError_.clear();
        return;
    }
    Poco::Dynamic::Var parsed;
    std::string error;
    try {
        parsed = parseOutsideJson(body);
    } catch (const Poco::Exception& e) {
        error = e.displayText();
        // The parser takes only objects and arrays at the top; a lone scalar still is JSON.
        try {
            // The body 42 becomes "[42]" and yields one scalar, so the parse error is dropped and
            // the end of this method reports "response is not a JSON object/array" instead. The
            // body 1,2 yields two elements and keeps its first error, as does text that fails
            // again inside the brackets.
            const auto wrapped = parseOutsideJson("[" + body + "]").extract<Poco::JSON::Array::Ptr>();
            if (wrapped->size() == 1 && !wrapped->isObject(0) && !wrapped->isArray(0)) {
                error.clear();
                parsed = wrapped->get(0);
            }
        } catch (...) {
        }
    } catch (...) {
        error = "unknown JSON parse error";
    }
    std::lock_guard<std::mutex> lock(recordMutex_);
    fields_.clear();
    jsonError_.clear();
    if (!error.empty()) {
        jsonError_ = error;
        return;
    }
    if (parsed.type() == typeid(Poco::JSON::Object::Ptr)) {
        const auto object = parsed.extract<Poco::JSON::Object::Ptr>();
        std::vector<std::string> names;
        object->getNames(names);
        // Sorting before the cut makes the choice repeatable: the names first in byte order stay,
        // whatever order the server used.
        std::sort(names.begin(), names.end());
        if (names.size() > kMaxFields) names.resize(kMaxFields);
        for (const auto& name : names) fields_[name] = jsonValueToText(object->get(name));
    } else if (parsed.type() == typeid(Poco::JSON::Array::Ptr)) {
        // An array has no names to show, so only its length is kept: [1,2,3] gives the field
        // "[array]" with "3".
        fields_["[array]"] = std::to_string(parsed.extract<Poco::JSON::Array::Ptr>()->size());
    } else {
        jsonError_ = "response is not a JSON object/array";
    }
}

bool RestJsonImpl::set(const std::string& path, const std::string& value) {
    static const std::string prefix = "/REST-JSON";
    // `runHttpSet` receives `performRequest` as its way to send, so a request it makes through
    // that also updates the record and the fields.
    return runHttpSet(path, value, prefix, "REST-JSON", logger(), std::bind_front(&RestJsonImpl::performRequest, this));
}

Poco::JSON::Object::Ptr RestJsonImpl::action(const std::string& path, const std::string& value) {
    const bool ok = static_cast<INode*>(this)->set(path, value);
    // The answer tells only success or failure; status and body of the request are found in the
    // tree.
    return actionAnswer(ok, "REST-JSON request failed (see service log)");
}

bool RestJsonImpl::probeAnswers() {
    // Calls the exchange directly instead of `performRequest`, so a probe changes neither the
    // record nor the node's state, and its messages go to the quiet logger.
    HttpExchange::Answer answer;
    return exchange().perform("GET", "/", "", DeviceCallProbes::quietLogger(), answer) &&
           HttpExchange::isReachableStatus(answer.status);
}

bool RestJsonImpl::connect() {
    setState(Connecting);
    int32_t status = 0;
    // An answer alone is not enough, its status must also count as reachable. As this goes through
    // `performRequest`, the tree shows this GET of "/" as the last request afterwards.
    if (performRequest("GET", "/", "", status) && HttpExchange::isReachableStatus(status)) {
        setState(Connected);
        exchange().logReachable(status, logger());
        return true;
    }
    setState(Failed);
    return false;
}

Poco::JSON::Array::Ptr RestJsonImpl::tree() {
    // One lock covers all the copies; the tree is then built without it, so a finishing request
    // does not wait for the formatting.
    int32_t status = 0;
    std::string response, method, urlPath, jsonError;
    std::map<std::string, std::string> fields;
    {
        std::lock_guard<std::mutex> lock(recordMutex_);
        status = lastStatus_;
        response = lastResponse_;
        method = lastMethod_;
        urlPath = lastUrlPath_;
        jsonError = jsonError_;
        fields = fields_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "url", "string", "http://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "lastStatus", "integer", std::to_string(status), true);
    addLeaf(children, "lastMethod", "string", method, true);
    addLeaf(children, "lastUrlPath", "string", sanitizeUtf8(urlPath), true);
    // Answers may be binary, and the display cut may split a character: the tree shows
    // valid UTF-8 only.
    addLeaf(children, "lastResponse", "string", sanitizeUtf8(truncateForDisplay(response)), true);
    // The leaf exists only while there is an error, whereas the "fields" folder is present even
    // when empty.
    if (!jsonError.empty()) addLeaf(children, "jsonError", "string", jsonError, true);
    Poco::JSON::Array::Ptr fieldLeaves = new Poco::JSON::Array;
    // Names come from the server just as the values do, so both are made valid UTF-8. The map
    // keeps the leaves in sorted order.
    for (const auto& [name, text] : fields)
        addLeaf(fieldLeaves, sanitizeUtf8(name), "string", sanitizeUtf8(truncateForDisplay(text)), true);
    addFolder(children, "fields", fieldLeaves);
    return deviceTree("REST-JSON", children);
}

} // namespace tvq::nodes
