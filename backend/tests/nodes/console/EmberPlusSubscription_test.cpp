/*
 * Tests the long-lived Ember+ connection on its own, with numeric paths and no name cache.
 * Subscriptions and sets become requests that go out in order on a background link, and values
 * coming back are matched by path and handed to a callback only when they have changed. The link
 * connects again after a loss, repeats its subscriptions and keeps a bounded queue of what could
 * not be sent. Most tests use a fixture with a connected fake provider and check both the requests
 * it recorded and the values that reached an inbox.
 */
#include "nodes/console/EmberPlusSubscription.h"
#include "nodes/console/ember/S101.h"
#include "peers/EmberProvider.h"
#include "peers/S101Fake.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tvq;
using tvq::nodes::EmberPlusSubscription;
using tvq::test::LogCapture;
using tvq::test::S101Fake;
using tvq::test::ValueInbox;
using tvq::test::glowRoot;
namespace ember = tvq::nodes::ember;

namespace {

// Builds the form in which a value carries its full path, so no enclosing nodes are needed to find
// the watched entry.
ember::GlowElement qualifiedValue(std::vector<uint32_t> path, ember::GlowValue value) {
    ember::GlowElement p;
    p.type = ember::glow::QualifiedParameter;
    p.path = std::move(path);
    p.value = std::move(value);
    return p;
}

// (path, command number) of a command request.
std::pair<std::vector<uint32_t>, int> commandOf(const ember::GlowElement& request) {
    // A request of another shape gives an empty path and 0, which equals none of the expected
    // commands, so a comparison fails cleanly instead of reading a child that is not there.
    if (request.children.size() != 1) return {};
    const ember::GlowElement& node = request.children[0];
    if (node.type != ember::glow::QualifiedNode || node.children.size() != 1) return {};
    return {node.path, node.children[0].number.value_or(-1)};
}

// The members are built in this order: the fake must exist before the subscription can be given
// its port, and the log before its logger is passed on.
struct Fixture {
    LogCapture log;
    S101Fake fake;
    std::shared_ptr<EmberPlusSubscription> sub;
    ValueInbox inbox;
    // Started and connected before the test subscribes, so no request is sent twice (the
    // first connect subscribes every watched path again behind what already waits).
    Fixture() : sub(std::make_shared<EmberPlusSubscription>("e1", "127.0.0.1", fake.port(), &log.logger())) {
        sub->start();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // wait is recorded and the test goes on.
        EXPECT_TRUE(log.waitFor("Ember+ subscribe live: "));
    }
    // Stops the link before any member is destroyed, while the inbox, the fake and the log still
    // exist.
    ~Fixture() { sub->stop(); }
};

} // namespace

// Each subscription leads to two requests: command 30 for the element itself and command 32 for
// its parent.
TEST(EmberPlusSubscription, SubscribeAsksForTheElementAndItsParent) {
    Fixture f;
    ASSERT_TRUE(f.sub->subscribe({1, 2, 3}, "/Ember+/a", f.inbox.callback()));
    ASSERT_TRUE(f.sub->subscribe({5}, "/Ember+/b", f.inbox.callback()));
    ASSERT_TRUE(f.fake.waitRequests(4));
    const auto requests = f.fake.requests();
    using Cmd = std::pair<std::vector<uint32_t>, int>;
    EXPECT_EQ(commandOf(requests[0]), Cmd({1, 2, 3}, 30));
    EXPECT_EQ(commandOf(requests[1]), Cmd({1, 2}, 32));
    EXPECT_EQ(commandOf(requests[2]), Cmd({5}, 30));
    // A path of one number has no parent path to ask, so the second command goes to {5} itself.
    EXPECT_EQ(commandOf(requests[3]), Cmd({5}, 32));
    EXPECT_TRUE(f.log.contains("Ember+ subscribe live: 127.0.0.1:" + std::to_string(f.fake.port())));

    // An empty path names no element and is refused for subscribing and for setting alike.
    EXPECT_FALSE(f.sub->subscribe({}, "/x", f.inbox.callback()));
    EXPECT_FALSE(f.sub->sendSet({}, "integer", "1"));
    EXPECT_FALSE(f.sub->unsubscribe({7})) << "never watched";
    EXPECT_TRUE(f.sub->unsubscribe({5}));
    EXPECT_FALSE(f.sub->unsubscribe({5}));
    // Four requests came from the two subscriptions, so the fifth, at index 4, belongs to the one
    // successful unsubscribe.
    ASSERT_TRUE(f.fake.waitRequests(5));
    EXPECT_EQ(commandOf(f.fake.requests()[4]), Cmd({5}, 31));
}

