/*
 * Controls a BrightSign player through three HTTP interfaces and a raw TCP send. set() picks the
 * route by path prefix, and action() wraps the same call in an answer object. The HTTP routes all
 * go through run(), which reports whether an exchange took place and leaves judging the status to
 * its caller. restRequest() also records its last exchange and the reply's fields under mutex_;
 * readTree() shows these together with the user variables and signage targets it fetches live. The
 * legacy and signage requests leave that record alone.
 */
#include "nodes/video/BrightSignImpl.h"

#include "core/OutsideJson.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/HttpRequestPath.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/video/BrightSignText.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/String.h>

#include <cstdlib>
#include <sstream>

namespace tvq::nodes {

namespace {

// Redirect statuses count as success here: 302 passes this test but not is2xx(), which guards the
// replies whose body is used and the legacy probe.
bool isSuccess(int status) { return status >= 200 && status <= 399; }
bool is2xx(int status) { return status >= 200 && status <= 299; }

// A reply's JSON object root, null when the text is not JSON or its root is no object.
Poco::JSON::Object::Ptr parseObject(const std::string& text) {
    // A parse error is swallowed on purpose: callers treat null as a reply without fields. Valid
    // JSON with another root, such as [1,2], gives null too.
    try {
        Poco::Dynamic::Var root = parseOutsideJson(text);
        if (root.type() == typeid(Poco::JSON::Object::Ptr)) return root.extract<Poco::JSON::Object::Ptr>();
    } catch (...) {
    }
    return nullptr;
}

} // namespace

BrightSignImpl::BrightSignImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger, ExchangeWaits treeBudget)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      treeBudget_(treeBudget) {}

const NodeTypeInfo& BrightSignImpl::typeInfo() {
    static const NodeTypeInfo info{"brightsign",
                                   "BrightSign Player",
                                   "BrightSign Local DWS (system/diagnostics/registry, Digest-Auth) + "
                                   "Norvelcom-Signage-Player-API (Widget/Video-Content) + Raw-TCP-Escape-Hatch",
                                   8080,
                                   Tcp,
                                   InOut};
    return info;
}

std::string BrightSignImpl::type() const { return typeInfo().type; }
std::string BrightSignImpl::displayName() const { return typeInfo().displayName; }
NodeTransport BrightSignImpl::transport() const { return typeInfo().transport; }
NodeDirection BrightSignImpl::direction() const { return typeInfo().direction; }

// The settings the three HTTP interfaces have in common. The digest user name is fixed, so only
// the password comes from the node's configuration; the reply limit bounds what a player can make
// this node hold in memory.
HttpExchange BrightSignImpl::playerExchange(const char* tag, uint16_t port, bool digest) const {
    HttpExchange exchange{tag, host(), port, "", false};
    if (digest) {
        exchange.digestUser = "admin";
        exchange.digestPassword = password();
    }
    exchange.readLimit = kReplyLimit;
    return exchange;
}

// True means that an HTTP answer arrived, whatever its status, so a 404 returns true as well.
// Status and reply are cleared first: after a failed exchange the caller sees 0 and an empty text,
// not the result of an earlier request made with the same variables.
bool BrightSignImpl::run(const HttpExchange& exchange, const std::string& method, const std::string& urlPath,
                         const std::string& body, int& status, std::string& reply, std::string* sentPath,
                         const std::string* logSubject) {
    status = 0;
    reply.clear();
    HttpExchange::Answer answer;
    if (!exchange.perform(method, urlPath, body, logger(), answer, logSubject)) return false;
    status = answer.status;
    reply = std::move(answer.body);
    if (sentPath) *sentPath = std::move(answer.sentPath);
    return true;
}

