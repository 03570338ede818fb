// The ember-plus node against a real, independent Ember+ provider (node-emberplus).
#include "nodes/console/EmberPlusImpl.h"
#include "peers/EmberProvider.h"
#include "support/DeviceLeaf.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tvq;
using tvq::nodes::EmberPlusImpl;
using tvq::test::EmberProvider;
using tvq::test::LogCapture;
using tvq::test::childNamed;
using tvq::test::eventually;
using tvq::test::ValueInbox;

namespace {

// Provider paths of tree.json (elements are numbered from 0 in file order).
const char* kGain = "0.0.0";
// Dotted paths are for the provider's own commands. This one is the element the node knows as
// /Ember+/Console/Fader-1/Name-With-Dashes, and the tests use both forms to check one side against
// the other.
const char* kName = "0.0.2";
// Read from the left: Console 0, MF Keys 1, MF3 0, Key 0.
const char* kMf3Key = "0.1.0.0";

} // namespace

// Compares the node's tree with the values the provider loads at its start, so a change to
// tree.json must be carried over here.
TEST(EmberPlusProvider, TreeShowsNamesPathsValuesAndMfKeyRoles) {
    LogCapture log;
    EmberProvider provider(EmberProvider::freePort());
    EmberPlusImpl node("e1", "desk", "127.0.0.1", provider.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    EXPECT_EQ(node.state(), Connected);

    Poco::JSON::Array::Ptr tree = node.tree();
    ASSERT_EQ(tree->size(), 1u);
    Poco::JSON::Object::Ptr device = tree->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "Ember+");
    EXPECT_EQ(device->getValue<std::string>("type"), "device");
    Poco::JSON::Object::Ptr console = childNamed(device, "Console");
    ASSERT_TRUE(console);
    // The provider numbers from 0, so the first element is /0 and zero is a valid path number, not
    // a sign of a missing one.
    EXPECT_EQ(console->getValue<std::string>("path"), "/0");
    EXPECT_EQ(console->getValue<std::string>("type"), "node");
    EXPECT_EQ(console->getValue<std::string>("description"), "Test desk");
    Poco::JSON::Object::Ptr fader = childNamed(console, "Fader 1");
    ASSERT_TRUE(fader);
    Poco::JSON::Object::Ptr gain = childNamed(fader, "Gain");
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->getValue<std::string>("path"), "/0/0/0");
    // A negative number checks that the sign survives the decoding.
    EXPECT_EQ(gain->getValue<int>("value"), -10);
    EXPECT_EQ(gain->getValue<std::string>("type"), "integer");
    EXPECT_FALSE(gain->getValue<bool>("readonly"));
    EXPECT_EQ(childNamed(fader, "Level")->getValue<double>("value"), 0.5);
    EXPECT_EQ(childNamed(fader, "Level")->getValue<std::string>("type"), "real");
    EXPECT_EQ(childNamed(fader, "Name-With-Dashes")->getValue<std::string>("value"), "Mic 1");
    EXPECT_EQ(childNamed(fader, "Mute")->getValue<bool>("value"), false);
    EXPECT_EQ(childNamed(fader, "Mute")->getValue<std::string>("type"), "boolean");
    EXPECT_TRUE(childNamed(fader, "Meter")->getValue<bool>("readonly"));
    Poco::JSON::Object::Ptr keys = childNamed(console, "MF Keys");
    ASSERT_TRUE(keys);
    // The role follows the parent: both parameters are called Key, but the one below MF3 is "on"
    // and the one below MF4 is "pfl".
    EXPECT_EQ(childNamed(childNamed(keys, "MF3"), "Key")->optValue<std::string>("role", ""), "on");
    EXPECT_EQ(childNamed(childNamed(keys, "MF4"), "Key")->optValue<std::string>("role", ""), "pfl");
    EXPECT_TRUE(log.contains("Ember+ fetchTree: root has 1 children"));
}

