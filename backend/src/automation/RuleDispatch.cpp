// Firing one rule: record it, compute the mode's result and write it to the destination.
#include "automation/SubscriptionManager.h"

#include "automation/DestinationNode.h"
#include "automation/JsSandbox.h"
#include "core/GatedDeviceCalls.h"
#include "core/LogLine.h"
#include "core/LogSubject.h"
#include "core/PrintablePreview.h"
#include "core/SetRefusal.h"
#include "facility/SyslogServer.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <initializer_list>
#include <string_view>

namespace tvq {

namespace {

// A destination URL in the parts a firing needs: scheme, host and port find the node, the path is
// what gets set on it. Poco fills in the port of a scheme it knows (80 for http) and gives 0 for
// others, so an unknown scheme without a port is not complete.
struct Endpoint {
    std::string scheme;
    std::string host;
    uint16_t port = 0;
    std::string path;
    bool complete() const { return !scheme.empty() && !host.empty() && port != 0 && !path.empty(); }
};

// Throws Poco::SyntaxException for an unparsable address.
Endpoint parseEndpoint(const std::string& destination) {
    Poco::URI uri(destination);
    return {uri.getScheme(), uri.getHost(), uri.getPort(), uri.getPath()};
}

// rfind from position 0 can only match at the start, so the rest of the text is not searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string ruleSource(const DataPoint& rule) { return rule.protocol + "://" + rule.ip + rule.path; }

// An empty reason adds nothing to the line; setOnNode leaves it empty when it has already logged
// the gate's refusal.
std::string failSuffix(const std::string& why) { return why.empty() ? std::string() : " (FAIL: " + why + ")"; }

// Why a node did not take a value: what it logged while it refused, else that it refused.
std::string refusalReason(const INode& node, const SetRefusal& heard) {
    return heard.reason().empty() ? "the " + node.type() + " node did not take the value" : heard.reason();
}

// A firing's line made in one piece: a chain of + grows the text once for each part, at every firing.
std::string joined(std::initializer_list<std::string_view> parts) {
    // The sizes are summed first so that the text is allocated once. The parts are views:
    // temporaries passed in the call live until it returns, which is long enough as the result is
    // a copy.
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) text.append(part);
    return text;
}

// The information line of a firing; its text is built only when the level lets it through.
template <class MakeText>
void logFiring(Poco::Logger& logger, MakeText&& makeText) {
    if (logger.information()) logLine(logger, Poco::Message::PRIO_INFORMATION, makeText());
}

// The script engine's housekeeping waits until the run's result has been written.
struct AfterScriptRun {
    ~AfterScriptRun() { JsSandbox::betweenRuns(); }
};

} // namespace

// Records the firing, then hands the value to the rule's mode. Modes other than "string", "lua"
// and "js" take the pass-through path, so "1:1" matters only as the text shown for an empty mode.
void SubscriptionManager::dispatchRule(const DataPoint& rule) {
    const std::string mode = rule.mode.empty() ? "1:1" : rule.mode;
    const std::string value = valueText(rule.value);
    // Lines logged during the firing are this rule's outcome in the app's live log feed.
    const LogSubject subject(LogSubject::Kind::Rule, rule.idText());
    if (store_) store_->markFired(ValueStore::Kind::Rule, rule.id);

    if (rule.logEnabled) {
        // Loaded once, so that the null check and the call use the same pointer. A failure to log
        // is swallowed below and does not keep the value from its destination.
        if (auto* syslog = syslog_.load()) {
            try {
                const std::string source = rule.protocol.empty() ? "(no source)" : ruleSource(rule);
                std::string message = "rule '" + rule.name + "' fired: " + source + " = '" + value + "'";
                if (!rule.destination.empty())
                    message += " → " + rule.destination + " [mode=" + mode + "]";
                else
                    message += " [no destination — manual execute or stub rule]";
                syslog->logInternal("info", "rule", message);
            } catch (...) {
            }
        }
    }
    // Checked only after the firing is marked and logged, so a rule without a destination still
    // counts as fired.
    if (rule.destination.empty()) return;

    if (mode == "string") {
        const std::string text = renderStringRule(rule, value);
        std::string error;
        const bool ok = writeDestination(rule.destination, text, error);
        logFiring(logger_, [&] {
            return "Rule string → " + rule.destination + " = " + previewText(text) + (ok ? "" : " (FAIL: " + error + ")");
        });
        // Recorded whether or not the write succeeded; pass-through records a value only when the
        // node took it.
        if (store_) store_->setSentValue(ValueStore::Kind::Rule, rule.id, text);
    } else if (mode == "lua" || mode == "js") {
        dispatchScriptMode(rule, mode, value);
    } else {
        dispatchPassThrough(rule, value);
    }
}

