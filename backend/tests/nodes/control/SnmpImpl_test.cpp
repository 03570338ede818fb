// The SNMP node against a scripted agent on a loopback port: what it sends, which answers
// it takes.
#include "nodes/control/SnmpImpl.h"
#include "support/CompactJson.h"
#include "support/EarlierRead.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace tvq;
using namespace tvq::nodes;
using tvq::test::compactJson;
using tvq::test::LogCapture;

namespace {

// The parts are copied into the list and joined in a separate buffer, so a caller may assign the
// result to one of its own parts, as `answer` does with `bindings`.
BerBytes cat(std::initializer_list<BerBytes> parts) {
    BerBytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A Response to a request: the given request-id, one OCTET STRING binding per (oid, text).
BerBytes answer(int64_t requestId, const std::vector<std::pair<std::string, std::string>>& values) {
    BerBytes bindings;
    // Each pair becomes its own SEQUENCE of OID and text, appended in the order given. With no
    // pairs `bindings` stays empty and the PDU carries an empty list.
    for (const auto& [oid, text] : values)
        bindings = cat({bindings, encodeBerSequence(cat({encodeBerOid(oid), encodeBerOctetString(text)}))});
    // The order is fixed by SNMP: request-id, error-status, error-index, bindings. The two zeros
    // say that no error occurred.
    const BerBytes pdu = cat({encodeBerInteger(static_cast<uint64_t>(requestId)), encodeBerInteger(0),
                              encodeBerInteger(0), encodeBerSequence(bindings)});
    // 0xA2 is the tag of a Response PDU. It is not a plain SEQUENCE, so tag and length are put in
    // front of the body by hand.
    BerBytes tagged{0xA2};
    const BerBytes length = encodeBerLength(pdu.size());
    tagged = cat({tagged, length, pdu});
    // Version 1 on the wire means SNMPv2c. The community is "public" whatever the request carried;
    // DescriptorAndCommunity expects a node using "studio-ro" to accept such an answer too.
    return encodeBerSequence(cat({encodeBerInteger(1), encodeBerOctetString("public"), tagged}));
}

// The community of a request (the second element of the message).
std::string communityOf(const BerBytes& request) {
    // Each readBerTlv leaves `pos` at the start of the element's content. The first call therefore
    // steps into the outer SEQUENCE, the second reads the version header, `pos += length` skips
    // the version's content, and the third lands on the community. The results of the calls are
    // not looked at, so the request has to be well formed.
    std::size_t pos = 0, length = 0;
    uint8_t tag = 0;
    readBerTlv(request.data(), pos, request.size(), tag, length);
    readBerTlv(request.data(), pos, request.size(), tag, length);
    pos += length;
    readBerTlv(request.data(), pos, request.size(), tag, length);
    return std::string(request.begin() + static_cast<long>(pos), request.begin() + static_cast<long>(pos + length));
}

// Answers each request with what `reply` gives (sent in order), from its own port or,
// when `fromElsewhere`, from another socket.
class ScriptedAgent {
public:
    using Reply = std::function<std::vector<BerBytes>(const SnmpResponse& request)>;

    // Port 0 lets the system pick a free port for each socket, so tests do not collide; the node
    // is given the number from `port()`. The thread starts in the body, when the members that
    // `serve` uses have been initialised.
    explicit ScriptedAgent(Reply reply, bool fromElsewhere = false)
        : socket_(Poco::Net::SocketAddress("127.0.0.1", 0)), other_(Poco::Net::SocketAddress("127.0.0.1", 0)),
          reply_(std::move(reply)), fromElsewhere_(fromElsewhere) {
        // 50 ms, given in microseconds. The timeout lets `serve` look at `running_` again; without
        // it the join in the destructor would wait for a datagram that may never come.
        socket_.setReceiveTimeout(Poco::Timespan(0, 50000));
        thread_ = std::thread([this] { serve(); });
    }
    // The join may take up to one receive timeout, and a reply may still be running until then.
    // Whatever the reply function captures by reference must therefore outlive the agent.
    ~ScriptedAgent() {
        running_ = false;
        thread_.join();
    }
    uint16_t port() const { return socket_.address().port(); }
    // Returns a copy made under the lock, because `serve` may append from its own thread while a
    // test reads.
    std::vector<BerBytes> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        uint8_t buffer[9000];
        while (running_) {
            Poco::Net::SocketAddress sender;
            int n = 0;
            try {
                n = socket_.receiveFrom(buffer, sizeof buffer, sender);
            } catch (const Poco::TimeoutException&) {
                continue;
            }
            const BerBytes request(buffer, buffer + n);
            {
                // The request is recorded before any reply goes out, so a test that has its answer
                // also finds the request in `requests()`. The lock ends before the reply function
                // runs, which may take long or call back into the node.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            // Both sockets send to the port the request came from. With `fromElsewhere_` only the
            // source port of the answer differs, not its content.
            for (const auto& r : reply_(decodeSnmpMessage(request.data(), request.size())))
                (fromElsewhere_ ? other_ : socket_).sendTo(r.data(), static_cast<int>(r.size()), sender);
        }
    }

    Poco::Net::DatagramSocket socket_;
    Poco::Net::DatagramSocket other_;
    Reply reply_;
    bool fromElsewhere_;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::vector<BerBytes> requests_;
    std::thread thread_;
};

// Echoes the first `maxBindings` OIDs as values, so 1.3.6.1.2.1.1.5.0 comes back as
// "v:1.3.6.1.2.1.1.5.0". A test can thus tell from a value which OID was asked for.
ScriptedAgent::Reply echoNames(std::size_t maxBindings = 100) {
    return [maxBindings](const SnmpResponse& request) {
        std::vector<std::pair<std::string, std::string>> values;
        for (const auto& b : request.bindings)
            if (values.size() < maxBindings) values.emplace_back(b.oid, "v:" + b.oid);
        return std::vector<BerBytes>{answer(request.requestId, values)};
    };
}

} // namespace

TEST(Snmp, DescriptorAndCommunity) {
    ScriptedAgent agent(echoNames());
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), "", &log.logger());
    EXPECT_EQ(node.type(), "snmp");
    EXPECT_EQ(node.transport(), Udp);
    EXPECT_EQ(node.direction(), Out);
    EXPECT_EQ(SnmpImpl::typeInfo().defaultPort, 161);
    EXPECT_TRUE(node.connect());
    // The echoed value shows that connect asked for 1.3.6.1.2.1.1.1.0 and logs what came back.
    EXPECT_TRUE(log.contains("SNMP connected: 127.0.0.1 - v:1.3.6.1.2.1.1.1.0"));
    SnmpImpl withCommunity("id", "Agent", "127.0.0.1", agent.port(), "studio-ro", &log.logger());
    EXPECT_TRUE(withCommunity.connect());
    // Each connect finished its exchange before the next began, so index 0 is the node with the
    // empty community, which falls back to "public", and index 1 the one with its own.
    const auto requests = agent.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(communityOf(requests[0]), "public");
    EXPECT_EQ(communityOf(requests[1]), "studio-ro");
    // Request-ids are drawn anew for every request.
    EXPECT_NE(decodeSnmpMessage(requests[0].data(), requests[0].size()).requestId,
              decodeSnmpMessage(requests[1].data(), requests[1].size()).requestId);
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

