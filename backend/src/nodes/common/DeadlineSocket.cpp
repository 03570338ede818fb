#include "nodes/common/DeadlineSocket.h"

#include "core/DeadlineRecord.h"
#include "core/DeviceExchanges.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace tvq::nodes {

namespace {

// What liftDeadline finds behind a socket of this file.
class LiftableDeadline {
public:
    virtual void lift() = 0;

protected:
    ~LiftableDeadline() = default;
};

// A socket implementation that sets the time-outs to what the deadline leaves before each
// connect, send, receive and wait for readiness. The HTTP session reads its status line and headers byte-wise
// through the same receive, so those are bounded too. Reads that bypass these calls (a TLS layer
// reads the descriptor itself) are ended by the registry's watch, which shuts the socket down
// when the deadline passes; the service's stop ends a wait at once the same way, and every
// later step fails (DeviceExchanges).
template <class Base>
class DeadlineImpl : public Base, public LiftableDeadline {
public:
    template <class... Args>
    explicit DeadlineImpl(const ExchangeDeadline& deadline, Args&&... args)
        : Base(std::forward<Args>(args)...), deadline_(deadline),
          registration_(DeviceExchanges::process(), [this] { shutDownNow(); }, deadline.end()) {}

    using Base::connect;
    using Base::receiveBytes;
    using Base::sendBytes;

    void lift() override {
        lifted_ = true;
        registration_.dropDeadline();
    }

    bool poll(const Poco::Timespan& timeout, int mode) override {
        failWhenStopping();
        if (lifted_) return Base::poll(timeout, mode);
        return !deadline_.expired() && Base::poll(std::min(timeout, deadline_.left()), mode);
    }
    void connect(const Poco::Net::SocketAddress& address) override {
        failWhenStopping();
        try {
            Base::connect(address, deadline_.left());
        } catch (const Poco::TimeoutException&) {
            deadline_.throwExpired(); // its time-out was the deadline's rest
        } catch (const Poco::Exception&) {
            failPastDeadline();
            throw;
        }
        failWhenStopping(); // the stop came while the socket was being made
    }
    void connect(const Poco::Net::SocketAddress& address, const Poco::Timespan& timeout) override {
        failWhenStopping();
        try {
            Base::connect(address, std::min(timeout, deadline_.left()));
        } catch (const Poco::TimeoutException& e) {
            failPastDeadline();
            noteMissedDeadline(e.displayText()); // the caller's shorter time-out passed
            throw;
        } catch (const Poco::Exception&) {
            failPastDeadline();
            throw;
        }
        failWhenStopping();
    }
    int sendBytes(const void* buffer, int length, int flags) override {
        failWhenStopping();
        if (lifted_) return Base::sendBytes(buffer, length, flags);
        this->setSendTimeout(deadline_.left());
        try {
            return Base::sendBytes(buffer, length, flags);
        } catch (const Poco::TimeoutException&) {
            deadline_.throwExpired(); // its time-out was the deadline's rest
        } catch (const Poco::Exception&) {
            failPastDeadline();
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
        this->setReceiveTimeout(deadline_.left());
        int n = 0;
        try {
            n = Base::receiveBytes(buffer, length, flags);
        } catch (const Poco::TimeoutException&) {
            failWhenStopping();
            deadline_.throwExpired(); // its time-out was the deadline's rest
        } catch (const Poco::Exception&) {
            failWhenStopping();
            // The socket's own time-out was the deadline's rest, or the deadline's watch shut the
            // socket down: say so.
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
    // From the stopping thread: only the kernel's shutdown, which wakes the owner's wait; the
    // owner closes the socket as always (a TLS layer is not touched from here).
    void shutDownNow() {
        const poco_socket_t fd = this->sockfd();
        if (fd != POCO_INVALID_SOCKET) ::shutdown(fd, SHUT_RDWR);
    }

    const ExchangeDeadline deadline_;
    std::atomic<bool> lifted_{false};
    DeviceExchanges::Registration registration_;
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
    const Poco::Timespan left = deadline.left();
    session->setTimeout(left, left, left);
    return session;
}

} // namespace tvq::nodes
