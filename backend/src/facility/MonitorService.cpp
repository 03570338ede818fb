/*
 * Keeps one monitor session per key and decides whether a new one may start. startSession checks
 * the request and the limits, enters the session in the map and then starts it; answers and
 * candidates are looked up by key and passed on. A session whose peer fails is only queued by its
 * callback, and the reaper thread takes it out of the map and stops it. Sessions are started and
 * stopped with mutex_ released; the failure queue has a mutex of its own.
 */
#include "facility/MonitorService.h"

#include "facility/MonitorSession.h"
#include "core/OpenDescriptors.h"

#include <Poco/Net/IPAddress.h>

#include <vector>

namespace tvq {

namespace {

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters.
void sendError(const MonitorService::Send& send, const char* text)
{
    if (send)
        send(std::string(R"({"type":"tolvareen.monitor.error","message":")") + text + "\"}");
}

bool isMulticastGroup(const std::string& text)
{
    Poco::Net::IPAddress address;
    return Poco::Net::IPAddress::tryParse(text, address) && address.family() == Poco::Net::IPAddress::IPv4 &&
           address.isMulticast();
}

} // namespace

MonitorService::MonitorService(Poco::Logger& logger) : logger_(logger), reaper_(std::make_shared<Reaper>())
{
    // Started in the body, once the members exist, because reapLoop uses them right away.
    reapThread_ = std::thread([this] { reapLoop(); });
}

MonitorService::~MonitorService()
{
    {
        // Set under the mutex, so the change cannot fall between the reaper's test of its
        // condition and its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(reaper_->mutex);
        reaper_->stopping = true;
    }
    reaper_->wake.notify_all();
    if (reapThread_.joinable())
        reapThread_.join();
    // Failures still queued when the reaper ends need no handling of their own: their sessions are
    // still in the map and are stopped here.
    stopAll();
}

void MonitorService::setConfig(const std::string& stun, const std::string& interfaceText)
{
    // startSession reads both values under this lock, so a session never gets the STUN text of one
    // call with the interface of another.
    std::lock_guard<std::mutex> lock(mutex_);
    stun_ = stun;
    interface_ = interfaceText;
}

// Limits are consulted only when a session starts; lowering them stops no running session.
void MonitorService::setLimits(const MonitorLimits& limits)
{
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
}

// The caller holds mutex_. An empty result admits the session. A client with three sessions that
// restarts one of them is counted with two.
std::string MonitorService::refusalLocked(uint64_t key, const std::string& client, std::size_t openDescriptors) const
{
    std::size_t running = 0;
    std::size_t forClient = 0;
    for (const auto& [other, session] : sessions_) {
        if (other == key)
            continue; // the session a new start replaces
        ++running;
        if (session->client() == client)
            ++forClient;
    }
    return limits_.refusal(running, forClient, openDescriptors, descriptorLimit());
}

bool MonitorService::startSession(uint64_t key, const StartParams& params, Send send, const std::string& client)
{
    if (params.multicastIp.empty() || params.port == 0) {
        sendError(send, "missing multicast/port");
        return false;
    }
    // The receive loop feeds the samples to a 48 kHz Opus encoder without resampling.
    if (params.sampleRate != 48000) {
        sendError(send, "only 48 kHz sources supported");
        return false;
    }
    // Only a multicast group on an unprivileged port: the receive socket binds to the group,
    // so a browser cannot make the service listen on a unicast address or a system port.
    if (!isMulticastGroup(params.multicastIp) || params.port < 1024) {
        sendError(send, "multicast group and port 1024 or above required");
        return false;
    }

    // Counted, replaced and entered under one lock: starts from many browsers at once stay
    // within the bounds, and a refused start leaves the browser's running session as it is.
    const Send refuse = send;
    const std::size_t openDescriptors = openDescriptorCount();
    SessionPtr session;
    SessionPtr previous;
    std::string refusal;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refusal = refusalLocked(key, client, openDescriptors);
        if (refusal.empty()) {
            session = std::make_shared<MonitorSession>(key, params, std::move(send), interface_, stun_, logger_);
            session->setClient(client);
            // The weak pointer keeps the session from owning itself through its own callback; the
            // shared Reaper keeps the queue valid even if the callback outlives the service.
            session->setOnPeerFailed([reaper = reaper_, key, weak = std::weak_ptr<MonitorSession>(session)] {
                {
                    std::lock_guard<std::mutex> lock(reaper->mutex);
                    reaper->failed.emplace_back(key, weak);
                }
                reaper->wake.notify_all();
            });
            if (auto it = sessions_.find(key); it != sessions_.end())
                previous = it->second;
            sessions_[key] = session;
        }
    }
    if (!refusal.empty()) {
        // Only the first of a run of refusals is logged; the next admitted start clears the flag.
        // The browser is told each time.
        if (!refusing_.exchange(true)) {
            try {
                logger_.warning("monitor: session refused for sub #" + std::to_string(key) + ": " + refusal);
            } catch (...) {
            }
        }
        sendError(refuse, refusal.c_str());
        return false;
    }
    if (previous)
        previous->stop(); // its peer connection closes before the new one's offer goes out
    refusing_ = false;
    if (session->start())
        return true;

