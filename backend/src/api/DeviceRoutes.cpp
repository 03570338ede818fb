// Device pickers, network interfaces, discovery, RAVENNA, Livewire and Dante routes.

#include "api/ApiReply.h"
#include "api/ApiRoutes.h"
#include "api/NicList.h"
#include "api/RouteSupport.h"
#include "core/InputChecks.h"
#include "facility/DanteController.h"
#include "nodes/console/hid/HidAccess.h"
#include "nodes/control/UsbMidiImpl.h"
#include "service/JsonFields.h"


namespace tvq {

namespace {

// Matches device requests by path segment and HTTP method and turns what the device services know
// into JSON replies. handleDeviceRoutes tries the pickers first, then the interface list, and
// hands discovery and Livewire paths to their own handlers; RAVENNA and Dante requests are
// answered here from the one DanteController in r.services, and get a 503 when it is absent. A
// handler's true means a reply has been sent, while false means the response is untouched and the
// caller may look further. Listings only read the controller, whereas subscribe and unsubscribe
// queue a command and reply without waiting for its outcome.
bool handlePickers(ApiRequest& r) {
    // The count takes in segment 0, which is not checked here, so a path with a fourth segment
    // falls through as unmatched.
    if (!(r.is("GET") && r.count() == 3)) return false;
    if (r.at(1, "midi") && r.at(2, "ports")) {
        sendJsonObject(r.response, 200, nodes::listMidiPorts());
        return true;
    }
    if ((r.at(1, "airence") || r.at(1, "airlite")) && r.at(2, "devices")) {
        sendJsonObject(r.response, 200,
                       r.at(1, "airence") ? nodes::hid::listAirenceDevices() : nodes::hid::listAirliteDevices());
        return true;
    }
    return false;
}

void replyNics(ApiRequest& r) {
    Poco::JSON::Array::Ptr nics = new Poco::JSON::Array;
    for (const NicEntry& nic : listNics()) {
        Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
        obj->set("ip", nic.ip);
        obj->set("name", nic.name);
        nics->add(obj);
    }
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    // With no controller the current setting is sent as an empty text, so the interfaces can still
    // be listed while Dante is off.
    reply->set("current",
               r.services.danteController ? r.services.danteController->interfaceSetting() : std::string());
    reply->set("nics", nics);
    sendJsonObject(r.response, 200, reply);
}

// When no device is known the result is an empty array rather than null, so a client can loop over
// it without a test.
Poco::JSON::Array::Ptr ravennaJson(const DanteController& dante) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const DanteController::RavennaDevice& d : dante.ravennaDevices()) {
        Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
        obj->set("instance", d.instance);
        obj->set("ip", d.ip);
        obj->set("name", d.name);
        obj->set("port", static_cast<int>(d.port));
        obj->set("serviceType", d.serviceType);
        list->add(obj);
    }
    return list;
}

Poco::JSON::Array::Ptr danteDevicesJson(const DanteController& dante) {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const DanteController::Device& d : dante.devices()) {
        // Fresh arrays for each device: the reply object keeps a reference through the Ptr, so
        // reusing one array would list the channels of several devices under each of them.
        Poco::JSON::Array::Ptr rx = new Poco::JSON::Array, tx = new Poco::JSON::Array;
        for (const DanteController::Channel& c : d.rxChannels) {
            Poco::JSON::Object::Ptr ch = new Poco::JSON::Object;
            ch->set("id", c.id);
            ch->set("name", c.name);
            // The three sub fields are left out when empty, so a client has to test for their
            // presence; transmit channels never carry them.
            if (!c.subChannel.empty()) ch->set("subChannel", c.subChannel);
            if (!c.subDevice.empty()) ch->set("subDevice", c.subDevice);
            if (!c.subStatus.empty()) ch->set("subStatus", c.subStatus);
            rx->add(ch);
        }
        for (const DanteController::Channel& c : d.txChannels) {
            Poco::JSON::Object::Ptr ch = new Poco::JSON::Object;
            ch->set("id", c.id);
            ch->set("name", c.name);
            tx->add(ch);
        }
        Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
        obj->set("channelsLoaded", d.channelsLoaded);
        obj->set("fqdn", d.fqdn);
        obj->set("ip", d.ip);
        obj->set("manufacturer", d.manufacturer);
        obj->set("model", d.model);
        obj->set("name", d.name);
        obj->set("numRxChannels", d.numRxChannels);
        obj->set("numTxChannels", d.numTxChannels);
        obj->set("resolved", d.resolved);
        obj->set("rxChannels", rx);
        obj->set("txChannels", tx);
        list->add(obj);
    }
    return list;
}

