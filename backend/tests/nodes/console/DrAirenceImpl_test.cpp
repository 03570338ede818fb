// The Airence node against a scripted USB-HID console: search, greeting, switch and encoder
// reports to subscribers, LED writes, loss and return of the console, and the stop.
#include "nodes/console/DrAirenceImpl.h"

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

// Passed to outputFrame for each expected write, which is then compared as a whole byte vector and
// not just by its command bytes.
constexpr std::size_t kPayload = 8;

// Every test gets its own log and backend. The nodes hold on to the logger and are locals of the
// test body, so they are destroyed before the fixture members they were given.
class AirenceNode : public ::testing::Test {
protected:
    // An empty host leaves the choice to the node, which then looks for the Airence product. A
    // text narrows the search to a matching device, for example "1234:0001" for vendor and product
    // id.
    std::unique_ptr<DrAirenceImpl> makeNode(const std::string& host = "") {
        return std::make_unique<DrAirenceImpl>("a1", "Desk", host, 0, "", &log.logger(), backend);
    }
    // The returned pointer is the test's handle on the scripted device, used to push input, read
    // writes and pull the plug. The default serial AB1 reappears in log lines and in the tree.
    std::shared_ptr<test::FakeHidDevice> addAirence(const std::wstring& serial = L"AB1") {
        return backend.addConsole(hid::kAirenceProductId, L"Airence", serial);
    }
    // Connects and waits for the two state requests every opening sends.
    void connectAndGreet(DrAirenceImpl& node, test::FakeHidDevice& console) {
        // A failed ASSERT leaves just this helper, and the calling test runs on. Within the helper
        // it keeps the indexing below from reaching past the recorded writes.
        ASSERT_TRUE(node.connect());
        ASSERT_TRUE(console.waitForWrites(2));
        // The first byte counts the command bytes including itself. 0x41 and 0x45 are 0x01 and
        // 0x05 with bit 6 set; the reports pushed in the tests carry bit 7 instead, as 0x81 and
        // 0x85.
        EXPECT_EQ(console.writes()[0], outputFrame({0x02, 0x41}, kPayload));
        EXPECT_EQ(console.writes()[1], outputFrame({0x02, 0x45}, kPayload));
    }

    test::LogCapture log;
    test::FakeHidBackend backend;
};

