#pragma once
#include "core/StubNode.h"
#include "nodes/common/ExchangeDeadline.h"

#include <chrono>
#include <string>

namespace tvq::nodes {

// Sends plain-text mail through an SMTP server, one session per action "/send" whose value
// is {"to", "subject", "body", "from"?}. The node's name is the SMTP user and default
// sender, its password the SMTP password. When the server offers STARTTLS the session
// switches to TLS with the server's certificate checked before anything else is sent.
class MailImpl : public StubNode {
public:
    // `sendBudget` other than kSendBudget only in tests that need a conversation's deadline sooner.
    MailImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger, ExchangeWaits sendBudget = kSendBudget);

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    // Checks only that the server greets with a positive SMTP banner.
    bool connect() override;
    // The connect check: the server greets with a positive banner.
    bool probeAnswers() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;

    // CA file (PEM) trusted for STARTTLS, process-wide; empty: the system's trusted CAs.
    static void setTrustedCaFile(const std::string& path);

    static constexpr const char* kDefaultSender = "tolvareen@localhost";
    // The whole conversation of one send: every wait for the server (the connect, the greeting,
    // EHLO, STARTTLS and its TLS hand-shake, EHLO again, the three steps of AUTH LOGIN, MAIL,
    // RCPT, DATA, the message's end, QUIT) within the session's 5 s, and all of them together
    // within their sum, so a server slow at every step (greylisting, blocklist look-ups) still
    // takes the mail while one that trickles byte by byte cannot hold the caller.
    static constexpr ExchangeWaits kSendBudget{std::chrono::seconds(5), 14};
    // The greeting a probe waits for: the connect and the banner.
    static constexpr ExchangeWaits kProbeBudget{std::chrono::seconds(5), 2};

private:
    const ExchangeWaits sendBudget_;
};

// "from" of the action when present and convertible (even when empty), else the node's
// name, else the built-in default sender.
std::string resolveMailSender(const Poco::JSON::Object::Ptr& object, const std::string& nodeName);

} // namespace tvq::nodes