// A failed exchange returns before anything is recorded, so the tree keeps showing the last
// request that got an answer. An error status is an answer and is recorded.
bool BrightSignImpl::restRequest(const std::string& method, const std::string& urlPath, const std::string& body,
                                 int& status, std::string& reply) {
    HttpExchange exchange = playerExchange("BrightSign", port(), true);
    exchange.acceptJson = true;
    std::string sentPath;
    if (!run(exchange, method, urlPath, body, status, reply, &sentPath)) return false;
    {
        // The lock has to end with this block, because storeFields() takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        lastStatus_ = status;
        lastResponse_ = reply;
        lastMethod_ = method;
        lastUrlPath_ = sentPath;
    }
    storeFields(reply);
    return true;
}

// Talks to the older interface on its own port, with the body sent as a form for POST. A deadline
// in `within` is shared with the caller's other exchanges.
bool BrightSignImpl::legacyRequest(const std::string& method, const std::string& urlPath, const std::string& body,
                                   int& status, std::string& reply, std::optional<ExchangeDeadline> within) {
    HttpExchange exchange = playerExchange("BrightSign uservars", kLegacyPort, true);
    exchange.sharedDeadline = within;
    exchange.bodyContentType = "application/x-www-form-urlencoded";
    exchange.bodyMethods = {"POST"};
    return run(exchange, method, urlPath, body, status, reply);
}

// The query goes into the path as it stands, so the caller must have encoded it. An empty query
// asks for "/api", the listing of targets; "a=b" asks for "/api?a=b".
bool BrightSignImpl::signageGet(const std::string& query, int& status, std::string& reply,
                                std::optional<ExchangeDeadline> within) {
    HttpExchange exchange = playerExchange("BrightSign signage", kSignagePort, false);
    exchange.sharedDeadline = within;
    return run(exchange, "GET", query.empty() ? "/api" : "/api?" + query, "", status, reply, nullptr, &query);
}

// True means that every byte was handed to the socket, not that the listener has read or
// understood it. An empty payload succeeds as soon as the connection is made.
bool BrightSignImpl::rawTcpSend(uint16_t port, const std::string& payload) {
    try {
        // A listener that stops reading cannot hold the caller beyond the deadline.
        Poco::Net::StreamSocket socket = deadlineSocket(ExchangeDeadline(kRawTcpBudget));
        socket.connect(Poco::Net::SocketAddress(host(), port), Poco::Timespan(3, 0));
        std::size_t written = 0;
        // One sendBytes() call may take only part of the payload, so the loop goes on from where
        // it stopped. A result below 1 ends it with `written` short, which makes the return value
        // false.
        while (written < payload.size()) {
            const int n = socket.sendBytes(payload.data() + written, static_cast<int>(payload.size() - written));
            if (n < 1) break;
            written += static_cast<std::size_t>(n);
        }
        // A failing close does not change the outcome, which depends on the bytes already counted.
        try {
            socket.close();
        } catch (...) {
        }
        return written == payload.size();
    } catch (const Poco::Exception& e) {
        logger().warning("BrightSign raw TCP send to " + host() + ":" + std::to_string(port) +
                         " failed: " + e.displayText());
    } catch (...) {
    }
    return false;
}

