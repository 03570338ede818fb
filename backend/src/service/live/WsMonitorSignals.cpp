/*
 * Passes a browser's monitor messages on to the monitor service, with the subscriber's id as the
 * key of its session. Start checks the role and the port before it reads the other parameters,
 * while stop, answer and ice act on the sender's own id and need no role. Without a service the
 * messages are swallowed with no reply.
 */
#include "service/live/WsMonitorSignals.h"

#include "facility/MonitorMessage.h"
#include "facility/MonitorService.h"
#include "service/JsonFields.h"

namespace tvq {

namespace {

int intMember(const Poco::JSON::Object::Ptr& msg, const char* key, int def)
{
    return int(jsonIntOr(msg, key, def));
}

void sendMonitorError(const WsRegistry::SubscriberPtr& subscriber, const std::string& message)
{
    subscriber->sendText(monitorMessage("tolvareen.monitor.error", {{"message", message}}));
}

} // namespace

bool handleMonitorMessage(MonitorService* monitor, const WsRegistry::SubscriberPtr& subscriber, const WsCaller& caller,
                          const std::string& type, const Poco::JSON::Object::Ptr& msg)
{
    if (type == "tolvareen.monitor.start") {
        if (!monitor)
            return true;
        if (caller.role != Role::Admin) {
            sendMonitorError(subscriber, "admin role required");
            return true;
        }
        const long long port = jsonIntOr(msg, "port", 0);
        // Checked in the wide type before the cast to uint16_t below, which would turn 65536 into
        // 0. A missing port reads as 0 and passes.
        if (port < 0 || port > 65535) {
            sendMonitorError(subscriber, "port out of range");
            return true;
        }
        MonitorService::StartParams params;
        params.multicastIp = jsonStringOr(msg, "multicastIp", "");
        params.port = uint16_t(port);
        params.codec = jsonStringOr(msg, "codec", "L24");
        params.sampleRate = intMember(msg, "sampleRate", 48000);
        params.channels = intMember(msg, "channels", 2);
        params.left = intMember(msg, "left", 0);
        params.right = intMember(msg, "right", 1);
        // The session must not keep a closed connection's socket alive.
        std::weak_ptr<WsRegistry::Subscriber> weak = subscriber;
        // The callback locks the weak pointer for each text, so what the monitor sends after the
        // subscriber is gone is dropped.
        monitor->startSession(subscriber->id(), params, [weak](const std::string& text) {
            if (auto s = weak.lock())
                s->sendText(text);
        }, caller.client);
        return true;
    }
    if (type == "tolvareen.monitor.stop") {
        if (monitor)
            monitor->stopSession(subscriber->id());
        return true;
    }
    if (type == "tolvareen.monitor.answer") {
        if (monitor && msg->has("sdp"))
            monitor->setAnswer(subscriber->id(), jsonStringOr(msg, "sdp", ""));
        return true;
    }
    if (type == "tolvareen.monitor.ice") {
        if (monitor && msg->has("candidate"))
            monitor->addCandidate(subscriber->id(), jsonStringOr(msg, "candidate", ""), jsonStringOr(msg, "mid", ""));
        return true;
    }
    // Not a monitor type, so the caller may treat the message as something else.
    return false;
}

} // namespace tvq
