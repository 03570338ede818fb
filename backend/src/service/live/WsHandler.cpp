/*
 * Turns an upgrade request into a live browser connection and fills its queue with the first
 * snapshots. The HTTP worker takes a place in the browser bound, does the handshake, sets the
 * socket's limits, registers a subscriber and queues the welcome. It then hands a closure to the
 * registry, whose thread queues the snapshots, opens the subscriber for broadcasts and runs the
 * session. The order matters: broadcasts that arrive between registration and opening are held, so
 * the browser sees them after the snapshots. A failure before registration ends the request, while
 * one in a single snapshot leaves the connection going.
 */
#include "service/live/WsHandler.h"

#include "facility/DanteController.h"
#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"
#include "facility/SyslogServer.h"
#include "poco-ws-fix/WsHandshake.h"
#include "service/live/WsCaller.h"
#include "service/live/WsRegistry.h"
#include "service/live/WsSession.h"
#include "service/sessions/AuthReplies.h"
#include "service/sessions/SessionAuth.h"
#include "service/logging/LogFeed.h"
#include "service/live/WsSnapshots.h"
#include "service/live/WsStoreSnapshot.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetException.h>

#include <functional>
#include <sstream>

namespace tvq {

namespace {

const char* const kWelcome = R"({"pluginId":"tolvareen","type":"session.welcome","version":"36.0520"})";

// Each snapshot is built and queued inside its own guard: a failure skips only that one.
template <typename BuildMessage>
void sendGuarded(WsRegistry::Subscriber& subscriber, const BuildMessage& buildMessage)
{
    try {
        subscriber.sendText(buildMessage());
    } catch (...) {
    }
}

void sendGuarded(WsRegistry::Subscriber& subscriber, const std::string& type,
                 const std::function<Poco::JSON::Object::Ptr()>& build)
{
    // The build runs inside the lambda, so an exception from it is caught by the guard just as one
    // from the envelope is.
    sendGuarded(subscriber, [&] { return WsSnapshots::envelope(type, build()); });
}

Poco::JSON::Object::Ptr discoverySnapshot(const DiscoveryService& discovery)
{
    std::vector<WsSnapshots::DiscoveryPacket> packets;
    for (const DiscoveryService::Packet& p : discovery.recentPackets(256))
        packets.push_back({p.ts, DiscoveryService::kindName(p.kind), p.peer, static_cast<int>(p.length), p.sender,
                           p.summary, p.preview, p.body, p.channels});
    WsSnapshots::DiscoveryFlags flags;
    flags.sap = discovery.sapEnabled();
    flags.mdns = discovery.mdnsEnabled();
    flags.dante = discovery.danteEnabled();
    flags.livewire = discovery.livewireEnabled();
    return WsSnapshots::discovery(packets, flags);
}

// A connection that is not taken gets the reason as the API gives its errors.
void refuse(Poco::Net::HTTPServerResponse& response, Poco::Net::HTTPResponse::HTTPStatus status,
            const std::string& reason)
{
    Poco::JSON::Object refusal;
    refusal.set("ok", false);
    refusal.set("error", reason);
    std::ostringstream text;
    refusal.stringify(text);
    sendAuthJson(response, status, text.str());
}

} // namespace

// Runs on the connection's thread before the subscriber is opened. sendText puts its text straight
// into the send queue even then, so the snapshots go out in the order they are queued here. An
// empty return means carry on; any other text is the reason to give the browser.
std::string WsHandler::queueSnapshots(WsRegistry::Subscriber& subscriber, const Sources& sources,
                                      const std::function<bool()>& giveUp)
{
    if (sources.store) {
        WsStoreSnapshot::Result store;
        try {
            store = sources.store->get(giveUp);
        } catch (...) {
        }
        // A store result with neither text nor the busy mark only skips this snapshot. A busy one
        // ends the sequence here, so none of the later snapshots is queued for a browser that is
        // about to be closed.
        if (store.text)
            subscriber.sendText(store.text);
        else if (store.busy)
            return store.refusal;
    }
    sendGuarded(subscriber, "tolvareen.discovery.snapshot", [&] {
        return sources.discovery ? discoverySnapshot(*sources.discovery)
                                 : WsSnapshots::discovery({}, WsSnapshots::DiscoveryFlags{});
    });
    if (sources.syslog)
        sendGuarded(subscriber, [&] { return WsSnapshots::syslogMessage(*sources.syslog); });
    if (sources.dante)
        sendGuarded(subscriber, "tolvareen.dante.snapshot",
                    [&] { return WsSnapshots::dante(sources.dante->devices()); });
    sendGuarded(subscriber, "tolvareen.livewire.snapshot", [&] {
        return sources.livewire ? WsSnapshots::livewire(sources.livewire->devices()) : WsSnapshots::livewireEmpty();
    });
    sendGuarded(subscriber, [] { return LogFeed::process().snapshotMessage(); });
    return {};
}

WsHandler::WsHandler(std::shared_ptr<WsRegistry> registry, std::shared_ptr<WsStoreSnapshot> storeSnapshot,
                     DiscoveryService* discovery, DanteController* dante, LivewireController* livewire,
                     std::shared_ptr<NodeManager> nodeManager, SyslogServer* syslog, MonitorService* monitor,
                     Poco::Logger& logger)
    : registry_(std::move(registry)), storeSnapshot_(std::move(storeSnapshot)), discovery_(discovery), dante_(dante),
      livewire_(livewire), nodeManager_(std::move(nodeManager)), syslog_(syslog), monitor_(monitor), logger_(logger)
{
}

void WsHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
    // Counted from before the upgrade until the connection ends: all browser connections
    // together, with the user's and the client's share of them.
    struct Claims {
        BrowserBound::Claim browser;
    };
    // Shared because the closure given to the registry must be copyable and has to keep the place
    // taken. On an early return the place is given back with this function's last reference,
    // otherwise when the connection thread lets go of its closure.
    auto claim = std::make_shared<Claims>();
    std::string refusal;
    bool firstRefused = false;
    // Starts as Pool so that an exception while counting, which leaves the claim empty, is
    // answered with 503 and not blamed on the caller's share with 429.
    BrowserBound::Refusal bound = BrowserBound::Refusal::Pool;
    try {
        claim->browser = registry_->browsers().claim(liveShareOf(request), refusal, &firstRefused, &bound);
    } catch (...) {
        refusal = "browser connection not counted";
    }
    if (!claim->browser && bound == BrowserBound::Refusal::Share) {
        refuse(response, Poco::Net::HTTPResponse::HTTP_TOO_MANY_REQUESTS, refusal);
        return;
    }
    if (!claim->browser) {
        // Only a refusal marked as the first is logged, so a crowd of refused browsers does not
        // fill the log.
        if (firstRefused) {
            try {
                logger_.warning("ws: refusing browsers: " + refusal);
            } catch (...) {
            }
        }
        refuse(response, Poco::Net::HTTPResponse::HTTP_SERVICE_UNAVAILABLE, refusal);
        return;
    }
    std::unique_ptr<WsFrameSocket> ws;
    try {
        // The catch order below counts: WebSocketException derives from Poco::Exception and has to
        // come first to get its 400 answer. Other errors are logged at most, and no answer is sent
        // here.
        ws = WsHandshake::accept(request, response);
    } catch (const Poco::Net::WebSocketException& e) {
        try {
            logger_.warning("ws upgrade rejected: " + e.displayText());
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
            response.setContentLength(0);
            response.send();
        } catch (...) {
        }
        return;
    } catch (const Poco::Exception& e) {
        try {
            logger_.warning("ws upgrade error: " + e.displayText());
        } catch (...) {
        }
        return;
    } catch (...) {
        return;
    }
    // Each socket option has its own guard, so one that cannot be set neither ends the connection
    // nor keeps the others from being tried.
    try {
        ws->setReceiveTimeout(Poco::Timespan(WsSession::kIdleSeconds, 0));
    } catch (...) {
    }
    try {
        ws->setSendTimeout(Poco::Timespan(WsSession::kSendGapSeconds, 0));
    } catch (...) {
    }
    try {
        ws->socket().setSendBufferSize(WsSession::kKernelSendBuffer);
    } catch (...) {
    }

