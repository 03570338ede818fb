/*
 * Delivers one plain-text mail per call of `action`, over an SMTP session that is opened, used and
 * closed inside that call. No socket outlives a method, so `connect` and `probeAnswers` only open
 * a socket, read the greeting and drop it again. `action` works in a fixed order: it checks path
 * and JSON, settles the sender, refuses control characters in header fields, and only then touches
 * the network. The anonymous namespace holds the TLS setup and the text helpers; its CA file path
 * is the one piece of mutable state all nodes of this type share.
 */
#include "nodes/message/MailImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/DeadlineSocket.h"
#include "nodes/common/ParseJsonObject.h"
#include "nodes/common/SocketClose.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SMTPClientSession.h>
#include <Poco/Net/SecureSMTPClientSession.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdio>
#include <mutex>

namespace tvq::nodes {

namespace {

// Guards `trustedCaFile`, which `setTrustedCaFile` writes and `tlsContext` reads, possibly on
// different threads.
std::mutex caMutex;
std::string trustedCaFile;

void initSslOnce() {
    // If the initialisation throws, `std::call_once` leaves the flag unset, so the next send tries
    // again.
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

// Client context that checks the server's chain and its name against the host.
Poco::Net::Context::Ptr tlsContext() {
    // The path is copied under the lock and the context is built after it, so loading certificates
    // does not block `setTrustedCaFile`.
    std::string caFile;
    {
        std::lock_guard<std::mutex> lock(caMutex);
        caFile = trustedCaFile;
    }
    // The last argument loads the system's CAs only when no file is set: a configured CA file
    // replaces them, it does not add to them.
    return new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", caFile,
                                  Poco::Net::Context::VERIFY_STRICT, 9, caFile.empty());
}

// Absent, null and unconvertible members all come back as an empty string, so `{"to": null}` ends
// in the same "missing 'to' field" answer as no "to" at all. A number is converted: 5 becomes "5".
std::string memberText(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    try {
        if (!object->has(name)) return {};
        const Poco::Dynamic::Var value = object->get(name);
        if (value.isEmpty()) return {};
        return value.convert<std::string>();
    } catch (...) {
        return {};
    }
}

// Reason text for the first control byte of a header field, empty when there is none.
std::string controlCharacterReason(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters where `char` is signed: bytes of a UTF-8 character, 0x80 and above,
        // would be negative there and count as below 0x20. For "a\r\nb" the result is "control
        // character 0x0D at position 1".
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            char reason[64];
            std::snprintf(reason, sizeof(reason), "control character 0x%02X at position %zu", byte, i);
            return reason;
        }
    }
    return {};
}

} // namespace

// `memberText` would not do here, because it turns null and "" into the same result. An explicit
// "" is returned as it stands, while null or an unconvertible value falls through to the node's
// name. A null `object` is allowed.
std::string resolveMailSender(const Poco::JSON::Object::Ptr& object, const std::string& nodeName) {
    if (object && object->has("from")) {
        try {
            const Poco::Dynamic::Var value = object->get("from");
            if (!value.isEmpty()) return value.convert<std::string>();
        } catch (...) {
        }
    }
    if (!nodeName.empty()) return nodeName;
    return MailImpl::kDefaultSender;
}

MailImpl::MailImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger, ExchangeWaits sendBudget)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      sendBudget_(sendBudget) {}

const NodeTypeInfo& MailImpl::typeInfo() {
    static const NodeTypeInfo info{"mail", "Mail",
                                   "SMTP sender (Poco::Net::SMTPClientSession). Use as rule output target.",
                                   25, Tcp, Out};
    return info;
}

std::string MailImpl::type() const { return typeInfo().type; }
std::string MailImpl::displayName() const { return typeInfo().displayName; }
NodeTransport MailImpl::transport() const { return typeInfo().transport; }
NodeDirection MailImpl::direction() const { return typeInfo().direction; }

// Takes effect with the next `tlsContext` call; a session that already has its context keeps it.
void MailImpl::setTrustedCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(caMutex);
    trustedCaFile = path;
}

