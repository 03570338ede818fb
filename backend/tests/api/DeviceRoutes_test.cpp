// Device picker, interface, discovery, RAVENNA, Livewire and Dante routes against the
// running API. The Dante controller is present but not started: it knows no devices and only
// queues commands.

#include "ApiTestEnv.h"

#include "facility/DanteController.h"
#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::expectRoutes;
using test::jsonObject;

// With no services handed to the environment, the routes of each absent one answer 503 with its
// name. RAVENNA answers "dante off" because it depends on the Dante controller, and the PATCH row
// shows that a missing service is reported before the method is judged.
TEST(DeviceRoutes, WithoutFacilityServices) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    expectRoutes(env, {
        {"GET", "/api/midi/ports", "", 200, R"({"inputs":[],"ok":false,"outputs":[]})"},
        // hidapi itself: this machine has no HID devices, so the lists are empty and "ok".
        {"GET", "/api/airence/devices", "", 200, R"({"devices":[],"ok":true,"others":[]})"},
        {"GET", "/api/airlite/devices", "", 200, R"({"devices":[],"ok":true,"others":[]})"},
        {"GET", "/api/midi/ports/x", "", 404, nullptr},
        {"GET", "/api/discovery", "", 503, R"({"error":"discovery off","ok":false})"},
        {"GET", "/api/discovery/stream", "", 503, R"({"error":"discovery off","ok":false})"},
        {"POST", "/api/discovery/sap", "{}", 503, R"({"error":"discovery off","ok":false})"},
        {"GET", "/api/ravenna/devices", "", 503, R"({"error":"dante off","ok":false})"},
        {"GET", "/api/livewire/devices", "", 503, R"({"error":"livewire off","ok":false})"},
        {"POST", "/api/livewire/route", "{}", 503, R"({"error":"livewire off","ok":false})"},
        {"GET", "/api/dante/devices", "", 503, R"({"error":"dante off","ok":false})"},
        {"PATCH", "/api/dante", "", 503, R"({"error":"dante off","ok":false})"},
    });
    // The extra path segment is accepted and still yields the listing. An error body without
    // "current" would make getValue throw and end the test.
    auto nics = jsonObject(env.call("GET", "/api/nics/extra").body);
    EXPECT_EQ(nics->getValue<std::string>("current"), "");
    auto list = nics->getArray("nics");
    // The number of adapters depends on the machine; an empty list passes too.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string ip = list->getObject(static_cast<unsigned>(i))->getValue<std::string>("ip");
        EXPECT_NE(ip.rfind("127.", 0), 0u);
        EXPECT_NE(ip.rfind("169.254.", 0), 0u);
    }
}