TEST(Snmp, ActionPaths) {
    ScriptedAgent agent(echoNames());
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), "", &log.logger());
    // An OID in the path wins over the value, which is why "anything" does no harm. The list " ,,
    // , " holds nothing but blanks and commas, so no OID is left, and "/getx" shows that a path
    // merely beginning with "/get" is not enough.
    const struct {
        const char* path;
        const char* value;
        std::vector<std::string> oids; // empty: refused with `error`, nothing sent
        const char* error;
    } cases[] = {
        {"/get", "1.3.6.1.2.1.1.5.0", {"1.3.6.1.2.1.1.5.0"}, ""},
        {"//get", "1.3.6.1.2.1.1.5.0", {"1.3.6.1.2.1.1.5.0"}, ""},
        {"get/1.3.6.1.2.1.1.5.0", "anything", {"1.3.6.1.2.1.1.5.0"}, ""},
        {"/get-multi", "1.3.6.1.2.1.1.5.0, 1.3.6.1.2.1.1.6.0", {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0"}, ""},
        {"/get", "", {}, "value must be OID"},
        {"/get-multi", " ,, , ", {}, "no OIDs"},
        {"/set", "1.3.6", {}, "unsupported path"},
        {"/getx", "1.3.6", {}, "unsupported path"},
    };
    for (const auto& c : cases) {
        // One agent serves all cases, so the count is taken anew before each and only the
        // difference is judged.
        const std::size_t before = agent.requests().size();
        auto result = node.action(c.path, c.value);
        if (c.oids.empty()) {
            EXPECT_FALSE(result->getValue<bool>("ok")) << c.path;
            EXPECT_EQ(result->getValue<std::string>("error"), c.error) << c.path;
            EXPECT_EQ(agent.requests().size(), before) << c.path;
            continue;
        }
        ASSERT_TRUE(result->getValue<bool>("ok")) << c.path;
        auto varbinds = result->getArray("varbinds");
        ASSERT_EQ(varbinds->size(), c.oids.size()) << c.path;
        for (unsigned i = 0; i < c.oids.size(); ++i) {
            EXPECT_EQ(varbinds->getObject(i)->getValue<std::string>("oid"), c.oids[i]);
            EXPECT_EQ(varbinds->getObject(i)->getValue<std::string>("value"), "v:" + c.oids[i]);
        }
        ASSERT_EQ(agent.requests().size(), before + 1) << "one request for all OIDs";
    }
}

// The agent leaves out part of the group. The tree must then show just the bindings that came,
// named by their OIDs: the third, 1.3.6.1.2.1.1.3.0, is sysUpTime.
TEST(Snmp, AgentAnsweringThreeOidsGivesThreeLeaves) {
    ScriptedAgent agent(echoNames(3));
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), "", &log.logger());
    auto system = node.tree()->getObject(0)->getArray("children")->getObject(0);
    EXPECT_EQ(system->getValue<std::string>("name"), "system");
    ASSERT_EQ(system->getArray("children")->size(), 3u);
    EXPECT_EQ(system->getArray("children")->getObject(2)->getValue<std::string>("name"), "sysUpTime");
    EXPECT_EQ(agent.requests().size(), 1u) << "the tree asks for the whole group at once";
}

