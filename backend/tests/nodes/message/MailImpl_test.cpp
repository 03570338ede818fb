/*
 * Sends mail from MailImpl nodes to SMTP servers on loopback and checks the result, the log, the
 * tree and what the server took in. SmtpPeer runs a Python server that prints one JSON object per
 * login and per mail; the tests read these in order, so an event left unread would be mistaken for
 * the next one. HostilePeer drips its greeting to test the time limit. The trusted certificate
 * file is set on the class and not on a node, so it carries over from one test to the next unless
 * it is set back.
 */
#include "nodes/message/MailImpl.h"
#include "nodes/common/ParseJsonObject.h"
#include "peers/HostilePeer.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/PythonPeer.h"

#include <Poco/File.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace tvq;
using tvq::nodes::MailImpl;
using tvq::test::LogCapture;
using tvq::test::leaf;
using tvq::test::PythonPeer;

namespace {

struct SmtpPeer {
    // Declared before port because members are initialised in this order: the port is read from
    // the first line of the process, which must be running by then.
    PythonPeer process;
    uint16_t port;
    explicit SmtpPeer(const std::vector<std::string>& args)
        : process("smtp_peer.py", args), port(static_cast<uint16_t>(std::stoi(process.readLine()))) {}
    // Takes exactly one line of output, so each call moves on to the next event.
    Poco::JSON::Object::Ptr next() {
        return Poco::JSON::Parser().parse(process.readLine()).extract<Poco::JSON::Object::Ptr>();
    }
};

// Gives "<ok>" when there is no error, so one comparison covers both outcomes and a failing test
// prints the reason.
std::string error(const Poco::JSON::Object::Ptr& result) {
    return result->has("error") ? result->getValue<std::string>("error") : "<ok>";
}

// Self-signed certificates for 127.0.0.1 in a temporary folder.
struct Certificates {
    // Poco removes the folder with all its files when this object is destroyed, so the paths below
    // are valid only as long as the Certificates object lives.
    Poco::TemporaryFile dir;
    // The first pair is for the server. The other certificate is just as well formed but
    // unrelated, so trusting it must not make the server acceptable.
    std::string cert, key, otherCert, otherKey;
    Certificates() {
        dir.createDirectories();
        const std::string base = dir.path() + "/";
        cert = base + "server.pem";
        key = base + "server.key";
        otherCert = base + "other.pem";
        otherKey = base + "other.key";
        make(cert, key);
        make(otherCert, otherKey);
    }
    static void make(const std::string& certFile, const std::string& keyFile) {
        // The node connects by address, so the address has to be in the certificate as an IP
        // entry. -nodes leaves the key without a passphrase, which the server could not be asked
        // for. The openssl command must be installed and know -addext.
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    keyFile + "' -out '" + certFile + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
};

} // namespace

TEST(MailImpl, ActionValuesAreCheckedBeforeSending) {
    LogCapture log;
    // Port 9 on loopback: nothing may be sent there by these cases anyway.
    MailImpl node("m1", "ops@example.test", "127.0.0.1", 9, "", &log.logger());
    const std::pair<std::string, std::string> pathCases[] = {{"/Send", "unknown action path: /Send"},
                                                             {"/send/", "unknown action path: /send/"}};
    // The value is a valid one, so the path alone can be the cause of the refusal. Case and a
    // trailing slash both matter.
    for (const auto& [path, expected] : pathCases) EXPECT_EQ(error(node.action(path, R"({"to":"a@b"})")), expected);
    // A missing, an empty and a null "to" are treated alike. The \r and \n are JSON escapes, so
    // they become real control characters only after parsing, and the check has to come after
    // that; a line break in a header value would begin a new header line. Positions count from 0:
    // in "a@b\r\nBcc" the 0x0D stands at 3.
    const std::pair<std::string, std::string> valueCases[] = {
        {"plain text", "value must be JSON object {to, subject, body, from?}"},
        {"[1]", "value must be JSON object {to, subject, body, from?}"},
        {"", "value must be JSON object {to, subject, body, from?}"},
        {R"({"subject":"s","body":"b"})", "missing 'to' field"},
        {R"({"to":"","subject":"s"})", "missing 'to' field"},
        {R"({"to":null,"subject":"s"})", "missing 'to' field"},
        {R"({"to":"a@b\r\nBcc: x@y"})", "refused: 'to' has a control character 0x0D at position 3"},
        {R"({"to":"a@b","from":"me\n"})", "refused: 'from' has a control character 0x0A at position 2"},
        {R"({"to":"a@b","subject":"Hello\nBcc: x"})", "refused: 'subject' has a control character 0x0A at position 5"},
    };
    for (const auto& [value, expected] : valueCases) EXPECT_EQ(error(node.action("/send", value)), expected) << value;
    // The log shows the refused subject with the line break written as \x0A, so the entry stays on
    // one line.
    EXPECT_TRUE(log.contains("Mail action refused: 'subject' has a control character 0x0A at position 5 "
                             "(Hello\\x0ABcc: x"));
}

TEST(MailImpl, SendsPlainTextMail) {
    SmtpPeer peer({"plain"});
    LogCapture log;
    MailImpl named("m1", "ops@example.test", "127.0.0.1", peer.port, "", &log.logger());
    // Without a name there is no address to send from, so this node falls back to kDefaultSender,
    // as checked further down.
    MailImpl unnamed("m2", "", "127.0.0.1", peer.port, "", &log.logger());

    auto result = named.action("/send", R"({"to":"desk@example.test"})");
    ASSERT_EQ(error(result), "<ok>");
    // The result reports the values really used, including those that were filled in.
    EXPECT_EQ(result->getValue<std::string>("subject"), "(no subject)");
    EXPECT_EQ(result->getValue<std::string>("from"), "ops@example.test");
    auto mail = peer.next();
    EXPECT_EQ(mail->getValue<std::string>("from"), "ops@example.test");
    EXPECT_EQ(mail->getArray("to")->getElement<std::string>(0), "desk@example.test");
    const std::string data = mail->getValue<std::string>("data");
    EXPECT_NE(data.find("Subject: (no subject)"), std::string::npos) << data;
    EXPECT_NE(data.find("Content-Type: text/plain; charset=utf-8"), std::string::npos) << data;
    EXPECT_NE(data.find("Content-Transfer-Encoding: 8bit"), std::string::npos) << data;
    EXPECT_TRUE(log.contains("Mail sent: ops@example.test -> desk@example.test via 127.0.0.1:" +
                             std::to_string(peer.port)));

    struct Case {
        std::string path, value, from, to, subject;
    };
    // The paths "send", "/" and the empty one all lead to the same action as "/send". Numbers are
    // turned into text, so 42 becomes "42". A "from" that is present but empty is kept as it is
    // and does not fall back to the node's name.
    const Case cases[] = {
        {"send", R"({"to":"a@example.test","from":"boss@example.test","subject":"Hi","body":"line1\nline2"})",
         "boss@example.test", "a@example.test", "Hi"},
        {"/", R"({"to":42,"subject":7})", "ops@example.test", "42", "7"},
        {"", R"({"to":"b@example.test","from":""})", "", "b@example.test", "(no subject)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto answer = named.action(c.path, c.value);
        ASSERT_EQ(error(answer), "<ok>");
        EXPECT_EQ(answer->getValue<std::string>("from"), c.from);
        EXPECT_EQ(answer->getValue<std::string>("to"), c.to);
        EXPECT_EQ(answer->getValue<std::string>("subject"), c.subject);
        auto received = peer.next();
        // An empty sender is the null reverse path "<>".
        EXPECT_EQ(received->getValue<std::string>("from"), c.from.empty() ? "<>" : c.from);
        EXPECT_NE(received->getValue<std::string>("data").find("Subject: " + c.subject), std::string::npos);
    }
    auto withBody = named.action("/send", R"({"to":"c@example.test","body":"first\nsecond"})");
    ASSERT_EQ(error(withBody), "<ok>");
    const std::string bodyData = peer.next()->getValue<std::string>("data");
    // Either form of line break is accepted here, because the point is that the break between the
    // two lines survives.
    EXPECT_TRUE(bodyData.find("first\r\nsecond") != std::string::npos ||
                bodyData.find("first\nsecond") != std::string::npos)
        << bodyData;

    ASSERT_EQ(error(unnamed.action("/send", R"({"to":"d@example.test"})")), "<ok>");
    EXPECT_EQ(peer.next()->getValue<std::string>("from"), MailImpl::kDefaultSender);

    auto refused = named.action("/send", R"({"to":"reject@example.test"})");
    EXPECT_EQ(refused->getValue<bool>("ok"), false);
    // A match at position 0 means that the text begins with "SMTP: ", the mark of an answer from
    // the server as opposed to a failure to reach it.
    EXPECT_EQ(error(refused).rfind("SMTP: ", 0), 0u) << error(refused);
    // Cuts off the six characters of "SMTP: ", since the log line has its own beginning.
    EXPECT_TRUE(log.contains("Mail SMTP error: " + error(refused).substr(6)));
}

TEST(MailImpl, AuthLoginWhenNameAndPasswordAreSet) {
    // The name and password given here are what the server compares the login with; it reports the
    // outcome as password_ok.
    SmtpPeer peer({"plain", "ops@example.test", "pa55word"});
    LogCapture log;
    MailImpl node("m1", "ops@example.test", "127.0.0.1", peer.port, "pa55word", &log.logger());
    EXPECT_EQ(leaf(node, "auth"), "plain");
    EXPECT_EQ(leaf(node, "from"), "ops@example.test");
    ASSERT_EQ(error(node.action("/send", R"({"to":"a@example.test"})")), "<ok>");
    auto auth = peer.next();
    EXPECT_EQ(auth->getValue<std::string>("event"), "auth");
    EXPECT_EQ(auth->getValue<std::string>("mechanism"), "LOGIN");
    EXPECT_EQ(auth->getValue<bool>("password_ok"), true);
    // The login must come before the mail, and the order of the two events shows it.
    EXPECT_EQ(peer.next()->getValue<std::string>("event"), "mail");

    // A password without a name sends without authentication.
    MailImpl nameless("m2", "", "127.0.0.1", peer.port, "pa55word", &log.logger());
    // The leaf depends on the password alone: it says "plain" here although no login takes place,
    // and also above, where the mechanism used is LOGIN.
    EXPECT_EQ(leaf(nameless, "auth"), "plain");
    EXPECT_EQ(leaf(nameless, "from"), "(not configured)");
    ASSERT_EQ(error(nameless.action("/send", R"({"to":"a@example.test"})")), "<ok>");
    // The very next event is the mail; a login would have been printed ahead of it.
    EXPECT_EQ(peer.next()->getValue<std::string>("event"), "mail");

    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find("pa55word"), std::string::npos) << line.text;
    }
    std::ostringstream tree;
    node.tree()->stringify(tree);
    EXPECT_EQ(tree.str().find("pa55word"), std::string::npos);
    MailImpl anonymous("m4", "", "127.0.0.1", peer.port, "", &log.logger());
    EXPECT_EQ(leaf(anonymous, "auth"), "anonymous");
}