void replyOk(ApiRequest& r, bool ok) {
    Poco::JSON::Object::Ptr reply = new Poco::JSON::Object;
    reply->set("ok", ok);
    sendJsonObject(r.response, 200, reply);
}

void danteSubscribe(ApiRequest& r, DanteController& dante, bool subscribe) {
    Poco::JSON::Object::Ptr body = parseJsonBody(r.request);
    if (!body) return sendError(r.response, 400, "json body required");
    // This refuses badly formed members only. A missing member passes here and is caught by the
    // two tests on empty texts below.
    const std::string bad = checkMembers(body, kRoutingSubRules);
    if (!bad.empty()) return sendError(r.response, 400, bad);
    const std::string rxDevice = jsonStringOr(body, "rxDevice", "");
    const std::string rxChannel = jsonStringOr(body, "rxChannel", "");
    const std::string txDevice = jsonStringOr(body, "txDevice", "");
    const std::string txChannel = jsonStringOr(body, "txChannel", "");
    // What is required depends on the direction: a body with just rxDevice "A" and rxChannel "1"
    // is enough to unsubscribe, but gets a 400 when subscribing, which also needs the transmitting
    // side.
    if (!subscribe && (rxDevice.empty() || rxChannel.empty()))
        return sendError(r.response, 400, "rxDevice/rxChannel required");
    if (subscribe && (rxDevice.empty() || rxChannel.empty() || txDevice.empty() || txChannel.empty()))
        return sendError(r.response, 400, "rxDevice/rxChannel/txDevice/txChannel required");
    // Only queued here: the receiving device (a name or an IPv4 address, found yet or not) is
    // looked up when the command runs, and its outcome reaches the browsers as a result message.
    const bool queued = subscribe ? dante.subscribe(rxDevice, rxChannel, txDevice, txChannel)
                                  : dante.unsubscribe(rxDevice, rxChannel);
    // Both device texts are present, so a refusal can only be the full queue.
    if (!queued)
        return sendError(r.response, 503,
                         "Dante command queue full (at most " +
                             std::to_string(DanteController::kMaxQueuedCommands) +
                             " commands waiting); try again when the queued commands have run");
    // Here ok says that the command was accepted into the queue, not that the subscription has
    // changed.
    replyOk(r, true);
}

// The controller is tested before the path, so while Dante is off even an unknown path below dante
// gets the 503 instead of being passed back as unmatched.
bool handleDante(ApiRequest& r) {
    DanteController* dante = r.services.danteController;
    if (!dante) {
        sendError(r.response, 503, "dante off");
        return true;
    }
    if (r.count() != 3) return false;
    if (r.is("GET") && r.at(2, "devices")) {
        sendJsonArray(r.response, 200, danteDevicesJson(*dante));
        return true;
    }
    if (r.is("POST") && (r.at(2, "subscribe") || r.at(2, "unsubscribe"))) {
        // The condition above lets only two names through, so a false third argument can only mean
        // unsubscribe.
        danteSubscribe(r, *dante, r.at(2, "subscribe"));
        return true;
    }
    // Answered with 410 instead of falling through, so that a client still asking for the event
    // stream is told what to use in its place.
    if (r.is("GET") && r.at(2, "events")) {
        sendError(r.response, 410, "SSE removed — use /ws + type tolvareen.dante.result");
        return true;
    }
    return false;
}

}  // namespace

bool handleDeviceRoutes(ApiRequest& r) {
    if (handlePickers(r)) return true;
    // Only segment 1 is compared, so a longer GET path below nics gets the same list.
    if (r.is("GET") && r.at(1, "nics")) {
        replyNics(r);
        return true;
    }
    if (r.at(1, "discovery")) return handleDiscoveryRoutes(r);
    // Once this segment matches, the branch always replies, with a 404 for unknown paths, so no
    // later handler sees them. The discovery and dante branches differ: they can return false for
    // a path they do not know.
    if (r.at(1, "ravenna")) {
        if (!r.services.danteController) sendError(r.response, 503, "dante off");
        else if (r.is("GET") && r.count() == 3 && r.at(2, "devices"))
            sendJsonArray(r.response, 200, ravennaJson(*r.services.danteController));
        else sendError(r.response, 404, "unknown ravenna route");
        return true;
    }
    if (r.at(1, "livewire")) return handleLivewireRoutes(r);
    if (r.at(1, "dante")) return handleDante(r);
    return false;
}

}  // namespace tvq