TEST(Snmp, OnlyTheMatchingAnswerCounts) {
    // A stale answer (another request-id) comes first, then the right one.
    ScriptedAgent agent([](const SnmpResponse& request) {
        // Both answers follow the same single request, so the node has to drop the first and go on
        // receiving within that exchange.
        return std::vector<BerBytes>{answer(request.requestId + 1, {{"1.3.6.1.2.1.1.5.0", "stale"}}),
                                     answer(request.requestId, {{"1.3.6.1.2.1.1.5.0", "fresh"}})};
    });
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), "", &log.logger());
    auto result = node.action("/get", "1.3.6.1.2.1.1.5.0");
    ASSERT_TRUE(result->getValue<bool>("ok"));
    EXPECT_EQ(result->getArray("varbinds")->getObject(0)->getValue<std::string>("value"), "fresh");

    ScriptedAgent staleOnly([](const SnmpResponse& request) {
        // XOR with a nonzero number always changes the id, so no answer can match and the action
        // ends in the same error as silence.
        return std::vector<BerBytes>{answer(request.requestId ^ 0x55, {{"1.3.6.1.2.1.1.5.0", "stale"}})};
    });
    SnmpImpl other("id", "Agent", "127.0.0.1", staleOnly.port(), "", &log.logger());
    EXPECT_EQ(other.action("/get", "1.3.6.1.2.1.1.5.0")->getValue<std::string>("error"), "no response or decode failed");
}