TEST(MailImpl, StartTlsIsUsedAndTheCertificateChecked) {
    Certificates certs;
    // The same name and password are given to the node below, so the certificate is the only thing
    // that can make the first attempt fail.
    SmtpPeer peer({"starttls", certs.cert, certs.key, "ops@example.test", "pa55word"});
    LogCapture log;
    MailImpl node("m1", "ops@example.test", "127.0.0.1", peer.port, "pa55word", &log.logger());

    // A certificate the node does not trust ends the action before the password is sent.
    MailImpl::setTrustedCaFile(certs.otherCert);
    auto untrusted = node.action("/send", R"({"to":"a@example.test"})");
    EXPECT_EQ(untrusted->getValue<bool>("ok"), false);
    EXPECT_TRUE(log.contains("Mail error: "));

    // The same node now succeeds without being made anew, so the file is looked up for each action
    // and not just once in the constructor.
    MailImpl::setTrustedCaFile(certs.cert);
    ASSERT_EQ(error(node.action("/send", R"({"to":"a@example.test"})")), "<ok>");
    // The first thing the server hears of is the login of the trusted session, over TLS.
    auto auth = peer.next();
    EXPECT_EQ(auth->getValue<std::string>("event"), "auth");
    EXPECT_EQ(auth->getValue<bool>("tls"), true);
    EXPECT_EQ(auth->getValue<bool>("password_ok"), true);
    auto mail = peer.next();
    EXPECT_EQ(mail->getValue<std::string>("event"), "mail");
    EXPECT_EQ(mail->getValue<bool>("tls"), true);
    // The setting belongs to the class. Left in place, it would point later tests in this process
    // to a file whose folder is deleted along with certs.
    MailImpl::setTrustedCaFile("");
}