TEST_F(AirenceNode, SwitchAndEncoderReportsReachSubscribers) {
    auto console = addAirence();
    auto node = makeNode();
    test::ValueInbox inbox;
    // Subscribing before the connect means that the very first report already finds its
    // subscribers.
    for (const char* path : {"/Airence/controls/SW_LED_1", "/Airence/controls/SW_USB1_ON",
                             "/Airence/controls/SW_USB4_CUE", "/Airence/encoder/direction", "/Airence/encoder/value"})
        EXPECT_TRUE(node->subscribe(path, inbox.callback()));
    // An unknown switch name is still accepted, because it lies under controls. LED paths can be
    // written but not subscribed to.
    EXPECT_TRUE(node->subscribe("/Airence/controls/NO_SUCH_SWITCH", inbox.callback()));
    EXPECT_FALSE(node->subscribe("/Airence/leds/1/color", inbox.callback()));

    connectAndGreet(*node, *console);
    EXPECT_EQ(node->state(), Connecting);  // opened, but the console has not spoken yet

    // The two data bytes 1 and 7 become the firmware text "1.7" checked further down.
    console->pushInput({0x04, 0x81, 1, 7});
    // Six data bytes hold one bit per switch. Bit 1 of the fifth and bit 5 of the sixth are set,
    // so the two USB switches read 1 while SW_LED_1 reads 0; that zero is published too, as a
    // first value.
    console->pushInput({0x08, 0x85, 0x00, 0x00, 0x00, 0x00, 0x02, 0x20});
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(node->state(), Connected);
    EXPECT_TRUE(log.contains("Airence connected over USB-HID: D&R Airence [03EB:2402] (serial AB1)"));
    EXPECT_EQ(inbox.valuesOf("/Airence/controls/SW_LED_1"), std::vector<std::string>{"0"});
    EXPECT_EQ(inbox.valuesOf("/Airence/controls/SW_USB1_ON"), std::vector<std::string>{"1"});
    EXPECT_EQ(inbox.valuesOf("/Airence/controls/SW_USB4_CUE"), std::vector<std::string>{"1"});

    // The same switch report again changes nothing; each encoder report is told in full.
    console->pushInput({0x08, 0x85, 0x00, 0x00, 0x00, 0x00, 0x02, 0x20});
    console->pushInput({0x02, 0x42});  // unknown type
    console->pushInput({0x02, 0xC6});  // encoder report without its value
    console->pushInput({0x03, 0xC6, 17});
    console->pushInput({0x03, 0xC6, 17});
    // Bit 0 of the first data byte is now set, which changes SW_LED_1 and leaves the other
    // switches as they were.
    console->pushInput({0x08, 0x85, 0x01, 0x00, 0x00, 0x00, 0x02, 0x20});
    // Three values were there before. The two encoder reports add a direction and a value each,
    // making seven, and the change of SW_LED_1 is the eighth.
    ASSERT_TRUE(inbox.waitFor(8));
    EXPECT_EQ(inbox.valuesOf("/Airence/encoder/direction"), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(inbox.valuesOf("/Airence/encoder/value"), (std::vector<std::string>{"17", "17"}));
    EXPECT_EQ(inbox.valuesOf("/Airence/controls/SW_LED_1"), (std::vector<std::string>{"0", "1"}));
    // Still a single value, although three switch reports contained this bit.
    EXPECT_EQ(inbox.valuesOf("/Airence/controls/SW_USB1_ON").size(), 1u);
    // The ignored reports were pushed ahead of the last switch change, so handling in order means
    // their lines are logged by the time the eighth value arrives.
    EXPECT_TRUE(log.contains("Airence: unknown report type 0x42 ignored"));
    EXPECT_TRUE(log.contains("Airence: report type 0xC6 too short (2 bytes) ignored"));

    EXPECT_EQ(treeValue(*node, "state"), "connected");
    EXPECT_EQ(treeValue(*node, "device"), "D&R Airence");
    EXPECT_EQ(treeValue(*node, "serial"), "AB1");
    EXPECT_EQ(treeValue(*node, "firmware"), "1.7");
    EXPECT_EQ(treeValue(*node, "controls/SW_LED_1"), "1");
    EXPECT_EQ(treeValue(*node, "controls/SW_LED_2"), "0");
    EXPECT_EQ(treeValue(*node, "encoder/direction"), "1");
    EXPECT_EQ(treeValue(*node, "encoder/value"), "17");
    EXPECT_EQ(treeValue(*node, "leds/all/color"), "none");
    EXPECT_EQ(treeValue(*node, "leds/24/blink"), "");

    // Stopping closes the handle and also resets what the console had reported, so the tree shows
    // no stale firmware or encoder value.
    node->disconnect();
    EXPECT_EQ(node->state(), Disconnected);
    EXPECT_EQ(console->openHandles(), 0);
    EXPECT_EQ(treeValue(*node, "firmware"), "");
    EXPECT_EQ(treeValue(*node, "encoder/value"), "0");
    EXPECT_EQ(treeValue(*node, "state"), "disconnected");
}

TEST_F(AirenceNode, LedWritesBecomeOutputReports) {
    auto console = addAirence();
    auto node = makeNode();
    EXPECT_FALSE(node->set("/Airence/leds/5/color", "green"));
    EXPECT_TRUE(log.contains("Airence set: not connected"));

    connectAndGreet(*node, *console);
    // Drops the two greeting requests, so the list compared below starts with the first LED write.
    console->clearWrites();
    // Colour names ignore case. The frame reads length 4, command 0x02, LED 5, colour 2, with the
    // LED number sent as written in the path.
    EXPECT_TRUE(node->set("/Airence/leds/5/color", "Green"));
    // ALL becomes LED 0xFF, and red, yellow, fast become 1, 3 and 2.
    EXPECT_TRUE(node->set("/Airence/leds/ALL/blink", "red,yellow,fast"));
    // With one colour given, the second is sent as 0 and the speed as 1.
    EXPECT_TRUE(node->set("/Airence/leds/3/blink", "red"));
    EXPECT_EQ(console->writes(), (std::vector<std::vector<uint8_t>>{
                                     outputFrame({0x04, 0x02, 0x05, 0x02}, kPayload),
                                     outputFrame({0x06, 0x03, 0xFF, 0x01, 0x03, 0x02}, kPayload),
                                     outputFrame({0x06, 0x03, 0x03, 0x01, 0x00, 0x01}, kPayload),
                                 }));

    struct Refusal {
        const char* path;
        const char* value;
        const char* line;  // "" when the refusal is silent
    } refusals[] = {
        {"/Airence/leds/25/color", "red", "Airence set: LED index out of range: 25"},
        {"/Airence/leds/123456789012345678901234567890/color", "red",
         "Airence set: LED index out of range: 123456789012345678901234567890"},
        {"/Airence/leds/1/color", "purple", "Airence set: unknown colour 'purple'"},
        {"/Airence/leds/1/blink", "red, green", "Airence set: bad blink spec 'red, green'"},
        {"/Airence/leds/1/Color", "red", "Airence set: unknown field 'Color'"},
        {"/Airence/lamps/1/color", "red", "Airence set: bad path '/Airence/lamps/1/color'"},
        {"/Airence/leds/x/color", "red", ""},
        {"/Airence/leds/7", "red", ""},
    };
    // The log is emptied for every row, so a count of one belongs to this refusal and not to an
    // earlier one.
    for (const Refusal& r : refusals) {
        log.clear();
        EXPECT_FALSE(node->set(r.path, r.value)) << r.path;
        if (*r.line) EXPECT_EQ(log.count(r.line, Poco::Message::PRIO_WARNING), 1u) << r.path;
        else EXPECT_EQ(log.count("Airence set"), 0u) << r.path;
    }
    // Still the three writes from above, so no refused value reached the console.
    EXPECT_EQ(console->writes().size(), 3u);
}

TEST_F(AirenceNode, WaitsForAConsoleThenFollowsUnplugAndReplug) {
    auto node = makeNode();
    test::ValueInbox inbox;
    node->subscribe("/Airence/controls/SW_NONSTOP", inbox.callback());
    // A missing console does not fail the connect: the node reports success, stays in Connecting
    // and keeps searching.
    ASSERT_TRUE(node->connect());
    ASSERT_TRUE(log.waitFor("Airence: kein Pult mit VID 0x03EB / PID 0x2402 angeschlossen — es wird gewartet. "
                            "Vorhandene Atmel-Geraete: (keine)"));
    EXPECT_EQ(node->state(), Connecting);

    auto console = addAirence();
    ASSERT_TRUE(console->waitForWrites(2));
    // A shorter switch report with four data bytes is accepted as well; bit 1 of the last one is
    // SW_NONSTOP.
    console->pushInput({0x06, 0x85, 0, 0, 0, 0x02});
    ASSERT_TRUE(inbox.waitFor(1));
    ASSERT_TRUE(eventually([&] { return node->state() == Connected; }));

    // Past the quiet start an unplug is a lost connection; the console is searched again.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    console->unplug();
    ASSERT_TRUE(log.waitFor("Airence: Verbindung verloren — es wird erneut gesucht"));
    ASSERT_TRUE(eventually([&] { return node->state() == Connecting; }));
    EXPECT_EQ(treeValue(*node, "device"), "");
    EXPECT_EQ(console->openHandles(), 0);

    // Without this the two requests of the first opening would satisfy the wait below at once,
    // before the node had opened the console again.
    console->clearWrites();
    console->replug();
    ASSERT_TRUE(console->waitForWrites(2));
    console->pushInput({0x06, 0x85, 0, 0, 0, 0x02});
    // After a new opening every switch is told again, changed or not.
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.valuesOf("/Airence/controls/SW_NONSTOP"), (std::vector<std::string>{"1", "1"}));
    ASSERT_TRUE(eventually([&] { return node->state() == Connected; }));
    EXPECT_EQ(log.count("Airence connected over USB-HID"), 2u);
    // The waiting message is not repeated for the search after the loss; that one is announced by
    // the lost connection line.
    EXPECT_EQ(log.count("kein Pult"), 1u);
}