TEST(DeviceRoutes, DanteAndRavennaWithTheController) {
    test::LogCapture log;
    // Declared before the environment, which holds a plain pointer to it: locals are destroyed in
    // reverse order, so the controller outlives the API that uses it.
    DanteController dante(log.logger());
    test::ApiTempDir dir;
    ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});
    expectRoutes(env, {
        {"GET", "/api/dante/devices", "", 200, "[]"},
        {"GET", "/api/ravenna/devices", "", 200, "[]"},
        {"GET", "/api/ravenna/other", "", 404, R"({"error":"unknown ravenna route","ok":false})"},
        {"PUT", "/api/ravenna/devices", "{}", 404, R"({"error":"unknown ravenna route","ok":false})"},
        // Only queued: the receiving device, by name or address, is looked up when the
        // command runs, also one discovery has not found yet, also while the controller stops.
        {"POST", "/api/dante/subscribe", R"({"rxDevice":"r","rxChannel":"1","txDevice":"t","txChannel":"2"})", 200,
         R"({"ok":true})"},
        {"POST", "/api/dante/subscribe",
         R"({"rxDevice":"192.168.1.20","rxChannel":"3","txDevice":"Stage-Box","txChannel":"out1"})", 200,
         R"({"ok":true})"},
        {"POST", "/api/dante/subscribe", R"({"rxDevice":"r","rxChannel":"1","txDevice":"t"})", 400,
         R"({"error":"rxDevice/rxChannel/txDevice/txChannel required","ok":false})"},
        {"POST", "/api/dante/unsubscribe", R"({"rxDevice":"r","rxChannel":"1"})", 200, R"({"ok":true})"},
        {"POST", "/api/dante/unsubscribe", R"({"rxDevice":"10.0.0.7","rxChannel":"in 2"})", 200, R"({"ok":true})"},
        {"POST", "/api/dante/unsubscribe", R"({"rxDevice":"r"})", 400,
         R"({"error":"rxDevice/rxChannel required","ok":false})"},
        {"POST", "/api/dante/subscribe", "", 400, R"({"error":"json body required","ok":false})"},
        // names as the Dante protocol carries them: 31 bytes, no control bytes
        {"POST", "/api/dante/subscribe",
         R"({"rxDevice":"r","rxChannel":"1","txDevice":"tttttttttttttttttttttttttttttttt","txChannel":"2"})", 400,
         R"j({"error":"txDevice too long (at most 31 bytes)","ok":false})j"},
        {"POST", "/api/dante/subscribe", R"({"rxDevice":"r\u0000x","rxChannel":"1","txDevice":"t","txChannel":"2"})",
         400, R"({"error":"rxDevice must not hold control characters","ok":false})"},
        {"POST", "/api/dante/unsubscribe", R"({"rxDevice":"r","rxChannel":"1\r\nX"})", 400,
         R"({"error":"rxChannel must not hold control characters","ok":false})"},
        {"POST", "/api/dante/subscribe",
         R"({"rxDevice":"ttttttttttttttttttttttttttttttt","rxChannel":"1","txDevice":"t","txChannel":"2"})", 200,
         R"({"ok":true})"},
        {"GET", "/api/dante/events", "", 410,
         R"({"error":"SSE removed — use /ws + type tolvareen.dante.result","ok":false})"},
        {"GET", "/api/dante/devices/extra", "", 404,
         R"({"error":"no route for GET /api/dante/devices/extra","ok":false})"},
        {"PUT", "/api/dante/subscribe", "{}", 404,
         R"({"error":"no route for PUT /api/dante/subscribe","ok":false})"},
    });
    // An empty object would get 400 from an admin, so the 403 shows that the right is checked
    // before the body. The flag is set outside this environment and must be put back, or later
    // tests in the same process could meet 403 as well; EXPECT instead of ASSERT lets a mismatch
    // still reach that line.
    setStandaloneAdmin(false);
    EXPECT_EQ(env.call("POST", "/api/dante/subscribe", "{}").status, 403);
    setStandaloneAdmin(true);
}