// Follows one subscription and several sets through name lookup, conversion and the provider's own
// view of its values. The order matters: later checks rely on the values that earlier sets left
// behind.
TEST(EmberPlusProvider, SubscribeSetAndMfKeyThroughTheNameCache) {
    LogCapture log;
    EmberProvider provider(EmberProvider::freePort());
    EmberPlusImpl node("e1", "desk", "127.0.0.1", provider.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());

    ValueInbox inbox;
    const std::string namePath = "/Ember+/Console/Fader-1/Name-With-Dashes";
    ASSERT_TRUE(node.subscribe(namePath, inbox.callback())) << "the empty cache is filled by one tree walk";
    EXPECT_TRUE(log.contains("Ember+ name-cache: "));
    // The current value arrives without any change on the provider, so a new subscriber starts
    // with the actual state.
    ASSERT_TRUE(inbox.waitFor(1));
    // The callback gets the path exactly as it was subscribed, with prefix and dashes, not the
    // numeric path used on the wire.
    EXPECT_EQ(inbox.all()[0], std::make_pair(namePath, std::string("Mic 1")));

    ASSERT_EQ(provider.command(std::string("set ") + kName + " \"Mic 2\""), "ok");
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.all()[1].second, "Mic 2");

    ASSERT_TRUE(node.set("/Ember+/Console/Fader-1/Gain", "-3"));
    // Polled, because set() returning true does not mean that the provider has already applied the
    // value.
    EXPECT_TRUE(eventually([&] { return provider.command(std::string("get ") + kGain) == "-3"; }));

    EXPECT_FALSE(node.set("/Ember+/Console/Fader-1/Gain", "abc")) << "a value that is no integer is refused";
    // A well-formed number that is still refused: 3000000000 lies above 2147483647, the largest
    // signed 32-bit integer.
    EXPECT_FALSE(node.set("/Ember+/Console/Fader-1/Gain", "3000000000"));
    EXPECT_TRUE(log.contains("Ember+ set refused"));
    ASSERT_TRUE(node.set("/Ember+/Console/Fader-1/Level", "0.25"));
    EXPECT_TRUE(eventually([&] { return provider.command("get 0.0.1") == "0.25"; }));
    // Checked after Level has arrived. A refused Gain value that had been sent would have gone out
    // before it, so -3 shows that there was none.
    EXPECT_EQ(provider.command(std::string("get ") + kGain), "-3") << "the refused sets sent nothing";

    ASSERT_TRUE(node.set("/Ember+/Console/MF-Keys/MF3/Key", "1"));
    // A press is two sets, true and then false, so the key does not stay down. The history is read
    // because the final value alone would hide the press.
    EXPECT_TRUE(eventually([&] { return provider.command(std::string("history ") + kMf3Key) == "[true,false]"; }));
    EXPECT_TRUE(log.contains("Ember+ MF key press: /Console/MF-Keys/MF3/Key"));
    // Blanks and capitals do not matter in the test for falsy values, and the call still reports
    // success.
    EXPECT_TRUE(node.set("/Ember+/Console/MF-Keys/MF3/Key", " Off "));
    EXPECT_TRUE(log.contains("is falsy - not pressing"));

    EXPECT_FALSE(node.set("/Ember+/Console/Nothing", "1"));
    EXPECT_TRUE(log.contains("Ember+ set: '/Console/Nothing' not found on device"));
    EXPECT_TRUE(node.unsubscribe(namePath));
    // The first call removed the subscription, so the second finds nothing and returns false.
    EXPECT_FALSE(node.unsubscribe(namePath));
    node.disconnect();
    EXPECT_EQ(node.state(), Disconnected);
}