// Sends seven parameter values in three messages, of which three are delivered: 7, 8 and 9. The
// others repeat the last value or belong to a path that nobody watches.
TEST(EmberPlusSubscription, DeliversChangedValuesOfWatchedPathsOnly) {
    Fixture f;
    ASSERT_TRUE(f.sub->subscribe({1, 2, 3}, "/Ember+/Gain", f.inbox.callback()));
    ASSERT_TRUE(f.fake.waitRequests(2));
    // Node 1 > Node 2 > Parameter 3 and the same path qualified reach the same entry.
    f.fake.sendGlow(glowRoot({tvq::test::glowNode(1, "", {tvq::test::glowNode(2, "", {tvq::test::glowParameter(
                                                          3, "Gain", ember::GlowValue::ofInteger(7))})})}));
    // The 7 equals the value just delivered in nested form, and path {9} is not watched, so
    // nothing in this message reaches the inbox.
    f.fake.sendGlow(glowRoot({qualifiedValue({1, 2, 3}, ember::GlowValue::ofInteger(7)),
                              qualifiedValue({9}, ember::GlowValue::ofInteger(1))}));
    // Several values for one path in a single message are handled one by one: 8 is delivered, then
    // 9, and the second 9 is dropped as unchanged.
    f.fake.sendGlow(glowRoot({qualifiedValue({1, 2, 3}, ember::GlowValue::ofInteger(8)),
                              qualifiedValue({1, 2, 3}, ember::GlowValue::ofInteger(9)),
                              qualifiedValue({1, 2, 3}, ember::GlowValue::ofInteger(9))}));
    ASSERT_TRUE(f.inbox.waitFor(3));
    // Gives wrongly delivered values time to arrive before the exact count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(f.inbox.valuesOf("/Ember+/Gain"), (std::vector<std::string>{"7", "8", "9"}));
    EXPECT_EQ(f.inbox.size(), 3u);

    // Subscribing again forgets the last value: the next one is delivered even when equal.
    ASSERT_TRUE(f.sub->subscribe({1, 2, 3}, "/Ember+/Gain2", f.inbox.callback()));
    f.fake.sendGlow(glowRoot({qualifiedValue({1, 2, 3}, ember::GlowValue::ofInteger(9))}));
    ASSERT_TRUE(f.inbox.waitFor(4));
    // The new label replaces the old one for this path: the value arrives once, under
    // /Ember+/Gain2.
    EXPECT_EQ(f.inbox.all()[3], std::make_pair(std::string("/Ember+/Gain2"), std::string("9")));
}