// Runs the rule's own code and writes its result to the destination. When the script fails, the
// error is logged, the destination is left alone and no sent value is recorded.
void SubscriptionManager::dispatchScriptMode(const DataPoint& rule, const std::string& mode,
                                             const std::string& value) {
    if (!globals_ || !nodes_ || !store_) return;
    // Declared before the strings and the write, so its destructor runs last, on the failure
    // return as well.
    const AfterScriptRun afterRun;
    const std::string label = mode == "lua" ? "Rule lua" : "Rule js";
    std::string error;
    std::string result;
    if (!runScript(mode, rule.code, value, error, &result, nullptr)) {
        logger_.error(label + ": " + previewLong(error));
        return;
    }
    std::string writeError;
    const bool ok = writeDestination(rule.destination, result, writeError);
    logFiring(logger_, [&] {
        return label + " → " + rule.destination + " = " + previewText(result) +
               (ok ? "" : " (FAIL: " + writeError + ")");
    });
    store_->setSentValue(ValueStore::Kind::Rule, rule.id, result);
}

// Runs code held in the destination itself. No result is asked of the script (null pointer), so
// nothing is written or recorded as sent here; the outcome is a log line with the number of
// variables in scope.
void SubscriptionManager::runInlineScript(const DataPoint& rule, const std::string& language,
                                          const std::string& code, const std::string& value) {
    if (!globals_ || !nodes_ || !store_) {
        logger_.error("Rule dispatch: " + language + " run - missing deps");
        return;
    }
    const AfterScriptRun afterRun;
    std::string error;
    std::size_t scope = 0;
    const std::string label = language == "lua" ? "Rule lua" : "Rule js";
    if (runScript(language, code, value, error, nullptr, &scope)) {
        logFiring(logger_, [&] {
            return label + " ok - value=" + previewText(value) + " (varXXXXX " + std::to_string(scope) +
                   " vars in scope)";
        });
    } else {
        logger_.error(label + ": " + previewLong(error) + " (src " + ruleSource(rule) +
                      " value=" + previewText(value) + ")");
    }
}

// Sets the value through the gate and turns exceptions into false. On false, `why` holds the
// reason, except after a refusal by the gate, which is logged here and leaves it empty.
bool SubscriptionManager::setOnNode(const NodeManager::NodePtr& node, const std::string& path,
                                    const std::string& value, std::string& why) {
    why.clear();
    try {
        // Must exist before the set, as it collects what the node logs during that call.
        const SetRefusal heard;
        std::string refusal;
        const bool sent = gatedSet(*node, path, value, refusal);
        // A refusal of the gate has a line of its own; what the node said goes with the outcome.
        if (!refusal.empty()) logger_.warning("Rule dispatch: " + node->type() + "->set refused: " + refusal);
        else if (!sent) why = refusalReason(*node, heard);
        return sent;
    } catch (const Poco::Exception& e) {
        logger_.error("Rule dispatch: " + node->type() + "->set failed: " + e.displayText());
        why = e.displayText();
    } catch (...) {
        why = "set threw";
    }
    return false;
}

