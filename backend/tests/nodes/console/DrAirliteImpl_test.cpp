// The Airlite node against a scripted USB-HID console: state requests after opening,
// decoded input reports, control outputs, loss and return of the console.
#include "nodes/console/DrAirliteImpl.h"

#include "nodes/console/ConsoleTestSupport.h"
#include "peers/FakeHid.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <gtest/gtest.h>

#include <thread>

namespace tvq::nodes {
namespace {

using test::eventually;
using test::outputFrame;
using test::treeValue;

// Length given to outputFrame for the expected writes, two more than in the Airence tests.
constexpr std::size_t kPayload = 10;
// Number of entries in the command table of the first test. Waiting for fewer would let late
// requests mix with the writes a test checks.
constexpr std::size_t kStateRequests = 18;

// The console member is initialized from backend and must therefore stay declared after it. Every
// test thus starts with an Airlite attached.
class AirliteNode : public ::testing::Test {
protected:
    std::unique_ptr<DrAirliteImpl> makeNode(const std::string& host = "") {
        return std::make_unique<DrAirliteImpl>("l1", "Desk", host, 0, "", &log.logger(), backend);
    }
    // Returns once all state requests have been written, so a later clearWrites() leaves none of
    // them to come. A failed ASSERT ends the helper but not the calling test.
    void connectAndRequest(DrAirliteImpl& node, test::FakeHidDevice& console) {
        ASSERT_TRUE(node.connect());
        ASSERT_TRUE(console.waitForWrites(kStateRequests));
    }