// The add form's text is quoted unchanged in the message, followed by the devices that are
// present. An attached Airence is not taken as a substitute when the text does not match it.
TEST_F(AirenceNode, DeviceFieldThatMatchesNothingIsNamedAsWritten) {
    addAirence();
    auto node = makeNode("Studio-X");
    ASSERT_TRUE(node->connect());
    ASSERT_TRUE(log.waitFor("Airence: kein Geraet passt auf 'Studio-X' — es wird gewartet. Vorhanden: "
                            "03EB:2402 D&R Airence [AB1]"));
    EXPECT_EQ(node->state(), Connecting);
}

TEST_F(AirenceNode, WarnsAboutAnotherVendorsDevice) {
    hid::HidDeviceRecord pad;
    pad.vendorId = 0x1234;
    pad.productId = 0x0001;
    pad.product = L"Pad";
    auto device = backend.add(pad);
    auto node = makeNode("1234:0001");
    connectAndGreet(*node, *device);
    // A foreign vendor id draws a warning but does not stop the node, which has already opened and
    // greeted the device here.
    EXPECT_EQ(log.count("Airence: 1234:0001 ist kein Geraet des erwarteten Herstellers (VID 03EB) — falls das nicht "
                        "beabsichtigt ist, im Add-Formular ein anderes waehlen",
                        Poco::Message::PRIO_WARNING),
              1u);
    node->disconnect();

    auto lite = backend.addConsole(hid::kAirliteProductId, L"Airlite", L"");
    // Hex digits may be lower case. The Airlite has the expected vendor id, so the count below
    // stays at the one warning from the first half; the log is not cleared in between.
    auto other = makeNode("03eb:2fe4");
    connectAndGreet(*other, *lite);
    EXPECT_EQ(log.count("ist kein Geraet des erwarteten Herstellers"), 1u);
}

