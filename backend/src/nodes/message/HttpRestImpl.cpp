/*
 * Sends single HTTP requests and remembers the last answer for display. set, action and connect
 * end up in performRequest, which runs an HttpExchange and stores the answer under recordMutex_;
 * tree copies that record under the same lock. probeAnswers goes to the exchange directly, so it
 * leaves both the record and the node state alone.
 */
#include "nodes/message/HttpRestImpl.h"

#include "core/DeviceCallProbes.h"

#include "nodes/common/ActionAnswer.h"
#include "nodes/common/HttpRequestPath.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/file/FileContent.h"

#include <functional>

namespace tvq::nodes {

HttpRestImpl::HttpRestImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                           Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

const NodeTypeInfo& HttpRestImpl::typeInfo() {
    static const NodeTypeInfo info{"http-rest", "HTTP",
                                   "Generic REST/HTTP client (GET/POST/PUT/DELETE, optional Bearer)",
                                   80, Tcp, Out};
    return info;
}

std::string HttpRestImpl::type() const { return typeInfo().type; }
std::string HttpRestImpl::displayName() const { return typeInfo().displayName; }
NodeTransport HttpRestImpl::transport() const { return typeInfo().transport; }
NodeDirection HttpRestImpl::direction() const { return typeInfo().direction; }

// Built anew for each request, so it uses the host, port and password as they are at that moment.
HttpExchange HttpRestImpl::exchange() const { return HttpExchange{"HTTP-REST", host(), port(), password(), false}; }

// True means the exchange delivered an answer, whatever its status; callers judge that themselves.
// On failure status is 0 and the record still shows the previous answer.
bool HttpRestImpl::performRequest(const std::string& method, const std::string& requestPath, const std::string& body,
                                  int32_t& status) {
    status = 0;
    HttpExchange::Answer answer;
    if (!exchange().perform(method, requestPath, body, logger(), answer)) return false;
    status = answer.status;
    // Keeps at most kRecordedBody bytes plus a mark that the body was cut. Done before taking the
    // lock, so copying does not hold up tree.
    std::string recorded = answer.body.size() <= kRecordedBody
                               ? answer.body
                               : answer.body.substr(0, kRecordedBody) + "\xE2\x80\xA6";
    // All five values change under one lock, so tree cannot mix two answers.
    std::lock_guard<std::mutex> lock(recordMutex_);
    lastStatus_ = answer.status;
    lastServer_ = answer.server;
    lastResponse_ = std::move(recorded);
    lastMethod_ = method;
    lastUrlPath_ = answer.sentPath;
    return true;
}

bool HttpRestImpl::set(const std::string& path, const std::string& value) {
    static const std::string prefix = "/HTTP-REST";
    return runHttpSet(path, value, prefix, "HTTP-REST", logger(), std::bind_front(&HttpRestImpl::performRequest, this));
}

Poco::JSON::Object::Ptr HttpRestImpl::action(const std::string& path, const std::string& value) {
    // Takes the same way as set, so an action also updates the last answer shown in the tree.
    const bool ok = static_cast<INode*>(this)->set(path, value);
    return actionAnswer(ok, "HTTP request failed (see service log)");
}

bool HttpRestImpl::probeAnswers() {
    HttpExchange::Answer answer;
    // The quiet logger replaces the node's own one for this request.
    return exchange().perform("GET", "/", "", DeviceCallProbes::quietLogger(), answer) &&
           HttpExchange::isReachableStatus(answer.status);
}

// Blocks until the request to "/" is done. No connection is kept: Connected only says that this
// request got an acceptable status. An unacceptable one leads to Failed, but it is already
// recorded and shows up as lastStatus.
bool HttpRestImpl::connect() {
    setState(Connecting);
    int32_t status = 0;
    if (performRequest("GET", "/", "", status) && HttpExchange::isReachableStatus(status)) {
        setState(Connected);
        exchange().logReachable(status, logger());
        return true;
    }
    setState(Failed);
    return false;
}

Poco::JSON::Array::Ptr HttpRestImpl::tree() {
    int32_t status = 0;
    std::string server, response, method, urlPath;
    {
        // Only the copying is locked; converting and building happen afterwards.
        std::lock_guard<std::mutex> lock(recordMutex_);
        status = lastStatus_;
        server = lastServer_;
        response = lastResponse_;
        method = lastMethod_;
        urlPath = lastUrlPath_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "url", "string", "http://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "lastStatus", "integer", std::to_string(status), true);
    addLeaf(children, "lastServer", "string", sanitizeUtf8(server), true);
    addLeaf(children, "lastMethod", "string", method, true);
    addLeaf(children, "lastUrlPath", "string", sanitizeUtf8(urlPath), true);
    // Answers may be binary, and the 256-byte cut may split a character: the tree shows
    // valid UTF-8 only.
    addLeaf(children, "lastResponse", "string", sanitizeUtf8(response), true);
    return deviceTree("HTTP-REST", children);
}

} // namespace tvq::nodes