    test::LogCapture log;
    test::FakeHidBackend backend;
    std::shared_ptr<test::FakeHidDevice> console = backend.addConsole(hid::kAirliteProductId, L"Airlite", L"S-7");
};

TEST_F(AirliteNode, AsksForTheStateAfterOpening) {
    auto node = makeNode();
    connectAndRequest(*node, *console);
    // Each command is requested with bit 6 set, so 0x01 goes out as 0x41 and 0x2C as 0x6C. The
    // loop below also fixes their order.
    const uint8_t commands[] = {0x01, 0x04, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
                                0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x0B, 0x0C, 0x0D};
    const auto writes = console->writes();
    ASSERT_EQ(writes.size(), kStateRequests);
    for (std::size_t i = 0; i < kStateRequests; ++i)
        EXPECT_EQ(writes[i], outputFrame({0x02, static_cast<uint8_t>(commands[i] | 0x40)}, kPayload)) << i;
    EXPECT_EQ(treeValue(*node, "usb"), "03EB:2FE4");
    EXPECT_EQ(treeValue(*node, "serial"), "S-7");
}

TEST_F(AirliteNode, InputReportsBecomeStateValues) {
    auto node = makeNode();
    test::ValueInbox inbox;
    for (const char* path : {"/Airlite/state/on/1", "/Airlite/state/on/2", "/Airlite/state/on/3",
                             "/Airlite/state/metering/prog_l", "/Airlite/state/mic_on"})
        EXPECT_TRUE(node->subscribe(path, inbox.callback()));
    // The trailing slash decides: the state branch can be subscribed to as "/Airlite/state/", but
    // not without the slash. Control paths are refused.
    EXPECT_TRUE(node->subscribe("/Airlite/state/", inbox.callback()));
    EXPECT_FALSE(node->subscribe("/Airlite/ctrl/on/1", inbox.callback()));
    EXPECT_FALSE(node->subscribe("/Airlite/state", inbox.callback()));

    connectAndRequest(*node, *console);
    // 0xA0 is command 0x20 with the input bit 7 set. The two data bytes go to on/1 and on/2 as 5
    // and 0, which makes the two values awaited next.
    console->pushInput({0x04, 0xA0, 0x05, 0x00});
    ASSERT_TRUE(inbox.waitFor(2));
    ASSERT_TRUE(eventually([&] { return node->state() == Connected; }));
    EXPECT_TRUE(log.waitFor("Airlite connected over USB-HID: D&R Airlite [03EB:2FE4] serial S-7"));

    console->pushInput({0x04, 0xA0, 0x05, 0x00});         // the same again: nobody is told
    console->pushInput({0x03, 0x20, 0x09});               // bit 7 clear: not counted
    console->pushInput({0x01});                           // too short
    console->pushInput({0x04, 0x81, 0x02, 0x05});         // firmware: kept, not published
    // Without bit 7, 0xB5 is 0x35, the 53 named in the log line.
    console->pushInput({0x03, 0xB5, 0x01});               // unknown command: counted
    // The first ten data bits, 0011111111, are 255, and 255 quarter steps above -50.75 give 13.00
    // for prog_l. The bits that follow are zero, which is the -50.75 expected for prog_r.
    console->pushInput({0x08, 0xF0, 0x3F, 0xC0, 0, 0, 0, 0});
    console->pushInput({0x03, 0xE6, 0x01});
    ASSERT_TRUE(inbox.waitFor(4));
    // Expected once, although the repeated report carried the same 5 and the branch subscription
    // shares this inbox.
    EXPECT_EQ(inbox.valuesOf("/Airlite/state/on/1"), std::vector<std::string>{"5"});
    EXPECT_EQ(inbox.valuesOf("/Airlite/state/on/2"), std::vector<std::string>{"0"});
    EXPECT_TRUE(inbox.valuesOf("/Airlite/state/on/3").empty());
    EXPECT_EQ(inbox.valuesOf("/Airlite/state/metering/prog_l"), std::vector<std::string>{"13.00"});
    EXPECT_EQ(inbox.valuesOf("/Airlite/state/mic_on"), std::vector<std::string>{"1"});
    EXPECT_TRUE(log.contains("Airlite: report without input bit (byte 1 = 32) ignored"));
    EXPECT_TRUE(log.contains("Airlite: short report (1 bytes) ignored"));
    EXPECT_TRUE(log.contains("Airlite: unknown command 53 ignored"));

    // Eight reports were pushed. The one without bit 7 and the one of a single byte do not count;
    // the repeated, the firmware and the unknown one do.
    EXPECT_EQ(treeValue(*node, "events"), "6");
    EXPECT_EQ(treeValue(*node, "firmware"), "2.5");
    EXPECT_EQ(treeValue(*node, "state/mic_on"), "1");
    EXPECT_EQ(treeValue(*node, "state/on/1"), "5");
    EXPECT_EQ(treeValue(*node, "state/metering/prog_r"), "-50.75");
    EXPECT_EQ(treeValue(*node, "ctrl/led/16"), "off");
    EXPECT_EQ(treeValue(*node, "ctrl/vt/8"), "");
    EXPECT_EQ(treeValue(*node, "ctrl/auto_cue/crm"), "");
    EXPECT_EQ(treeValue(*node, "ctrl/config_save"), "");

    // A deliberate stop clears the event counter and the state branch, so a value that was there
    // before is now missing from the tree.
    node->disconnect();
    EXPECT_EQ(treeValue(*node, "events"), "0");
    EXPECT_EQ(treeValue(*node, "state/on/1"), "<missing>");
    EXPECT_EQ(console->openHandles(), 0);
}

TEST_F(AirliteNode, ControlWritesBecomeOutputReports) {
    auto node = makeNode();
    // The connection is checked before the path, so even a path outside the node is answered with
    // "not connected".
    EXPECT_FALSE(node->set("/elsewhere", "1"));
    EXPECT_EQ(log.count("Airlite set: not connected", Poco::Message::PRIO_WARNING), 1u);

    // Writes are taken as soon as the console is open, before it has spoken.
    connectAndRequest(*node, *console);
    console->clearWrites();
    // ALL is sent as module 0xFF, and Toggle, in whatever case, as 2.
    EXPECT_TRUE(node->set("/Airlite/ctrl/on/ALL", "Toggle"));
    // Modules are numbered from one in the path and from zero in the report, so module 8 becomes
    // 0x07.
    EXPECT_TRUE(node->set("/Airlite/ctrl/vt/8", "1"));
    // LEDs are shifted in the same way, so LED 1 becomes 0x00, whereas the Airence sends its LED
    // numbers unshifted.
    EXPECT_TRUE(node->set("/Airlite/ctrl/blink/1", "red,green,fast"));
    // The value is not used: the frame consists of its length and the command.
    EXPECT_TRUE(node->set("/Airlite/ctrl/cue_reset", "x"));
    EXPECT_EQ(console->writes(), (std::vector<std::vector<uint8_t>>{
                                     outputFrame({0x04, 0x05, 0xFF, 0x02}, kPayload),
                                     outputFrame({0x04, 0x0D, 0x07, 0x01}, kPayload),
                                     outputFrame({0x06, 0x03, 0x00, 0x01, 0x02, 0x02}, kPayload),
                                     outputFrame({0x02, 0x07}, kPayload),
                                 }));

    struct Refusal {
        const char* path;
        const char* value;
        const char* line;
    } refusals[] = {
        {"/Airlite/ctrl/comm/2", "toggle", "Airlite set: comm kennt kein 'toggle'"},
        {"/Airlite/ctrl/vt/4", "1", "Airlite set: VT gibt es nur fuer Modul 1, 2, 3 und 8"},
        {"/Airlite/ctrl/on/99999999999999999999999", "on", "Airlite set: bad module '99999999999999999999999'"},
        {"/Airlite/ctrl/led/17", "red", "Airlite set: bad LED '17'"},
        {"/Airlite/ctrl/Cue/1", "1", "Airlite set: unknown target 'Cue'"},
        {"/Airlite/ctrl/track/1", "rewinding", "Airlite set: track expects stopped|playing|ending"},
        {"/Airlite/state/on/1", "1", "Airlite set: bad path '/Airlite/state/on/1'"},
    };
    // Every refusal must leave exactly one warning, which the log emptied per row makes countable.
    for (const Refusal& r : refusals) {
        log.clear();
        EXPECT_FALSE(node->set(r.path, r.value)) << r.path;
        EXPECT_EQ(log.count(r.line, Poco::Message::PRIO_WARNING), 1u) << r.path;
    }
    EXPECT_EQ(console->writes().size(), 4u);
}

TEST_F(AirliteNode, ReconnectsAfterUnplugAndPublishesAgain) {
    auto node = makeNode();
    test::ValueInbox inbox;
    node->subscribe("/Airlite/state/non_stop", inbox.callback());
    connectAndRequest(*node, *console);
    console->pushInput({0x03, 0xA5, 0x01});
    ASSERT_TRUE(inbox.waitFor(1));
    ASSERT_TRUE(eventually([&] { return node->state() == Connected; }));

    // Outlasts the quiet start after an opening; an unplug before that would not be reported as a
    // lost connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    console->unplug();
    ASSERT_TRUE(log.waitFor("Airlite: Verbindung verloren — es wird erneut gesucht"));
    ASSERT_TRUE(eventually([&] { return node->state() == Connecting; }));
    // Between loss and return writes are refused, not queued for the next opening.
    EXPECT_FALSE(node->set("/Airlite/ctrl/cue_reset", ""));
    EXPECT_EQ(treeValue(*node, "usb"), "");

    // Makes the wait below count just the requests of the second opening.
    console->clearWrites();
    console->replug();
    ASSERT_TRUE(console->waitForWrites(kStateRequests));
    console->pushInput({0x03, 0xA5, 0x01});
    ASSERT_TRUE(inbox.waitFor(2));  // the emptied state publishes the unchanged value again
    ASSERT_TRUE(eventually([&] { return node->state() == Connected; }));
    EXPECT_EQ(treeValue(*node, "events"), "2");  // counted across the loss
}

TEST_F(AirliteNode, WaitingMessagesAndFailedInit) {
    // The fixture attaches a console, so it has to be removed before the connect to get the
    // message for an empty bus.
    console->unplug();
    auto node = makeNode();
    ASSERT_TRUE(node->connect());
    ASSERT_TRUE(log.waitFor("Airlite: kein Pult mit VID 0x03EB / PID 0x2FE4 angeschlossen — es wird gewartet. Die PID "
                            "steht NICHT in der Spezifikation; passt sie nicht, das Geraet im Add-Formular aus den "
                            "Atmel-Geraeten waehlen. Vorhanden: (keine)"));
    EXPECT_EQ(node->state(), Connecting);
    // Ends this node's search before the console is plugged in again, so it cannot open the device
    // meant for the next node.
    node->disconnect();

    auto named = makeNode("desk 2");
    console->replug();
    ASSERT_TRUE(named->connect());
    ASSERT_TRUE(log.waitFor("Airlite: kein Geraet passt auf 'desk 2' — es wird gewartet. Vorhanden: "
                            "03EB:2FE4 D&R Airlite [S-7]"));
    named->disconnect();

    // The Airence test uses -1; a positive result counts as a failed start as well.
    backend.setInitResult(1);
    auto failing = makeNode();
    EXPECT_FALSE(failing->connect());
    EXPECT_EQ(failing->state(), Failed);
    EXPECT_EQ(log.count("Airlite: hid_init() failed", Poco::Message::PRIO_ERROR), 1u);
}

} // namespace
} // namespace tvq::nodes