    // Its login ending ends it too; one that ended meanwhile is caught by its first check.
    auto subscriber = registry_->add(std::move(ws), SessionAuth::admittingSession(request));
    // Queued before the thread exists, so the welcome precedes every snapshot.
    subscriber->sendText(kWelcome);
    // The snapshots are built and queued on the connection's own thread: the store's may wait
    // for room, which must not hold an HTTP worker.
    auto session =
        std::make_shared<WsSession>(registry_, subscriber, nodeManager_, logger_, monitor_, wsCallerOf(request));
    Sources sources{storeSnapshot_, discovery_, dante_, livewire_, syslog_};
    const std::weak_ptr<WsRegistry> registry = registry_;
    if (!registry_->run([session, subscriber, sources, registry, claim] {
            // The wait for the store's snapshot is given up once the registry is gone or stopping,
            // or this subscriber is closing; otherwise stop() would have to sit out that wait when
            // it joins this thread.
            const std::string refusal = queueSnapshots(*subscriber, sources, [&registry, &subscriber] {
                const auto hub = registry.lock();
                return !hub || hub->stopping() || subscriber->closing();
            });
            // Opening moves the held broadcasts behind what is queued: with welcome, S1 and S2
            // queued and update U held, the browser gets welcome, S1, S2, U. After a refusal the
            // subscriber stays unopened, so held updates are not sent.
            if (refusal.empty())
                subscriber->open();
            else
                session->refuse(refusal);
            session->run();
        })) {
        // run() returns false when the registry is stopping. No thread will then serve or remove
        // this subscriber, so it is taken out of the set and its socket shut down here.
        registry_->remove(subscriber);
        subscriber->close();
    }
}

} // namespace tvq