    try {
        logger_.warning("monitor: session start failed for sub #" + std::to_string(key));
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Another start may have replaced the entry since the lock was released, so it is erased
        // only if it is still this session.
        if (auto it = sessions_.find(key); it != sessions_.end() && it->second == session)
            sessions_.erase(it);
    }
    session->stop();
    return false;
}

// The returned pointer keeps the session alive for the caller even if it is removed from the map
// meanwhile.
MonitorService::SessionPtr MonitorService::find(uint64_t key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(key);
    return it == sessions_.end() ? nullptr : it->second;
}

// An answer for an unknown key, such as one arriving after stopSession, is dropped silently.
void MonitorService::setAnswer(uint64_t key, const std::string& sdp)
{
    if (auto session = find(key))
        session->setRemoteAnswer(sdp);
}

void MonitorService::addCandidate(uint64_t key, const std::string& candidate, const std::string& mid)
{
    if (auto session = find(key))
        session->addRemoteCandidate(candidate, mid);
}

void MonitorService::stopSession(uint64_t key)
{
    SessionPtr session;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = sessions_.find(key); it != sessions_.end()) {
            session = it->second;
            sessions_.erase(it);
        }
    }
    if (session)
        session->stop();
}

void MonitorService::stopAll()
{
    std::map<uint64_t, SessionPtr> sessions;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sessions entered after the swap land in the emptied map and are not stopped by this
        // call.
        sessions.swap(sessions_);
    }
    for (auto& [key, session] : sessions)
        session->stop();
}

std::size_t MonitorService::sessionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_.size();
}

void MonitorService::reapLoop()
{
    std::unique_lock<std::mutex> lock(reaper_->mutex);
    for (;;) {
        // The condition is tested before waiting, so a failure queued while the thread was busy is
        // still picked up.
        reaper_->wake.wait(lock, [this] { return reaper_->stopping || !reaper_->failed.empty(); });
        if (reaper_->stopping)
            return;
        auto [key, weak] = reaper_->failed.front();
        reaper_->failed.pop_front();
        // Released so that other sessions can report failures while this one is being stopped, and
        // so that the two mutexes are never held together here.
        lock.unlock();
        SessionPtr session;
        {
            // Only the session that failed: a newer one under the same key stays.
            std::lock_guard<std::mutex> sessionsLock(mutex_);
            auto it = sessions_.find(key);
            if (it != sessions_.end() && it->second == weak.lock()) {
                session = it->second;
                sessions_.erase(it);
            }
        }
        if (session)
            session->stop();
        lock.lock();
    }
}

} // namespace tvq