TEST(EmberPlusProvider, KeepAliveBothWays) {
    LogCapture log;
    EmberProvider provider(EmberProvider::freePort());
    EmberPlusImpl node("e1", "desk", "127.0.0.1", provider.port(), "", &log.logger());
    ValueInbox inbox;
    ASSERT_TRUE(node.subscribe("/Ember+/Console/Fader-1/Gain", inbox.callback()));
    ASSERT_TRUE(inbox.waitFor(1));
    // The tree walk that filled the name cache had a connection of its own; only the live one stays.
    ASSERT_TRUE(log.waitFor("Ember+ subscribe live: "));
    // The helpers below read the statistics of the first client only, so the short-lived
    // connection of the tree walk must be gone before they are used.
    ASSERT_TRUE(eventually([&] { return provider.command("clients") == "1"; }));

    // The provider asks; the live connection answers.
    ASSERT_EQ(provider.command("keepalive"), "ok");
    auto stats = [&] {
        return Poco::JSON::Parser().parse(provider.command("stats")).extract<Poco::JSON::Array::Ptr>();
    };
    // Counts packets as the provider received them: "keepAliveResponses" are the node's answers,
    // and "keepAliveRequests" are those the node sent by itself. With no client connected it gives
    // 0, so polling can go on.
    auto count = [&](const char* kind) {
        Poco::JSON::Array::Ptr all = stats();
        if (all->size() == 0) return 0;
        return all->getObject(0)->getObject("stats")->getObject(kind)->getValue<int>("rxPackets");
    };
    EXPECT_TRUE(eventually([&] { return count("keepAliveResponses") >= 1; }));
    // Quiet for more than 5 seconds: the connection asks by itself and stays up.
    EXPECT_TRUE(eventually([&] { return count("keepAliveRequests") >= 1; }));
    EXPECT_EQ(provider.command("clients"), "1");
    // A reconnect would also leave one client at the end. Only the log shows that the same
    // connection lasted through the quiet time.
    EXPECT_EQ(log.count("Ember+ subscribe live: "), 1u) << "the live connection was never replaced";
    EXPECT_FALSE(log.contains(" lost: "));
}

TEST(EmberPlusProvider, ProviderRestartFailsTheNodeUntilTheLinkIsBackAndResubscribes) {
    LogCapture log;
    // Both provider processes use this port, since the node keeps the address it was constructed
    // with.
    const uint16_t port = EmberProvider::freePort();
    auto provider = std::make_unique<EmberProvider>(port);
    EmberPlusImpl node("e1", "desk", "127.0.0.1", port, "", &log.logger());
    ASSERT_TRUE(node.connect());
    ValueInbox inbox;
    const std::string gainPath = "/Ember+/Console/Fader-1/Gain";
    ASSERT_TRUE(node.subscribe(gainPath, inbox.callback()));
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.all()[0].second, "-10");

    provider->kill();
    EXPECT_TRUE(eventually([&] { return node.state() == Failed; })) << "a lost live connection fails the node";
    EXPECT_TRUE(log.contains("Ember+ provider 127.0.0.1:" + std::to_string(port) + " lost: "));
    // An explicit connect() while the provider is down fails and leaves the node in Failed. It
    // must not stop the live connection from recovering later.
    EXPECT_FALSE(node.connect()) << "the registry's retry finds nobody";
    EXPECT_EQ(node.state(), Failed);

    provider = std::make_unique<EmberProvider>(port);
    // No retry of the registry here (as with retries switched off): the live connection
    // coming back reconnects the node by itself.
    EXPECT_TRUE(eventually([&] { return node.state() == Connected; }, 60)) << "the state follows the link back";
    // Waits for the second such line, the first being from the original link. The value is changed
    // only once the new link is up.
    EXPECT_TRUE(log.waitFor("Ember+ subscribe live: ", 2));
    // The unchanged value of the restarted provider is not delivered again; a change is.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The restarted provider holds -10 again, the value already delivered. Setting 4 makes a real
    // change, so the inbox must end with "-10" and "4".
    ASSERT_EQ(provider->command(std::string("set ") + kGain + " 4"), "ok");
    ASSERT_TRUE(inbox.waitFor(2));
    // Leaves time for a repeated -10 or a second 4 to arrive, which the exact count would then
    // catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox.all()[1].second, "4");
}