// Replaces the whole map instead of merging, so fields of an earlier reply do not linger: after
// {"a":1}, a reply of plain text leaves no fields. Parsing happens before the lock is taken, which
// is then held only for the move.
void BrightSignImpl::storeFields(const std::string& replyText) {
    std::map<std::string, std::string> fresh;
    if (!replyText.empty()) {
        if (Poco::JSON::Object::Ptr object = parseObject(replyText)) {
            for (const auto& [name, value] : *object) fresh[name] = jsonValueToText(value);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    fields_ = std::move(fresh);
}

// Tries the REST interface first and the legacy one only when that gives no success, so a player
// with only the old interface still counts as reachable. The health request passes through
// restRequest() and thus becomes the last request shown in the tree.
bool BrightSignImpl::probeAnswers() {
    int status = 0;
    std::string reply;
    if (restRequest("GET", "/api/v1/health", "", status, reply) && isSuccess(status)) return true;
    return legacyRequest("GET", "/GetUserVars", "", status, reply) && is2xx(status);
}

// Works on the caller's thread and returns once the outcome is known. The second request
// overwrites status, so the check below needs an answered health request and a success status from
// the system request; if the latter gets no answer, status is 0 and the legacy interface is tried.
bool BrightSignImpl::connect() {
    setState(Connecting);
    int status = 0;
    std::string reply;
    const bool healthOk = restRequest("GET", "/api/v1/health", "", status, reply);
    restRequest("GET", "/api/v1/system", "", status, reply);
    const std::string where = host() + ":" + std::to_string(port());
    if (healthOk && isSuccess(status)) {
        setState(Connected);
        // The player is already reachable at this point, so an exception from the logger must not
        // turn the result into a failure.
        try {
            logger().information("BrightSign reachable: " + where + " (REST API, status " + std::to_string(status) + ")");
        } catch (...) {
        }
        return true;
    }
    if (legacyRequest("GET", "/GetUserVars", "", status, reply) && is2xx(status)) {
        setState(Connected);
        try {
            logger().information("BrightSign reachable: " + where + " (legacy DWS, port 8008)");
        } catch (...) {
        }
        return true;
    }
    setState(Failed);
    return false;
}

Poco::JSON::Array::Ptr BrightSignImpl::tree() {
    // A slow player holds one HTTP worker: tree requests that come meanwhile get the last tree read.
    return treeGate_.read([this] { return readTree(); },
                          [] {
                              Poco::JSON::Array::Ptr busy = new Poco::JSON::Array;
                              addErrorLeaf(busy, "(the player is being read \xE2\x80\x94 no earlier answer yet)");
                              return deviceTree("BrightSign", busy);
                          });
}

// Called through treeGate_ by tree(). The recorded fields are copied first and the lock released,
// because the two exchanges below can take long and restRequest() needs the mutex to record its
// result.
Poco::JSON::Array::Ptr BrightSignImpl::readTree() {
    int lastStatus = 0;
    std::string lastResponse, lastMethod, lastUrlPath;
    std::map<std::string, std::string> fields;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastStatus = lastStatus_;
        lastResponse = lastResponse_;
        lastMethod = lastMethod_;
        lastUrlPath = lastUrlPath_;
        fields = fields_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "url", "string", "http://" + host() + ":" + std::to_string(port()) + "/api/v1", true);
    addLeaf(children, "lastStatus", "integer", std::to_string(lastStatus), true);
    addLeaf(children, "lastMethod", "string", lastMethod, true);
    addLeaf(children, "lastUrlPath", "string", lastUrlPath, true);
    addLeaf(children, "lastResponse", "string", truncateForDisplay(lastResponse), true);

    Poco::JSON::Array::Ptr fieldLeaves = new Poco::JSON::Array;
    for (const auto& [key, value] : fields) addLeaf(fieldLeaves, key, "string", truncateForDisplay(value), true);
    addFolder(children, "fields", fieldLeaves);

    Poco::JSON::Array::Ptr userVars = new Poco::JSON::Array;
    int status = 0;
    std::string reply;
    // Both exchanges share one deadline.
    const ExchangeDeadline deadline(treeBudget_);
    // When the player has no such interface or fails to answer, the folder is still added, only
    // empty, so the tree keeps its shape.
    if (legacyRequest("GET", "/GetUserVars", "", status, reply, deadline) && is2xx(status)) {
        for (const auto& [name, value] : parseUserVars(reply)) addLeaf(userVars, name, "string", value, false);
    }
    addFolder(children, "uservars", userVars);

    Poco::JSON::Array::Ptr signage = new Poco::JSON::Array;
    // What the first exchange used up of the deadline is no longer available to this one.
    if (signageGet("", status, reply, deadline) && is2xx(status)) {
        try {
            Poco::JSON::Object::Ptr root = parseObject(reply);
            Poco::JSON::Array::Ptr targets = root ? root->getArray("targets") : nullptr;
            // A null array, from a reply without "targets" or without an object root, ends the
            // loop at once. If an entry cannot be converted to text, the catch keeps the leaves
            // added before it.
            for (std::size_t i = 0; targets && i < targets->size(); ++i)
                addLeaf(signage, targets->get(static_cast<unsigned>(i)).convert<std::string>(), "string", "", false);
        } catch (...) {
        }
    }
    addFolder(children, "signage", signage);

    // These leaves describe the paths set() understands, so a route added or changed there needs
    // its line here too.
    Poco::JSON::Array::Ptr actions = new Poco::JSON::Array;
    addDescribedLeaf(actions, "control/reboot", "PUT .../control/reboot — value ignored, reboots the player");
    addDescribedLeaf(actions, "registry/<section>/<key>", "PUT .../registry/<section>/<key> — value = new value");
    addDescribedLeaf(actions, "raw/<port>/send",
                     "Opens a new raw TCP connection to <player-ip>:<port> and writes value verbatim — for a custom "
                     "BrightScript listener (no built-in framing)");
    addDescribedLeaf(actions, "GET|POST|PUT|DELETE/<urlPath>", "Generic DWS fallback — /api/v1 is prepended automatically");
    addDescribedLeaf(actions, "uservars/<name>",
                     "Legacy DWS (devices without the REST API, port 8008) — POST .../SetValues; only updates a "
                     "variable the running presentation already registered");
    addDescribedLeaf(actions, "signage/<target>",
                     "Norvelcom Signage player API (port 9090, no auth) — sets a widget/video target's URL, empty "
                     "value hides it. See signage folder for live target names.");
    addFolder(children, "actions", actions);
    return deviceTree("BrightSign", children);
}

// The order matters: setGeneric() accepts whatever is left, so the special prefixes must be tested
// before it. Only the exact path "/control/reboot" reboots by this route; another path below
// "/control/" becomes a generic request.
bool BrightSignImpl::set(const std::string& path, const std::string& value) {
    const std::string p = stripBrightSignPrefix(path);
    if (p.empty()) {
        logger().warning("BrightSign set: bad path '" + path + "'");
        return false;
    }
    int status = 0;
    std::string reply;
    if (p == "/control/reboot") return restRequest("PUT", "/api/v1/control/reboot/", "", status, reply) && isSuccess(status);
    // The prefix has ten characters, so "/registry/net/key" passes "net/key" on.
    if (p.size() > 9 && p.compare(0, 10, "/registry/") == 0) return setRegistry(p.substr(10), value);
    if (p.compare(0, 10, "/uservars/") == 0) {
        const std::string name = p.substr(10);
        if (name.empty()) return false;
        // Both parts are encoded so that their own "&" or "=" cannot start another form field: the
        // name "msg" with the value "a&b" is sent as "msg=a%26b".
        return legacyRequest("POST", "/SetValues", formUrlEncode(name) + "=" + formUrlEncode(value), status, reply) &&
               isSuccess(status);
    }
    if (p.compare(0, 9, "/signage/") == 0) return setSignage(p.substr(9), value);
    if (p.compare(0, 5, "/raw/") == 0) return setRaw(p.substr(5), value);
    return setGeneric(p, value);
}

// Needs a section and something after its slash: "net", "/key" and "net/" are refused before any
// request is made.
bool BrightSignImpl::setRegistry(const std::string& rest, const std::string& value) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size()) return false;
    // Section and each key segment go into the URL encoded, so a name cannot change the
    // request's path or add a query.
    std::string urlPath = "/api/v1/registry/";
    std::string encoded, error;
    std::size_t start = 0;
    // The last segment has no slash after it, so its end is set to the text's size and start then
    // passes it, which ends the loop. "net/key" is cut into "net" and "key" and gives
    // "/api/v1/registry/net/key/".
    while (start <= rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (!percentEncode(rest.substr(start, end - start), encoded, error, true)) {
            logger().warning("BrightSign set: registry path refused: " + error);
            return false;
        }
        urlPath += encoded + "/";
        start = end + 1;
    }
    // The JSON writer escapes quotes and control characters in the value. The value is sent as a
    // string even when it looks like a number: 5 becomes {"value":"5"}.
    Poco::JSON::Object body;
    body.set("value", value);
    std::ostringstream text;
    body.stringify(text);
    int status = 0;
    std::string reply;
    return restRequest("PUT", urlPath, text.str(), status, reply) && isSuccess(status);
}