void SubscriptionManager::dispatchPassThrough(const DataPoint& rule, const std::string& value) {
    const std::string& destination = rule.destination;
    const auto colon = destination.find(':');
    if (colon != std::string::npos) {
        const std::string scheme = destination.substr(0, colon);
        if (scheme == "lua" || scheme == "js") {
            // Only the first colon splits, so the code may contain more: "lua:return a:b()" gives
            // "lua" and "return a:b()". This comes before URL parsing because script text is no
            // address.
            runInlineScript(rule, scheme, destination.substr(colon + 1), value);
            return;
        }
    }

    if (startsWith(destination, "node://")) {
        std::string nodeId, path;
        if (!splitNodeAddress(destination, nodeId, path) || !nodes_) {
            logger_.warning("Rule dispatch: bad node:// destination '" + destination + "'");
            return;
        }
        auto node = nodes_->getNode(nodeId);
        if (!node) {
            logger_.warning("Rule dispatch: no node with id " + nodeId);
            return;
        }
        std::string why;
        if (setOnNode(node, path, value, why)) {
            logFiring(logger_, [&] { return joined({"Rule fired: ", destination, " = ", previewText(value)}); });
            if (store_) store_->setSentValue(ValueStore::Kind::Rule, rule.id, value);
        } else {
            logger_.warning("Rule fired (set rejected): " + destination + failSuffix(why));
        }
        return;
    }

    Endpoint endpoint;
    try {
        endpoint = parseEndpoint(destination);
    } catch (const Poco::Exception& e) {
        logger_.warning("Rule dispatch: bad destination URL '" + destination + "': " + e.displayText());
        return;
    } catch (...) {
        return;
    }
    if (!endpoint.complete()) {
        logger_.warning("Rule dispatch: incomplete destination '" + destination + "'");
        return;
    }
    if (!nodes_) return;
    // The path takes no part in the lookup; it goes to the node with the value.
    auto node = nodes_->findByEndpoint(endpoint.scheme, endpoint.host, endpoint.port);
    if (!node) {
        logger_.warning("Rule dispatch: no node for " + endpoint.scheme + "://" + endpoint.host + ":" +
                        std::to_string(endpoint.port));
        return;
    }
    std::string why;
    if (setOnNode(node, endpoint.path, value, why)) {
        logFiring(logger_, [&] {
            return joined({"Rule fired: ", rule.protocol, "://", rule.ip, rule.path, " = ", previewText(value), " → ",
                           destination});
        });
        if (store_) store_->setSentValue(ValueStore::Kind::Rule, rule.id, value);
    } else {
        logger_.warning("Rule fired (set rejected): " + destination + failSuffix(why));
    }
}

// The write used by the string and script modes. It logs nothing itself: the gate's refusal, the
// node's reason or the exception text comes back in `error`, for the caller's one line.
bool SubscriptionManager::writeDestination(const std::string& destination, const std::string& value,
                                           std::string& error) {
    if (destination.empty()) {
        error = "empty destination";
        return false;
    }
    // Accepted before the node manager is needed, so a rule with this destination computes and
    // records its value without setting it on a node.
    if (destination == "tvq://dummy") return true;

    if (!nodes_) {
        error = "no NodeManager";
        return false;
    }
    const DestinationNode found = findDestinationNode(*nodes_, destination);
    if (!found.node) {
        error = found.error;
        return false;
    }
    const NodeManager::NodePtr& node = found.node;
    const std::string& path = found.path;
    try {
        const SetRefusal heard;
        if (gatedSet(*node, path, value, error)) return true;
        // The gate's own refusal takes precedence; the node's reason is used only when the gate
        // gave none.
        if (error.empty()) error = refusalReason(*node, heard);
        return false;
    } catch (const Poco::Exception& e) {
        error = e.displayText();
    } catch (...) {
        error = "set threw";
    }
    return false;
}

} // namespace tvq