// Sends several kinds of bad input before one good message on the same connection. If any of them
// left the decoder in a wrong state, the good message would not get through.
TEST(EmberPlusSubscription, BadBytesFromTheProviderAreDroppedAndTheNextMessageIsRead) {
    Fixture f;
    ASSERT_TRUE(f.sub->subscribe({4}, "/Ember+/x", f.inbox.callback()));
    ASSERT_TRUE(f.fake.waitRequests(2));
    // Noise, a frame with a bad CRC, and an EmBER packet whose BER is malformed.
    f.fake.send({0x00, 0x13, 0xFF, 0xFD});
    std::vector<uint8_t> badCrc = ember::encodeS101Frame(reinterpret_cast<const uint8_t*>("xyz"), 3);
    // Flips one bit after the encoder has added the checksum, so the two no longer match.
    badCrc[10] ^= 0x40;
    f.fake.send(badCrc);
    const uint8_t hostile[] = {0x60, 0x84, 0x7F, 0xFF, 0xFF, 0xFF};
    // The frame around these bytes is correct and passes the checksum, so the error only shows up
    // in the BER decoder one layer further in.
    f.fake.send(ember::encodeS101Frame(hostile, sizeof hostile));
    // A good message split over two packets and over TCP writes.
    const std::vector<uint8_t> payload = ember::encodeGlow(glowRoot({qualifiedValue({4}, ember::GlowValue::ofString("ok"))}));
    const std::size_t half = payload.size() / 2;
    const std::vector<uint8_t> first = ember::encodeS101Frame(payload.data(), half);
    const std::vector<uint8_t> second = ember::encodeS101Frame(payload.data() + half, payload.size() - half);
    // Only five bytes go out at first, and the pause lets them arrive alone. The reader must keep
    // an incomplete frame until the rest comes, and then an incomplete payload until the second
    // packet.
    f.fake.send(std::vector<uint8_t>(first.begin(), first.begin() + 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    f.fake.send(std::vector<uint8_t>(first.begin() + 5, first.end()));
    f.fake.send(second);
    ASSERT_TRUE(f.inbox.waitFor(1));
    EXPECT_EQ(f.inbox.all()[0].second, "ok");
    EXPECT_EQ(f.fake.connections(), 1) << "bad content does not end the connection";
}

TEST(EmberPlusSubscription, ValuesAroundAnElementThatCannotBeConvertedAreDelivered) {
    // A new fixture for each bad element keeps request counts, inbox indexes and last values
    // separate between the rounds.
    for (const auto& bad : tvq::test::badGlowElements()) {
        Fixture f;
        ASSERT_TRUE(f.sub->subscribe({1}, "/Ember+/a", f.inbox.callback()));
        ASSERT_TRUE(f.sub->subscribe({2, 5}, "/Ember+/b", f.inbox.callback()));
        ASSERT_TRUE(f.fake.waitRequests(4));
        // The bad bytes stand between a plain parameter and a qualified one, so delivery must work
        // both before and after them and in both forms.
        const std::vector<uint8_t> message = tvq::test::glowMessageOf(
            {tvq::test::encodedGlowElement(tvq::test::glowParameter(1, "a", ember::GlowValue::ofInteger(7))), bad.bytes,
             tvq::test::encodedGlowElement(qualifiedValue({2, 5}, ember::GlowValue::ofString("x")))});
        f.fake.send(ember::encodeS101Frame(message.data(), message.size()));
        ASSERT_TRUE(f.inbox.waitFor(2, std::chrono::seconds(30))) << bad.what;
        const auto values = f.inbox.all();
        EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"/Ember+/a", "7"})) << bad.what;
        EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"/Ember+/b", "x"})) << bad.what;
    }
}

TEST(EmberPlusSubscription, KeepAliveIsAnsweredAndSentWhenQuiet) {
    Fixture f;
    ASSERT_TRUE(f.sub->subscribe({1}, "/Ember+/x", f.inbox.callback()));
    ASSERT_TRUE(f.fake.waitRequests(2));
    f.fake.send(ember::encodeKeepAliveRequest());
    // Exactly one answer is expected for the one request sent.
    EXPECT_TRUE(tvq::test::eventually([&] { return f.fake.keepAliveResponses() == 1; }));
    EXPECT_TRUE(tvq::test::eventually([&] { return f.fake.keepAliveRequests() >= 1; }))
        << "a KeepAlive leaves after 5 quiet seconds";
}

TEST(EmberPlusSubscription, ReconnectSubscribesAgainAndSuppressesUnchangedValues) {
    Fixture f;
    ASSERT_TRUE(f.sub->subscribe({1, 2}, "/Ember+/x", f.inbox.callback()));
    ASSERT_TRUE(f.fake.waitRequests(2));
    f.fake.sendGlow(glowRoot({qualifiedValue({1, 2}, ember::GlowValue::ofBoolean(true))}));
    ASSERT_TRUE(f.inbox.waitFor(1));

    // Only the connection goes. The fake keeps listening, so the link can come back by itself.
    f.fake.dropConnection();
    ASSERT_TRUE(f.fake.waitConnections(2, std::chrono::seconds(8)));
    // Two requests from the first connection and the same two again from the second. The test did
    // not subscribe anew.
    ASSERT_TRUE(f.fake.waitRequests(4));
    using Cmd = std::pair<std::vector<uint32_t>, int>;
    EXPECT_EQ(commandOf(f.fake.requests()[2]), Cmd({1, 2}, 30));
    EXPECT_EQ(commandOf(f.fake.requests()[3]), Cmd({1}, 32));
    // The last value is kept across the reconnect, so this true counts as unchanged and only the
    // false after it is delivered.
    f.fake.sendGlow(glowRoot({qualifiedValue({1, 2}, ember::GlowValue::ofBoolean(true))}));
    f.fake.sendGlow(glowRoot({qualifiedValue({1, 2}, ember::GlowValue::ofBoolean(false))}));
    ASSERT_TRUE(f.inbox.waitFor(2));
    EXPECT_EQ(f.inbox.valuesOf("/Ember+/x"), (std::vector<std::string>{"true", "false"}));
}