// A 2xx status alone is not enough: the write counts only when the reply's "applied" array names
// the target. An empty value is sent as "target=", which hides the target.
bool BrightSignImpl::setSignage(const std::string& target, const std::string& value) {
    if (target.empty()) return false;
    std::string encodedTarget, encodedValue, error;
    if (!percentEncode(target, encodedTarget, error, false) || !percentEncode(value, encodedValue, error, false)) {
        logger().warning("BrightSign signage: target '" + target + "' refused: " + error);
        return false;
    }
    int status = 0;
    std::string reply;
    if (!signageGet(encodedTarget + "=" + encodedValue, status, reply) || !is2xx(status)) return false;
    try {
        Poco::JSON::Object::Ptr root = parseObject(reply);
        Poco::JSON::Array::Ptr applied = root ? root->getArray("applied") : nullptr;
        for (std::size_t i = 0; applied && i < applied->size(); ++i)
            if (applied->get(static_cast<unsigned>(i)).convert<std::string>() == target) return true;
    } catch (...) {
    }
    logger().warning("BrightSign signage: target '" + target + "' not applied " +
                     "(unknown name, or a different layout is running)");
    return false;
}

// Expects "<port>/send" and nothing after it: "5000/send" sends the value to port 5000, while
// "5000/send/x" is refused.
bool BrightSignImpl::setRaw(const std::string& rest, const std::string& value) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || rest.substr(slash + 1) != "send") return false;
    const std::string portText = rest.substr(0, slash);
    const long number = std::strtol(portText.c_str(), nullptr, 10);
    // Text without leading digits makes strtol return 0, and a number too large for long gives its
    // limit; both fall outside the range. The check also has to precede the cast, which would wrap
    // 65537 to 1.
    if (number < 1 || number > 65535) {
        logger().warning("BrightSign raw send: bad port '" + portText + "'");
        return false;
    }
    return rawTcpSend(static_cast<uint16_t>(number), value);
}