// Fills the queue to just below its bound directly on the controller, then sends more requests
// than fit through both routes. Every command that was accepted must end in exactly one result,
// and a refused one in none.
TEST(DeviceRoutes, DanteCommandsFloodingAFullQueueAreRefusedWithTheBound) {
    test::LogCapture log;
    // Lives outside the inner block because the listener still writes to it while the controller
    // is being destroyed.
    std::vector<DanteController::SubscribeResult> results;
    {
        // The block ends this controller before the results are counted; the environment, declared
        // later, goes first.
        DanteController dante(log.logger());
        dante.addResultListener([&results](const DanteController::SubscribeResult& r) { results.push_back(r); });
        test::ApiTempDir dir;
        ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});
        // A stopped controller keeps every command: the queue fills up to its bound.
        constexpr std::size_t kRoom = 8;
        // Leaves exactly kRoom places: with a bound of 4096, i runs from 0 to 4087, which makes
        // 4088 commands. Adding kRoom on the left avoids an unsigned wrap that a subtraction could
        // bring with a small bound. The channels go from 1 to 512 and start over (i = 511 gives
        // 512, i = 512 gives 1), so the queue must keep repeated commands instead of merging them.
        for (std::size_t i = 0; i + kRoom < DanteController::kMaxQueuedCommands; ++i)
            ASSERT_TRUE(dante.unsubscribe("10.0.0.9", std::to_string(i % 512 + 1)));
        // The parenthesis after "at most " closes the raw string and is not part of the text; the
        // joined message reads "(at most 4096 commands waiting)".
        const std::string full = R"({"error":"Dante command queue full (at most )" +
                                 std::to_string(DanteController::kMaxQueuedCommands) +
                                 R"( commands waiting); try again when the queued commands have run","ok":false})";
        std::size_t accepted = 0, refused = 0;
        // Subscribes and unsubscribes alternate, so both routes have to share the one bound. The
        // requests run one after another: the first 8 find room and the other 56 do not.
        for (int i = 0; i < 64; ++i) {
            const bool sub = i % 2 == 0;
            const auto reply =
                env.call("POST", sub ? "/api/dante/subscribe" : "/api/dante/unsubscribe",
                         sub ? R"({"rxDevice":"Flood","rxChannel":"1","txDevice":"t","txChannel":"2"})"
                             : R"({"rxDevice":"Flood","rxChannel":"1"})");
            // Status and body are compared together, so an answer that is neither the plain
            // success nor the exact refusal fails the test instead of being counted on either
            // side.
            if (reply.status == 200 && reply.body == R"({"ok":true})") ++accepted;
            else if (reply.status == 503 && reply.body == full) ++refused;
            else ADD_FAILURE() << reply.status << " " << reply.body;
        }
        EXPECT_EQ(accepted, kRoom);
        EXPECT_EQ(refused, 64 - kRoom);
        // 56 refusals leave a single log line. The 4096 is written out here, so this text has to
        // follow when kMaxQueuedCommands changes.
        EXPECT_EQ(log.count("libdante: command queue full (4096 commands waiting)"), 1u) << "one warning per full spell";
        // Input checks still come first; a refused body never reaches the queue.
        EXPECT_EQ(env.call("POST", "/api/dante/subscribe", R"({"rxDevice":"r"})").status, 400);
        EXPECT_TRUE(results.empty()) << "nothing runs while the controller is stopped";
    }
    // The controller's end gives every command that never ran a result of its own.
    ASSERT_EQ(results.size(), DanteController::kMaxQueuedCommands);
    EXPECT_EQ(results.back().rxDevice, "Flood");
    EXPECT_EQ(results.back().status, "controller_stopped");
}

// The routes must read the interface from the controller at each request: it changes three times
// under one running environment. "eth7" shows that the text is passed on as set, and the last turn
// that it can be cleared again.
TEST(DeviceRoutes, NicsShowTheDanteInterface) {
    test::LogCapture log;
    DanteController dante(log.logger());
    test::ApiTempDir dir;
    ApiEnv env(dir.path(), test::ApiExtras{nullptr, &dante});
    EXPECT_EQ(jsonObject(env.call("GET", "/api/nics").body)->getValue<std::string>("current"), "");
    // Set as the interface route and the start-up set it; the controller is not started.
    for (const std::string iface : {"10.1.2.3", "eth7", ""}) {
        dante.setInterface(iface);
        const auto reply = env.call("GET", "/api/nics");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(jsonObject(reply.body)->getValue<std::string>("current"), iface);
    }
}