// The fixture is not used because it waits for a connection, and here nothing may listen until the
// queue has overflowed.
TEST(EmberPlusSubscription, QueueKeepsTheNewest256WhileTheProviderIsDown) {
    LogCapture log;
    const uint16_t port = tvq::test::EmberProvider::freePort();
    auto sub = std::make_shared<EmberPlusSubscription>("e1", "127.0.0.1", port, &log.logger());
    sub->start();
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(sub->sendSet({1, 1}, "integer", std::to_string(i)));
    EXPECT_EQ(sub->queuedRequests(), 256u);
    // Confirms that the link really tried and failed, so the requests waited through a failed
    // connect before the provider appears.
    EXPECT_TRUE(log.waitFor("Ember+ subscribe connect failed: "));

    S101Fake fake(port);
    ASSERT_TRUE(fake.waitRequests(256, std::chrono::seconds(10)));
    const auto requests = fake.requests();
    ASSERT_EQ(requests.front().children.size(), 1u);
    // The values 0 to 299 were queued. 300 - 256 = 44 of them, 0 to 43, fell off the front, so 44
    // is the first to be sent.
    EXPECT_EQ(requests.front().children[0].value.integer, 44) << "the oldest 44 were dropped";
    EXPECT_EQ(requests.back().children[0].value.integer, 299);
    sub->stop();
    EXPECT_EQ(sub->queuedRequests(), 0u);
}

TEST(EmberPlusSubscription, UnsentRequestsGoBackToTheHeadWithinTheBound) {
    // Numbers the paths from a start value, so the front of the queue tells where it came from:
    // below 1000 it was waiting, from 1000 on it was unsent.
    auto make = [](int n, int from) {
        std::vector<EmberPlusSubscription::Request> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)].path = {from + i};
        return v;
    };
    struct Case {
        int waiting;
        int unsent;
        std::size_t size;
        int front;
    };
    // For 255 + 5 = 260 the bound is passed by 4, so the oldest unsent ones, 1000 to 1003, are
    // dropped and 1004 leads. With 256 already waiting there is no room, all 300 unsent requests
    // go and 0 stays in front.
    const Case cases[] = {{0, 3, 3, 1000}, {10, 5, 15, 1000}, {255, 5, 256, 1004}, {256, 300, 256, 0}};
    for (const Case& c : cases) {
        std::deque<EmberPlusSubscription::Request> queue;
        for (auto& r : make(c.waiting, 0)) queue.push_back(r);
        EmberPlusSubscription::requeueUnsent(queue, make(c.unsent, 1000));
        EXPECT_EQ(queue.size(), c.size) << c.waiting << "+" << c.unsent;
        EXPECT_EQ(queue.front().path[0], c.front) << c.waiting << "+" << c.unsent;
    }
}

TEST(EmberPlusSubscription, ValueThatDoesNotFitTheTypeIsRefused) {
    Fixture f;
    EXPECT_FALSE(f.sub->sendSet({1}, "integer", "abc"));
    // The decimal separator is a point whatever the locale, so a comma makes the text invalid for
    // a real.
    EXPECT_FALSE(f.sub->sendSet({1}, "real", "1,5"));
    EXPECT_TRUE(f.log.contains("Ember+ set refused for /1 (integer): 'abc' is not a 32-bit integer"));
    // An accepted request would be either still waiting or already with the fake, so the sum
    // covers both and does not depend on timing.
    EXPECT_EQ(f.sub->queuedRequests() + f.fake.requests().size(), 0u);
}