TEST(Snmp, AnswersFromAnotherPortAreIgnored) {
    // The answers carry the right request-id and values; the source port alone makes the node
    // refuse them.
    ScriptedAgent agent(echoNames(), true);
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", agent.port(), "", &log.logger());
    EXPECT_FALSE(node.connect());
    // The count also proves that the request reached the agent, so the failure comes from the
    // answer and not from a lost request.
    EXPECT_EQ(agent.requests().size(), 1u); // one exchange, no retry
    EXPECT_EQ(node.state(), Failed);
}

TEST(Snmp, NothingListening) {
    uint16_t closed = 0;
    {
        // Binding to port 0 yields a free port number, and leaving the block closes the socket
        // again, so nothing should be listening there when the node sends.
        Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
        closed = probe.address().port();
    }
    LogCapture log;
    SnmpImpl node("id", "Agent", "127.0.0.1", closed, "", &log.logger());
    EXPECT_FALSE(node.connect()); // one exchange, no retry: AnswersFromAnotherPortAreIgnored counts them
    EXPECT_EQ(node.state(), Failed);
    EXPECT_TRUE(log.contains("SNMP connect failed: no response from 127.0.0.1"));
    EXPECT_EQ(node.tree()->getObject(0)->getArray("children")->getObject(0)->getValue<std::string>("type"), "error");
}

// An agent that never answers holds one tree read at a time: a tree request while that read
// waits is answered at once and sends nothing, first with the busy tree, after the first read
// with the tree it built and the time it was made.
TEST(Snmp, OneTreeReadAtATime) {
    // The agent must exist before the node, which needs its port, yet the reply needs the node.
    // The pointer closes that circle and is set before the first request is sent.
    SnmpImpl* node = nullptr;
    std::mutex mutex;
    std::vector<Poco::JSON::Array::Ptr> meanwhile;
    // Asked on the agent's thread as each request arrives, while the node's read waits for its answer.
    ScriptedAgent agent([&](const SnmpResponse&) {
        // Runs while the main thread is still inside its own tree(). It must return without
        // waiting for the agent, whose only thread is busy here. The mutex is taken afterwards, so
        // it is not held during the call.
        Poco::JSON::Array::Ptr tree = node->tree();
        std::lock_guard<std::mutex> lock(mutex);
        meanwhile.push_back(tree);
        // No datagram goes back, so the read that is waiting ends at its timeout.
        return std::vector<BerBytes>{};
    });
    LogCapture log;
    SnmpImpl silent("id", "Agent", "127.0.0.1", agent.port(), "", &log.logger());
    node = &silent;

    const Poco::Timestamp firstStarted;
    const std::string firstTree = compactJson(silent.tree());
    const Poco::Timestamp firstDone;
    EXPECT_NE(firstTree.find("(no response \xE2\x80\x94 wrong community / not reachable)"), std::string::npos)
        << firstTree;
    // This second read also goes to the agent, and the tree request made during it is the one that
    // gets the earlier tree.
    EXPECT_FALSE(tvq::test::splitEarlierRead(silent.tree()).found) << "a fresh read says nothing of an earlier one";
    // The node gives up at its own timeout without regard to the agent's thread, so the second
    // entry may still be on its way. Waiting for it also makes sure the reply no longer uses
    // `silent`, which is destroyed before the agent.
    ASSERT_TRUE(tvq::test::eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return meanwhile.size() == 2;
    }));
    EXPECT_EQ(agent.requests().size(), 2u) << "the callers meanwhile sent nothing";

    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(compactJson(meanwhile[0]),
              "[{\"children\":[{\"name\":\"(the agent is being read \xE2\x80\x94 no earlier answer yet)\","
              "\"type\":\"error\"}],\"name\":\"SNMP\",\"type\":\"device\"}]");
    const auto earlier = tvq::test::splitEarlierRead(meanwhile[1]);
    ASSERT_TRUE(earlier.found) << compactJson(meanwhile[1]);
    EXPECT_EQ(earlier.tree, firstTree);
    // The start is cut to whole seconds because a time without fraction can lie before it: a read
    // begun at 5.7 s and noted as 5 s would otherwise fail.
    EXPECT_GE(earlier.readAt, tvq::test::wholeSeconds(firstStarted));
    EXPECT_LE(earlier.readAt, firstDone);
}