// Leaves the node's state alone and logs nothing, unlike `connect`, so it can run without being
// noticed. Every failure, a timeout included, becomes false.
bool MailImpl::probeAnswers() {
    try {
        // Within one deadline, so a silent server holds the probe no longer than a send.
        Poco::Net::StreamSocket socket = deadlineSocket(ExchangeDeadline(kProbeBudget));
        socket.connect(Poco::Net::SocketAddress(host(), port()));
        char buffer[256];
        const int n = socket.receiveBytes(buffer, sizeof(buffer));
        closeQuietly(socket);
        // A greeting "220 ..." passes and "554 ..." does not. A server that closes at once gives
        // `n` == 0, and the length test then keeps the unfilled buffer from being read.
        return n >= 3 && buffer[0] == '2';
    } catch (...) {
        return false;
    }
}

// Moves the state from Connecting to Connected or Failed on every path. Connected means that the
// server greeted well a moment ago, not that a connection is open.
bool MailImpl::connect() {
    setState(Connecting);
    std::string banner;
    try {
        Poco::Net::StreamSocket socket;
        socket.connect(Poco::Net::SocketAddress(host(), port()));
        // A server that accepts but stays silent makes `receiveBytes` throw after 2 s, which the
        // handlers below turn into Failed.
        socket.setReceiveTimeout(Poco::Timespan(2, 0));
        char buffer[256];
        const int n = socket.receiveBytes(buffer, sizeof(buffer));
        if (n > 0) banner.assign(buffer, static_cast<std::size_t>(n));
        // `shutdown` may throw when the peer has already gone. It has its own handler so that
        // `close` still runs and the banner already read still decides the result.
        try {
            socket.shutdown();
        } catch (...) {
        }
        try {
            socket.close();
        } catch (...) {
        }
    } catch (const Poco::Exception& e) {
        logger().warning("Mail connect failed: " + e.displayText());
        setState(Failed);
        return false;
    } catch (const std::exception& e) {
        logger().warning(std::string("Mail connect failed (std): ") + e.what());
        setState(Failed);
        return false;
    } catch (...) {
        setState(Failed);
        return false;
    }
    // Only a positive greeting means the server will take mail; "554" and the like
    // refuse service, so the node reports failed and the retry asks again later.
    const bool positive = banner.size() >= 3 && banner[0] == '2';
    // The verdict is settled by now; an exception from logging must not keep the state at
    // Connecting.
    try {
        if (positive)
            logger().information("Mail SMTP banner OK: " + banner.substr(0, 60));
        else
            logger().warning("Mail probe: unexpected banner: " + banner.substr(0, 40));
    } catch (...) {
    }
    setState(positive ? Connected : Failed);
    return positive;
}

