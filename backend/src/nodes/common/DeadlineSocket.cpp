#include "nodes/common/DeadlineSocket.h"

#include "core/DeadlineRecord.h"
#include "core/DeviceExchanges.h"
#include "nodes/common/ShutdownHandle.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace tvq::nodes {

namespace {

// What liftDeadline and sayGoodbye find behind a socket of this file.
class LiftableDeadline {
public:
    virtual void lift() = 0;
    virtual void goodbye() = 0;

protected:
    ~LiftableDeadline() = default;
};

// A socket implementation that sets the time-outs to what the deadline leaves before each
// connect, send, receive and wait for readiness. The HTTP session reads its status line and headers byte-wise
// through the same receive, so those are bounded too. Reads that bypass these calls (a TLS layer
// reads the descriptor itself) are ended by the registry's watch, which shuts the socket down
// when the deadline passes; the service's stop ends a wait at once the same way, and every
// later step fails (DeviceExchanges). The watch shuts down a descriptor of its own for the socket
// (ShutdownHandle), taken when the socket is made and let go when it is closed. A kept
// connection (lifted) is shut down for reading only, which ends its owner's wait as well and
// leaves it its goodbye (a WebSocket's close frame), unless a send of it is stuck at that moment
// (no room to send): then the peer takes nothing, and the goodbye could not go either.
template <class Base>
class DeadlineImpl : public Base, public LiftableDeadline {
public:
    template <class... Args>
    explicit DeadlineImpl(const ExchangeDeadline& deadline, Args&&... args)
        : Base(std::forward<Args>(args)...), deadline_(deadline),
          stop_(deadline.end(), [this](int socket) { return lifted_ && !sendIsStuck(socket) ? SHUT_RD : SHUT_RDWR; }) {}

    using Base::connect;
    using Base::receiveBytes;
    using Base::sendBytes;

    void lift() override {
        lifted_ = true;
        stop_.registration().dropDeadline();
    }
    void goodbye() override {
        goodbye_ = true;
        this->setSendTimeout(kGoodbyeWait);
    }

    bool poll(const Poco::Timespan& timeout, int mode) override {
        failWhenStopping();
        if (lifted_) return Base::poll(timeout, mode);
        return !deadline_.expired() && Base::poll(std::min(timeout, deadline_.nextWait()), mode);
    }
    void connect(const Poco::Net::SocketAddress& address) override {
        failWhenStopping();
        try {
            Base::connect(address, wait());
        } catch (const Poco::TimeoutException& e) {
            failTimedOut(e);
        } catch (const Poco::Exception&) {
            failPastDeadline();
            throw;
        }
        watchSocket(); // a TLS socket is made inside its connect
        failWhenStopping(); // the stop came while the socket was being made
    }
    void connect(const Poco::Net::SocketAddress& address, const Poco::Timespan& timeout) override {
        failWhenStopping();
        const Poco::Timespan next = wait();
        try {
            Base::connect(address, std::min(timeout, next));
        } catch (const Poco::TimeoutException& e) {
            if (timeout >= next) failTimedOut(e);
            failWhenStopping(); // the caller's shorter time-out passed
            failPastDeadline();
            noteMissedDeadline(e.displayText());
            throw;
        } catch (const Poco::Exception&) {
            failPastDeadline();
            throw;
        }
        watchSocket();
        failWhenStopping();
    }
    void close() override {
        Base::close(); // the watch can still end a wait of the close (a TLS goodbye)
        stop_.release();
        watched_ = false; // a session may make the socket anew (a reconnect)
    }
    int sendBytes(const void* buffer, int length, int flags) override {
        const SendInFlight inFlight(sending_);
        if (!goodbye_) failWhenStopping();
        if (!lifted_) this->setSendTimeout(goodbye_ ? std::min(kGoodbyeWait, wait()) : wait());
        try {
            return Base::sendBytes(buffer, length, flags);
        } catch (const Poco::TimeoutException& e) {
            if (goodbye_ || lifted_) throw;
            failTimedOut(e);
        } catch (const Poco::Exception&) {
            if (!goodbye_) failWhenStopping(); // the stop ended the send: say so, not "broken pipe"
            if (!goodbye_ && !lifted_) failPastDeadline();
            throw;
        }
    }
    int receiveBytes(void* buffer, int length, int flags) override {
        failWhenStopping();
        if (lifted_) {
            const int n = Base::receiveBytes(buffer, length, flags);
            failWhenStopping();
            return n;
        }
        this->setReceiveTimeout(wait());
        int n = 0;
        try {
            n = Base::receiveBytes(buffer, length, flags);
        } catch (const Poco::TimeoutException& e) {
            failTimedOut(e);
        } catch (const Poco::Exception&) {
            failWhenStopping();
            // The deadline's watch shut the socket down: say so.
            failPastDeadline();
            throw;
        }
        failWhenStopping(); // the end of the stream that the stop made is no answer
        if (n == 0) failPastDeadline();
        return n;
    }

private:
    static void failWhenStopping() {
        if (DeviceExchanges::process().stopping()) throw Poco::IOException(DeviceExchanges::stoppingText());
    }
    // A step that failed or saw the end after the deadline passed failed by the deadline.
    void failPastDeadline() const {
        if (deadline_.expired()) deadline_.throwExpired();
    }
    // A wait that timed out: the whole deadline's end, or one wait's bound before it; either way
    // the device did not answer in time.
    [[noreturn]] void failTimedOut(const Poco::TimeoutException& e) const {
        failWhenStopping();
        if (waitIsTheRest_ || deadline_.expired()) deadline_.throwExpired();
        noteMissedDeadline(deadline_.waitExpiredText());
        throw e;
    }
    // The time-out of the next wait, noting whether it is the whole deadline's rest (a socket's
    // time-out may fire a hair before the deadline's clock says it has passed).
    Poco::Timespan wait() {
        const Poco::Timespan next = deadline_.nextWait();
        waitIsTheRest_ = deadline_.waitIsTheRest(next);
        return next;
    }
    // A plain socket is made here, before its connect: the watch can end the connect's wait too.
    void init(int af) override {
        Base::init(af);
        watchSocket();
    }
    void watchSocket() {
        if (!watched_) stop_.watch(this->sockfd());
        watched_ = this->sockfd() != POCO_INVALID_SOCKET;
    }

