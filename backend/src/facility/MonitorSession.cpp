/*
 * Runs one listening session. start builds a peer whose offer, candidates and state changes go out
 * through the send callback, then launches the receive thread. The browser's answer and candidates
 * come in through setRemoteAnswer and addRemoteCandidate, which work on a shared copy of the peer,
 * so that a stop at the same moment cannot destroy it in mid-call. stop joins the thread before it
 * lets go of the peer, because the thread reaches the peer through the raw pointer track_.
 */
#include "facility/MonitorSession.h"

#include "facility/MonitorMessage.h"
#include "facility/MonitorPeer.h"
#include "core/QuietLog.h"

#include <exception>
#include <system_error>

namespace tvq {

MonitorSession::MonitorSession(uint64_t key, MonitorStartParams params, Send send, std::string interfaceText,
                               std::string stun, Poco::Logger& logger)
    : key_(key), params_(std::move(params)), send_(std::move(send)), interface_(std::move(interfaceText)),
      stun_(std::move(stun)), logger_(logger)
{
}

MonitorSession::~MonitorSession()
{
    stop();
}

uint32_t MonitorSession::ssrcFor(uint64_t key)
{
    // Only the low 32 bits of the key count. Multiplying by an odd number modulo 2^32 and the XOR
    // are both one-to-one, so keys that differ in those bits never share a value: key 0 gives
    // 0xA0000000, key 1 gives 0x3E3779B1.
    return (uint32_t(key) * 0x9E3779B1u) ^ 0xA0000000u;
}

const char* MonitorSession::stateName(int state)
{
    switch (state) {
    case 1: return "connecting";
    case 2: return "connected";
    case 3: return "disconnected";
    case 4: return "failed";
    case 5: return "closed";
    default: return "new";
    }
}

bool MonitorSession::start()
{
    // The hooks run on GStreamer's threads and may outlive the session: they hold their
    // own copies of what they use, never the session.
    MonitorPeer::Hooks hooks;
    hooks.offer = [send = send_](const std::string& sdp) {
        if (send)
            send(monitorMessage("tolvareen.monitor.offer", {{"sdp", sdp}, {"sdpType", "offer"}}));
    };
    hooks.candidate = [send = send_](const std::string& candidate, const std::string& mid) {
        if (send)
            send(monitorMessage("tolvareen.monitor.ice", {{"candidate", candidate}, {"mid", mid}}));
    };
    // The failure callback is copied at this point, so one set after start would never be called.
    hooks.state = [send = send_, &logger = logger_, key = key_, failed = onPeerFailed_](int state) {
        const std::string name = stateName(state);
        logQuietly(logger, Poco::Message::PRIO_INFORMATION, "monitor pc #" + std::to_string(key) + " state=" + name);
        // The browser hears only of connected and failed; the other states go to the log alone.
        if (send && (state == 2 || state == 4))
            send(monitorMessage("tolvareen.monitor.state", {{"state", name}}));
        if (state == 4 && failed)
            failed();
    };
    hooks.answerFailed = [&logger = logger_](const std::string& text) {
        logQuietly(logger, Poco::Message::PRIO_WARNING, "monitor: setRemoteAnswer: " + text);
    };

    try {
        MonitorPeer::Settings settings;
        settings.ssrc = ssrcFor(key_);
        settings.stun = stun_;
        settings.localAddress = interface_;
        auto peer = std::make_shared<MonitorPeer>(settings, std::move(hooks));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            peer_ = peer;
        }
        // Set before the thread is created, so the thread sees the pointer without taking mutex_.
        track_ = peer.get();
        peer->start();
    } catch (const std::exception& e) {
        logQuietly(logger_, Poco::Message::PRIO_ERROR, std::string("monitor: PeerConnection setup failed: ") + e.what());
        if (send_)
            send_(monitorMessage("tolvareen.monitor.error", {{"message", "webrtc setup failed"}}));
        return false;
    } catch (...) {
        return false;
    }

    running_ = true;
    try {
        thread_ = std::thread([this] { rxLoop(); });
    } catch (const std::system_error&) {
        // The peer has already been started here; it stays in peer_ until stop or the destructor
        // closes it.
        running_ = false;
        return false;
    }
    return true;
}

std::shared_ptr<MonitorPeer> MonitorSession::currentPeer()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peer_;
}

void MonitorSession::setRemoteAnswer(const std::string& sdp)
{
    const auto peer = currentPeer();
    // Empty before start and after stop; a late answer is then dropped.
    if (!peer)
        return;
    try {
        peer->setRemoteAnswer(sdp);
    } catch (const std::exception& e) {
        logQuietly(logger_, Poco::Message::PRIO_WARNING, std::string("monitor: setRemoteAnswer: ") + e.what());
    } catch (...) {
    }
}

void MonitorSession::addRemoteCandidate(const std::string& candidate, const std::string& mid)
{
    const auto peer = currentPeer();
    if (!peer)
        return;
    try {
        peer->addRemoteCandidate(candidate, mid);
    } catch (...) {
    }
}

void MonitorSession::stop()
{
    running_ = false;
    // A thread that joins itself gets an error, hence the id check. joinable is false when no
    // thread was started or an earlier stop has joined it.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        try {
            thread_.join();
        } catch (...) {
        }
    }
    std::shared_ptr<MonitorPeer> peer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken out under the lock but closed outside it, so close never holds up currentPeer. A
        // second stop finds nothing left to close.
        peer.swap(peer_);
    }
    track_ = nullptr;
    if (peer) {
        try {
            peer->close();
        } catch (...) {
        }
    }
}

} // namespace tvq