// Blocks the caller until the session ends or its deadline passes. Failures come back as an answer
// object, not as an exception from the mail session. The node's state is not consulted, so a send
// is tried even when the last `connect` failed.
Poco::JSON::Object::Ptr MailImpl::action(const std::string& path, const std::string& value) {
    if (path != "/send" && path != "send" && path != "/" && !path.empty())
        return actionFailure("unknown action path: " + path);
    const Poco::JSON::Object::Ptr object = parseJsonObject(value);
    if (!object) return actionFailure("value must be JSON object {to, subject, body, from?}");
    const std::string to = memberText(object, "to");
    std::string subject = memberText(object, "subject");
    const std::string body = memberText(object, "body");
    const std::string sender = resolveMailSender(object, name());
    if (to.empty()) return actionFailure("missing 'to' field");
    // The default is filled in before the header check, so the loop below sees exactly the texts
    // that are sent.
    if (subject.empty()) subject = "(no subject)";

    // These three values become header lines, where a line break would end the field and start
    // another one. The body is left out because line breaks belong there. The first offending
    // field in this order is the one reported.
    const std::pair<const char*, const std::string*> headerFields[] = {
        {"to", &to}, {"from", &sender}, {"subject", &subject}};
    for (const auto& [field, text] : headerFields) {
        const std::string reason = controlCharacterReason(*text);
        if (reason.empty()) continue;
        // The log gets a shortened, printable copy of the text, while the caller's answer carries
        // only the field and the reason.
        logger().warning("Mail action refused: '" + std::string(field) + "' has a " + reason + " (" +
                         printablePreview(*text, 200, true) + ")");
        return actionFailure("refused: '" + std::string(field) + "' has a " + reason);
    }

    try {
        Poco::Net::MailMessage message;
        message.setSender(sender);
        message.addRecipient(Poco::Net::MailRecipient(Poco::Net::MailRecipient::PRIMARY_RECIPIENT, to));
        message.setSubject(subject);
        message.setContentType("text/plain; charset=utf-8");
        // With 8-bit encoding the body's bytes go out without base64 or quoted-printable, matching
        // the UTF-8 charset declared above.
        message.setContent(body, Poco::Net::MailMessage::ENCODING_8BIT);

        // OpenSSL has to be set up before `tlsContext` creates a context.
        initSslOnce();
        // One deadline for the whole conversation, so a server that answers byte by byte
        // cannot hold the caller (a script, maybe on an HTTP worker) beyond it.
        Poco::Net::StreamSocket socket = deadlineSocket(ExchangeDeadline(sendBudget_));
        socket.connect(Poco::Net::SocketAddress(host(), port()));
        Poco::Net::SecureSMTPClientSession session(socket);
        // Without credentials this reads the greeting and sends EHLO, which SMTP wants before
        // STARTTLS.
        session.login();
        // A server that offers STARTTLS gets everything else, the password above all, only
        // over TLS with its certificate checked; a failed check ends the action.
        const bool secure = session.startTLS(tlsContext());
        // After the switch to TLS the session must introduce itself again. The login with
        // credentials does that on its own, so the second branch is needed only for TLS without
        // credentials; on a plain connection without them the first login is enough. Both a
        // password and a node name are needed to authenticate.
        if (!password().empty() && !name().empty())
            session.login(Poco::Net::SMTPClientSession::AUTH_LOGIN, name(), password());
        else if (secure)
            session.login();
        session.sendMessage(message);
        session.close();
        logger().information("Mail sent: " + printablePreview(sender, 120, false) + " -> " +
                             printablePreview(to, 120, false) + " via " + host() + ":" + std::to_string(port()));
    } catch (const Poco::Net::SMTPException& e) {
        // `SMTPException` derives from `Poco::Exception`, so its handler has to stand first. The
        // "SMTP: " prefix separates a server's refusal from socket, TLS and other errors.
        logger().warning("Mail SMTP error: " + e.displayText());
        return actionFailure("SMTP: " + e.displayText());
    } catch (const Poco::Exception& e) {
        logger().warning("Mail error: " + e.displayText());
        return actionFailure(e.displayText());
    } catch (const std::exception& e) {
        return actionFailure(std::string("std: ") + e.what());
    } catch (...) {
        return actionFailure("unknown");
    }
    // Reports the values really used: without "subject" it holds "(no subject)", and "from" holds
    // the resolved sender.
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    result->set("ok", true);
    result->set("from", sender);
    result->set("to", to);
    result->set("subject", subject);
    return result;
}

// Built from the node's settings alone, so reading the tree never contacts the server.
Poco::JSON::Array::Ptr MailImpl::tree() {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addFunctionLeaf(children, "send", "/send",
                    "Send mail via SMTP. Lua: tvq.node.send(node_id, '/send', "
                    "'{\"to\":\"...\",\"subject\":\"...\",\"body\":\"...\"}')");
    const std::string sender = name();
    const std::pair<std::string, std::string> leaves[] = {
        {"smtp_host", host()},
        {"smtp_port", std::to_string(port())},
        {"from", sender.empty() ? "(not configured)" : sender},
        {"auth", password().empty() ? "anonymous" : "plain"},
    };
    for (const auto& [leafName, leafValue] : leaves) addLeaf(children, leafName, "string", leafValue, true);
    return deviceTree("Mail", children);
}

} // namespace tvq::nodes