TEST_F(AirenceNode, ConsoleWithoutDataIsReportedOnceThenRetriedQuietly) {
    auto console = addAirence();
    console->setReadsFail(true);
    auto node = makeNode();
    ASSERT_TRUE(node->connect());
    ASSERT_TRUE(log.waitFor("Airence: D&R Airence [03EB:2402] liefert keine Daten — unbrauchbar oder falsch "
                            "ausgewaehlt; es wird still weiter gesucht"));
    // A second opening proves that the search goes on, and the next line that it does so without
    // repeating the message.
    ASSERT_TRUE(eventually([&] { return console->opens() >= 2; }));
    EXPECT_EQ(log.count("liefert keine Daten"), 1u);
    EXPECT_EQ(node->state(), Connecting);

    // Once it delivers, the node connects.
    console->setReadsFail(false);
    console->pushInput({0x04, 0x81, 2, 0});
    ASSERT_TRUE(eventually([&] { return node->state() == Connected; }));
}

TEST_F(AirenceNode, FailedLibraryInitFailsTheConnect) {
    // Has to be set before the connect, whose result depends on it. Unlike a missing console, a
    // failed library start is final: connect returns false and the state is Failed.
    backend.setInitResult(-1);
    auto node = makeNode();
    EXPECT_FALSE(node->connect());
    EXPECT_EQ(node->state(), Failed);
    EXPECT_EQ(log.count("Airence: hid_init() failed", Poco::Message::PRIO_ERROR), 1u);
    EXPECT_EQ(treeValue(*node, "state"), "failed");
}

} // namespace
} // namespace tvq::nodes
