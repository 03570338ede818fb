#include "nodes/common/DeadlineSocket.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <algorithm>
#include <utility>

namespace tvq::nodes {

namespace {

// A socket implementation that sets the time-outs to what the deadline leaves before each
// connect, send, receive and wait for readiness. The HTTP session reads its status line and headers byte-wise
// through the same receive, so those are bounded too.
template <class Base>
class DeadlineImpl : public Base {
public:
    template <class... Args>
    explicit DeadlineImpl(const ExchangeDeadline& deadline, Args&&... args)
        : Base(std::forward<Args>(args)...), deadline_(deadline) {}

    using Base::connect;
    using Base::receiveBytes;
    using Base::sendBytes;

    bool poll(const Poco::Timespan& timeout, int mode) override {
        return !deadline_.expired() && Base::poll(std::min(timeout, deadline_.left()), mode);
    }
    void connect(const Poco::Net::SocketAddress& address) override { Base::connect(address, deadline_.left()); }
    void connect(const Poco::Net::SocketAddress& address, const Poco::Timespan& timeout) override {
        Base::connect(address, std::min(timeout, deadline_.left()));
    }
    int sendBytes(const void* buffer, int length, int flags) override {
        this->setSendTimeout(deadline_.left());
        return Base::sendBytes(buffer, length, flags);
    }
    int receiveBytes(void* buffer, int length, int flags) override {
        this->setReceiveTimeout(deadline_.left());
        try {
            return Base::receiveBytes(buffer, length, flags);
        } catch (const Poco::TimeoutException&) {
            // The socket's own time-out was the deadline's rest: say so.
            if (deadline_.expired()) throw Poco::TimeoutException(deadline_.expiredText());
            throw;
        }
    }

private:
    const ExchangeDeadline deadline_;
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