TEST(DeviceRoutes, DiscoveryAndLivewireWithTheirServices) {
    test::LogCapture log;
    DiscoveryService discovery(log.logger());
    LivewireController livewire(log.logger());
    // Only some fields are set. The expected JSON below still has an empty "body" but leaves
    // "channels" out as long as it is unset.
    DiscoveryService::Packet packet;
    packet.ts = 1700000000123;
    packet.peer = "10.0.0.5:9875";
    packet.length = 5;
    packet.summary = "[NEW] <b>x</b>";
    packet.sender = "<b>x</b>";
    packet.preview = "20\n ";
    discovery.pushPacket(packet);
    // The same object is pushed again with one more field. The first entry must stay without
    // "channels", so the service has to keep its own copy, and two nearly equal packets must both
    // be listed.
    packet.channels = 8;
    discovery.pushPacket(packet);
    test::ApiTempDir dir;
    test::ApiExtras extras;
    extras.discovery = &discovery;
    extras.livewire = &livewire;
    ApiEnv env(dir.path(), extras);
    const std::string one =
        R"({"body":"","kind":"sap","length":5,"peer":"10.0.0.5:9875","preview":"20\n ","sender":"<b>x</b>",)"
        R"("summary":"[NEW] <b>x</b>","ts":1700000000123})";
    // The first 11 characters are {"body":"", including the comma, so "channels" lands between
    // "body" and "kind", where the alphabetical key order puts it.
    const std::string eight = one.substr(0, 11) + R"("channels":8,)" + one.substr(11);
    // The newest packet comes first, hence the one with channels ahead of the one pushed before
    // it.
    const std::string state =
        R"({"dante":false,"livewire":false,"mdns":false,"packets":[)" + eight + "," + one + R"(],"sap":false})";
    // The rows build on each other: the packets must be read before the clear row empties the
    // list. The Livewire row with rxPort "3" shows that a number given as text is accepted; its
    // 200 with "ok" false means that the request was valid but no route was set.
    expectRoutes(env, {
        {"GET", "/api/discovery", "", 200, state.c_str()},
        {"GET", "/api/discovery/stream", "", 410,
         R"({"error":"SSE removed — use /ws + type tolvareen.discovery.*","ok":false})"},
        {"POST", "/api/discovery/mdns", R"({"enabled":true})", 200,
         R"({"dante":false,"livewire":false,"mdns":false,"ok":true,"sap":false})"},
        {"POST", "/api/discovery/sap", "{}", 200, R"({"dante":false,"livewire":false,"mdns":false,"ok":true,"sap":false})"},
        {"POST", "/api/discovery/sap", "", 400, R"({"error":"json body required","ok":false})"},
        {"POST", "/api/discovery/clear", "", 200, R"({"ok":true})"},
        {"GET", "/api/discovery", "", 200, R"({"dante":false,"livewire":false,"mdns":false,"packets":[],"sap":false})"},
        {"GET", "/api/discovery/other/x", "", 404, nullptr},
        {"GET", "/api/livewire/devices", "", 200, "[]"},
        {"POST", "/api/livewire/route", R"({"rxDevice":"Desk","rxPort":0})", 400,
         R"({"error":"rxDevice/rxPort required","ok":false})"},
        {"POST", "/api/livewire/route", R"({"rxPort":2})", 400, R"({"error":"rxDevice/rxPort required","ok":false})"},
        {"POST", "/api/livewire/route", "[1]", 400, R"({"error":"json body required","ok":false})"},
        {"POST", "/api/livewire/route", R"({"rxDevice":"Desk","rxPort":"3","streamIp":"239.192.1.5"})", 200,
         R"({"ok":false})"},
        {"POST", "/api/livewire/route", R"({"rxDevice":"Desk\u202e","rxPort":3})", 400,
         R"({"error":"rxDevice must not hold bidi control characters","ok":false})"},
        {"POST", "/api/livewire/route", R"({"rxDevice":"Desk","rxPort":3,"streamIp":"239.1.1.1\n"})", 400,
         R"({"error":"streamIp must not hold control characters","ok":false})"},
        // only an address this machine has, or none; nothing is stored otherwise
        {"POST", "/api/discovery/interface", R"({"ip":"123"})", 400,
         R"({"error":"ip must be empty or an IPv4 address of this machine's network interfaces","ok":false})"},
        {"POST", "/api/discovery/interface", R"({"ip":"../../etc"})", 400,
         R"({"error":"ip must be empty or an IPv4 address of this machine's network interfaces","ok":false})"},
        {"POST", "/api/discovery/interface", R"({"ip":"127.0.0.1"})", 400,
         R"({"error":"ip must be empty or an IPv4 address of this machine's network interfaces","ok":false})"},
        {"PUT", "/api/livewire/route", "{}", 404, R"({"error":"unknown livewire route","ok":false})"},
        {"GET", "/api/livewire/devices/x", "", 404, R"({"error":"unknown livewire route","ok":false})"},
    });
    // The default "unset" tells a missing setting from a stored empty address, which the route
    // would accept as valid.
    EXPECT_EQ(env.database->getSetting("discovery.interface", "unset"), "unset");
    // The switch is stored as asked, although the reply above still reports mdns as false: the
    // reply gives the state, the setting the wish.
    EXPECT_EQ(env.database->getSetting("discovery.mdns", ""), "1");
    // A body without "enabled" counts as off and is stored as "0"; the later request without a
    // body is refused and leaves that alone.
    EXPECT_EQ(env.database->getSetting("discovery.sap", ""), "0");
}

}  // namespace
}  // namespace tvq