    // A send in flight that has no room to go on waits for a peer that reads nothing any more;
    // one that has room (or has just gone) ends by itself, and the goodbye can follow it.
    bool sendIsStuck(int socket) const {
        if (sending_ == 0) return false;
        pollfd room{socket, POLLOUT, 0};
        return ::poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0;
    }

    // Counts a send from its first step (before the stop's check) to its end.
    struct SendInFlight {
        explicit SendInFlight(std::atomic<int>& count) : count_(count) { ++count_; }
        ~SendInFlight() { --count_; }
        std::atomic<int>& count_;
    };
    // A goodbye waits this long at most for room to send: a peer that reads nothing any more
    // cannot hold its owner, nor the stop that waits for the owner.
    static inline const Poco::Timespan kGoodbyeWait{0, 500 * 1000};

    const ExchangeDeadline deadline_;
    std::atomic<bool> lifted_{false};
    std::atomic<bool> goodbye_{false};
    std::atomic<bool> waitIsTheRest_{true};
    std::atomic<int> sending_{0};
    bool watched_ = false; // the owner's thread only
    ShutdownHandle stop_;  // the stop and the deadline shut down only its own copy of the socket
};

class DeadlineStreamSocket : public Poco::Net::StreamSocket {
public:
    explicit DeadlineStreamSocket(const ExchangeDeadline& deadline)
        : StreamSocket(new DeadlineImpl<Poco::Net::StreamSocketImpl>(deadline)) {}
};

class DeadlineSecureSocket : public Poco::Net::SecureStreamSocket {
public:
    DeadlineSecureSocket(const ExchangeDeadline& deadline, Poco::Net::Context::Ptr context)
        : SecureStreamSocket(new DeadlineImpl<Poco::Net::SecureStreamSocketImpl>(deadline, context)) {}
};

} // namespace

Poco::Net::StreamSocket deadlineSocket(const ExchangeDeadline& deadline) { return DeadlineStreamSocket(deadline); }

void liftDeadline(Poco::Net::Socket& socket) {
    if (auto* liftable = dynamic_cast<LiftableDeadline*>(socket.impl())) liftable->lift();
}

void sayGoodbye(Poco::Net::Socket& socket) {
    if (auto* liftable = dynamic_cast<LiftableDeadline*>(socket.impl())) liftable->goodbye();
}

std::unique_ptr<Poco::Net::HTTPClientSession> deadlineHttpSession(const std::string& host, uint16_t port,
                                                                  const ExchangeDeadline& deadline,
                                                                  Poco::Net::Context::Ptr tls) {
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (tls)
        session = std::make_unique<Poco::Net::HTTPSClientSession>(DeadlineSecureSocket(deadline, tls));
    else
        session = std::make_unique<Poco::Net::HTTPClientSession>(DeadlineStreamSocket(deadline));
    session->setHost(host);
    session->setPort(port);
    session->setKeepAlive(false);
    const Poco::Timespan wait = deadline.nextWait();
    session->setTimeout(wait, wait, wait);
    return session;
}

} // namespace tvq::nodes