// A first segment that is one of the four methods, in any case, is taken off the path; otherwise
// the request is a GET on the whole path. "/put/foo" becomes PUT "/api/v1/foo", "/health" becomes
// GET "/api/v1/health", and "/delete" alone becomes DELETE "/api/v1/".
bool BrightSignImpl::setGeneric(const std::string& p, const std::string& value) {
    std::string method = "GET";
    std::string urlPath = p;
    if (p.size() > 1) {
        const std::size_t slash = p.find('/', 1);
        const std::string word = Poco::toUpper(p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
        if (word == "GET" || word == "POST" || word == "PUT" || word == "DELETE") {
            method = word;
            urlPath = slash == std::string::npos ? "/" : p.substr(slash);
        }
    }
    if (urlPath.empty() || urlPath[0] != '/') urlPath = "/" + urlPath;
    // A path that already starts with the prefix is left as it is, so callers may write it in full
    // without doubling it.
    if (urlPath.compare(0, 7, "/api/v1") != 0) urlPath = "/api/v1" + urlPath;
    int status = 0;
    std::string reply;
    if (!restRequest(method, urlPath, value, status, reply)) return false;
    logger().information("BrightSign " + method + " " + urlPath + " → " + std::to_string(status));
    return isSuccess(status);
}

// An action takes the same paths as a write and succeeds exactly when set() does; the reason for a
// failure is not passed on, hence the pointer to the log.
Poco::JSON::Object::Ptr BrightSignImpl::action(const std::string& path, const std::string& value) {
    const bool ok = static_cast<INode*>(this)->set(path, value);
    return actionAnswer(ok, "BrightSign request failed (see service log)");
}

} // namespace tvq::nodes