TEST(MailImpl, BannerProbe) {
    struct Case {
        std::vector<std::string> args;
        bool connected;
        std::string logPart;
    };
    // The probe looks only at the greeting: 220 makes the node Connected, while any other code or
    // silence makes it Failed. The accepted greeting is logged with its line ending, hence the
    // \r\n in the first case.
    const Case cases[] = {
        {{"banner", "220 mail.example.test ESMTP"}, true, "Mail SMTP banner OK: 220 mail.example.test ESMTP\r\n"},
        {{"banner", "554 no service here"}, false, "Mail probe: unexpected banner: 554 no service here"},
        {{"silent"}, false, "Mail connect failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.at(0));
        SmtpPeer peer(c.args);
        LogCapture log;
        MailImpl node("m1", "", "127.0.0.1", peer.port, "", &log.logger());
        EXPECT_EQ(node.connect(), c.connected);
        EXPECT_EQ(node.state(), c.connected ? Connected : Failed);
        EXPECT_TRUE(log.contains(c.logPart));
    }
    // The port is free again once the block closes the socket, so the connection is refused at
    // once, unlike the silent server above, which accepts it.
    uint16_t closed = 0;
    {
        Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
        closed = socket.address().port();
    }
    LogCapture log;
    MailImpl node("m1", "", "127.0.0.1", closed, "", &log.logger());
    EXPECT_FALSE(node.connect());
    EXPECT_TRUE(log.contains("Mail connect failed: "));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

// A server slow at every step but answering each within the wait for one reply gets the mail,
// however long the steps take together (here longer than one short bound for all of them).
TEST(MailImpl, AServerSlowAtEveryStepGetsTheMail) {
    // Each delay of 1.6 s is well within the 5 s wait for one reply, but four of them already add
    // up to 6.4 s. The send can therefore succeed only if the wait starts afresh at each step.
    SmtpPeer peer({"slow", "1.6"});
    LogCapture log;
    MailImpl node("m1", "ops@example.test", "127.0.0.1", peer.port, "", &log.logger());
    EXPECT_EQ(error(node.action("/send", R"({"to":"desk@example.test"})")), "<ok>");
    EXPECT_EQ(peer.next()->getArray("to")->getElement<std::string>(0), "desk@example.test");
}

// A server that hands out its greeting one byte at a time, each byte well within any wait for
// a reply, is given up at the deadline of the whole conversation. The conversation here may
// take two waits instead of all of them: the rule is the same, the test ends in 10 s, not 70.
TEST(MailImpl, AServerAnsweringByteByByteIsGivenUpAtTheDeadline) {
    tvq::test::HostilePeer peer(tvq::test::HostilePeer::Mode::Trickle, "220 ", "a", std::chrono::milliseconds(200));
    LogCapture log;
    // Each wait is 5 s, so two of them give the 10 s in the expected text. With a byte every 200
    // ms no single wait runs out, and only the limit on the total can end the conversation.
    const tvq::nodes::ExchangeWaits twoWaits{MailImpl::kSendBudget.each, 2};
    MailImpl node("m1", "ops@example.test", "127.0.0.1", peer.port(), "", &log.logger(), twoWaits);
    EXPECT_EQ(error(node.action("/send", R"({"to":"desk@example.test"})")),
              "Timeout: no complete reply within 10 s");
    EXPECT_TRUE(log.contains("Mail error: Timeout: no complete reply within 10 s"));
    // A node made as the service makes it allows the whole conversation its fourteen waits.
    EXPECT_EQ(tvq::nodes::ExchangeDeadline(MailImpl::kSendBudget).expiredText(), "no complete reply within 70 s");
    // The node must also close its connection when it gives up, and not leave the server talking
    // to a forgotten socket.
    EXPECT_TRUE(peer.waitHungUp(1));
}

TEST(MailImpl, TreeAndJsonObjects) {
    LogCapture log;
    // Nothing here connects, so the host name need not resolve: the tree is filled from the
    // constructor arguments alone.
    MailImpl node("m1", "ops@example.test", "mail.example.test", 587, "x", &log.logger());
    auto children = node.tree()->getObject(0)->getArray("children");
    // The action comes first in the tree, ahead of the leaves that describe the configuration.
    auto send = children->getObject(0);
    EXPECT_EQ(send->getValue<std::string>("type"), "function");
    EXPECT_EQ(send->getValue<std::string>("path"), "/send");
    EXPECT_EQ(send->getValue<std::string>("description"),
              "Send mail via SMTP. Lua: tvq.node.send(node_id, '/send', "
              "'{\"to\":\"...\",\"subject\":\"...\",\"body\":\"...\"}')");
    EXPECT_EQ(leaf(node, "smtp_host"), "mail.example.test");
    EXPECT_EQ(leaf(node, "smtp_port"), "587");

    // Only a JSON object is accepted, even an empty one. Empty text, an array and broken JSON all
    // give a false result rather than an exception, so callers can test it directly.
    EXPECT_TRUE(tvq::nodes::parseJsonObject("{}"));
    EXPECT_FALSE(tvq::nodes::parseJsonObject(""));
    EXPECT_FALSE(tvq::nodes::parseJsonObject("[]"));
    EXPECT_FALSE(tvq::nodes::parseJsonObject("{nope"));
}
