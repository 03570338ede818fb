/*
 * Drives the MIDI node against a fake MIDI system and checks what it opens, delivers, sends and
 * reports. Test and node share the fake: the test sets its ports and failures and plays messages
 * into it, then reads back the opens and the sent bytes. Input travels from `play` to the
 * subscribers and into the tree, output from `set` to the fake's list of sent messages.
 * Subscriptions may be made before `connect`, but playing and sending need an open port. The last
 * test passes no fake and runs on whatever the machine offers.
 */
#include "nodes/control/UsbMidiImpl.h"
#include "peers/FakeMidi.h"
#include "support/DeviceLeaf.h"
#include "support/LogCapture.h"
#include "support/ValueInbox.h"

#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace tvq;
using tvq::nodes::UsbMidiImpl;
using tvq::test::childNamed;
using tvq::test::FakeMidi;
using tvq::test::leaf;
using tvq::test::LogCapture;
using tvq::test::ValueInbox;

namespace {

// A port's index is its position in the list. The second device exists as an input only, so
// choosing it by name leaves the node without an output.
const std::vector<std::string> kInputs{"Midi Through:Midi Through Port-0 14:0", "nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0"};
const std::vector<std::string> kOutputs{"Midi Through:Midi Through Port-0 14:0"};

// Joins the messages in the order sent, for example "90 3C 64 | B9 07 7F", so one comparison
// covers bytes, order and number.
std::string sentHex(const FakeMidi& midi) {
    std::string text;
    for (const auto& message : midi.sent()) text += (text.empty() ? "" : " | ") + nodes::midi::midiHex(message);
    return text;
}

// Poco writes an object's keys in alphabetical order unless it was told to keep insertion order,
// hence "inputs", "ok", "outputs" in the expected texts.
std::string json(const Poco::JSON::Object::Ptr& object) {
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(object, out);
    return out.str();
}

// Asks for a new tree on every call, so the value is the one current at that moment.
std::string inValue(UsbMidiImpl& node, const std::string& name) {
    return childNamed(childNamed(node.tree()->getObject(0), "In"), name)->getValue<std::string>("value");
}

} // namespace

TEST(UsbMidiImpl, ChoosesPortsByNameOrIndex) {
    struct Case {
        std::string name;
        uint16_t index;
        unsigned in;
        int out;  // -1: no output opened
        const char* portOut;
    };
    // Index 5 is beyond both lists and falls back to 0. Index 1 fits the two inputs but not the
    // single output, so the output alone falls back. A name is matched as a part of the port name
    // without regard to case and outranks the index: "NANOkontrol" with index 0 opens input 1.
    const Case cases[] = {
        {"", 5, 0, 0, "Midi Through:Midi Through Port-0 14:0"},
        {"", 1, 1, 0, "Midi Through:Midi Through Port-0 14:0"},
        {"NANOkontrol", 0, 1, -1, "(unavailable)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.index));
        LogCapture log;
        auto midi = std::make_shared<FakeMidi>(kInputs, kOutputs);
        UsbMidiImpl node("m1", "midi", c.name, c.index, "", &log.logger(), midi);
        ASSERT_TRUE(node.connect());
        EXPECT_EQ(node.state(), Connected);
        const auto opens = midi->opens();
        // The input is opened first, so `opens[0]` is the input and `opens[1]`, if there is one,
        // the output.
        ASSERT_EQ(opens.size(), c.out < 0 ? 1u : 2u);
        EXPECT_EQ(opens[0].direction, "in");
        EXPECT_EQ(opens[0].index, c.in);
        EXPECT_EQ(opens[0].clientName, "Tolvareen-in");
        if (c.out >= 0) {
            EXPECT_EQ(opens[1].index, static_cast<unsigned>(c.out));
            EXPECT_EQ(opens[1].clientName, "Tolvareen-out");
        }
        EXPECT_EQ(leaf(node, "portIn"), kInputs[c.in]);
        EXPECT_EQ(leaf(node, "portOut"), c.portOut);
        EXPECT_TRUE(log.contains("usb-midi: connected in=\"" + kInputs[c.in] + "\" out=\"" +
                                 (c.out < 0 ? std::string("(none)") : kOutputs[0]) + "\""));
        EXPECT_TRUE(node.connect()) << "a second connect changes nothing";
        EXPECT_EQ(midi->opens().size(), opens.size());
        if (c.out < 0) {
            // The node counts as connected with an input alone, yet a write must still fail
            // because there is no output to take it.
            EXPECT_FALSE(node.set("/Send/noteOn", "noteon 1 60 100")) << "input only";
        }
    }
}

TEST(UsbMidiImpl, ConnectFailures) {
    LogCapture log;
    // All nodes of this test share this one fake, so each step sets the ports and refusals it
    // needs and inherits the rest from the step before.
    auto midi = std::make_shared<FakeMidi>(std::vector<std::string>{}, std::vector<std::string>{});
    UsbMidiImpl none("m1", "midi", "", 0, "", &log.logger(), midi);
    EXPECT_FALSE(none.connect());
    EXPECT_EQ(none.state(), Failed);
    // Finding no ports at all is logged as a warning, whereas a name that matches nothing, as
    // below, is an error. Both leave the node failed.
    EXPECT_EQ(log.count("usb-midi: keine MIDI-Ports gefunden", Poco::Message::PRIO_WARNING), 1u);

    midi->setPorts(kInputs, kOutputs);
    UsbMidiImpl wrong("m2", "midi", "launchpad", 0, "", &log.logger(), midi);
    EXPECT_FALSE(wrong.connect());
    EXPECT_EQ(log.count("usb-midi: kein Anschluss passt auf 'launchpad' — vorhanden: " + kInputs[0] + ", " + kInputs[1],
                        Poco::Message::PRIO_ERROR), 1u);
    // An output is still there, but the message lists the inputs and so reads "(keine)".
    midi->setPorts({}, kOutputs);
    EXPECT_FALSE(wrong.connect());
    EXPECT_TRUE(log.contains("vorhanden: (keine)"));

    // Both ports held by another program.
    midi->setPorts(kInputs, kOutputs);
    // The ports are still listed and chosen; only opening them fails. The node must report each
    // direction and fails because neither opened.
    midi->refuseInput(true);
    midi->refuseOutput(true);
    UsbMidiImpl held("m3", "midi", "", 0, "", &log.logger(), midi);
    EXPECT_FALSE(held.connect());
    EXPECT_EQ(held.state(), Failed);
    EXPECT_TRUE(log.contains("usb-midi: input open failed (port in use?)"));
    EXPECT_TRUE(log.contains("usb-midi: output open failed"));

    // Output only: the node is connected and sends, with no input.
    midi->refuseInput(true);
    midi->refuseOutput(false);
    // The same node that failed before connects now, so a failed state does not bar another
    // attempt, and one open direction is enough.
    EXPECT_TRUE(held.connect());
    EXPECT_EQ(leaf(held, "portIn"), "(unavailable)");
    EXPECT_TRUE(held.set("/Send/noteOn", "noteon 1 60 100"));

    // No MIDI system at all (no /dev/snd): the library throws.
    midi->failListing(true);
    // Here listing the ports already throws. The node has to turn the exception into a failed
    // connect and a log line.
    UsbMidiImpl broken("m4", "midi", "", 0, "", &log.logger(), midi);
    EXPECT_FALSE(broken.connect());
    EXPECT_EQ(broken.state(), Failed);
    EXPECT_TRUE(log.contains("usb-midi: connect failed: MidiInAlsa::initialize"));
}

TEST(UsbMidiImpl, InputReachesSubscribersByKind) {
    LogCapture log;
    auto midi = std::make_shared<FakeMidi>(kInputs, kOutputs);
    UsbMidiImpl node("m1", "midi", "", 0, "", &log.logger(), midi);
    ValueInbox noteOn, cc, raw, lowerCase, pitch;
    // Subscriptions made before connect receive once messages arrive.
    node.subscribe("/USB-MIDI/In/noteOn", noteOn.callback());
    node.subscribe("/USB-MIDI/In/cc", cc.callback());
    node.subscribe("/USB-MIDI/In/raw", raw.callback());
    node.subscribe("/USB-MIDI/In/noteon", lowerCase.callback());
    // A bare kind name works like the full path, and values are delivered under the path that was
    // subscribed.
    node.subscribe("pitchBend", pitch.callback());
    ValueInbox gone;
    node.subscribe("/USB-MIDI/In/pc", gone.callback());
    EXPECT_TRUE(node.unsubscribe("/USB-MIDI/In/pc"));
    // Unsubscribing a path that was never subscribed is reported as success too.
    EXPECT_TRUE(node.unsubscribe("/never/subscribed"));
    ASSERT_TRUE(node.connect());

    ASSERT_TRUE(midi->play({0x90, 0x3C, 0x64}));
    // A note-on with velocity 0 means note off in MIDI. So this message, on channel 6 (0x95), must
    // not reach the noteOn subscriber and appears as "6 60 0" under noteOff.
    ASSERT_TRUE(midi->play({0x95, 0x3C, 0x00}));
    ASSERT_TRUE(midi->play({0xD0, 0x40}));
    ASSERT_TRUE(midi->play({0xBA, 0x07, 0x7F}));
    // Pitch bend comes low seven bits first: 0x00 + 0x40 * 128 = 8192, the centre position.
    ASSERT_TRUE(midi->play({0xE0, 0x00, 0x40}));
    ASSERT_TRUE(midi->play({0xC5, 0x07}));

    EXPECT_EQ(noteOn.valuesOf("/USB-MIDI/In/noteOn"), (std::vector<std::string>{"1 60 100"}));
    // Channels are shown from 1: the low half of 0xBA is 10, which gives channel 11.
    EXPECT_EQ(cc.valuesOf("/USB-MIDI/In/cc"), (std::vector<std::string>{"11 7 127"}));
    EXPECT_EQ(pitch.valuesOf("pitchBend"), (std::vector<std::string>{"1 8192"}));
    const std::vector<std::string> all{"90 3C 64", "95 3C 00", "D0 40", "BA 07 7F", "E0 00 40", "C5 07"};
    EXPECT_EQ(raw.valuesOf("/USB-MIDI/In/raw"), all);
    EXPECT_EQ(lowerCase.valuesOf("/USB-MIDI/In/noteon"), all) << "not a kind name: every message as hex";
    // A program change, C5 07, was played, so the inbox is empty because of the unsubscribe.
    EXPECT_TRUE(gone.got.empty());

    EXPECT_EQ(leaf(node, "received"), "6");
    EXPECT_EQ(leaf(node, "lastIn"), "C5 07");
    EXPECT_EQ(inValue(node, "raw"), "C5 07");
    // Each kind keeps its own last value: five messages came after this note, but none was another
    // note-on.
    EXPECT_EQ(inValue(node, "noteOn"), "1 60 100");
    EXPECT_EQ(inValue(node, "noteOff"), "6 60 0");
    EXPECT_EQ(inValue(node, "pc"), "6 7");
    EXPECT_EQ(inValue(node, "pitchBend"), "1 8192");

    node.disconnect();
    EXPECT_FALSE(midi->inputOpen());
    EXPECT_FALSE(midi->play({0x90, 0x01, 0x01})) << "no input after disconnect";
    EXPECT_EQ(leaf(node, "received"), "6") << "counters stay";
    EXPECT_EQ(leaf(node, "state"), "disconnected");
}

TEST(UsbMidiImpl, WritesBecomeMessagesOnTheOutput) {
    LogCapture log;
    auto midi = std::make_shared<FakeMidi>(kInputs, kOutputs);
    UsbMidiImpl node("m1", "midi", "", 0, "", &log.logger(), midi);
    EXPECT_FALSE(node.set("/USB-MIDI/Send/ch1/noteOn", "60 100")) << "not connected";
    ASSERT_TRUE(node.connect());
    // The channel comes from the folder "ch1", so the value holds only note and velocity.
    EXPECT_TRUE(node.set("/USB-MIDI/Send/ch1/noteOn", "60 100"));
    EXPECT_FALSE(node.set("/USB-MIDI/Send/noteOn", "60 100")) << "outside a channel folder the channel is needed";
    EXPECT_TRUE(node.set("/USB-MIDI/Send/noteOn", "1 60 100"));
    EXPECT_TRUE(node.set("/USB-MIDI/Send/ch10/cc", "7 127"));
    // The raw leaf takes words as well as hex bytes. Numbers out of range are clamped: channel 17
    // becomes 16, note 200 becomes 127 and velocity -5 becomes 0, giving 9F 7F 00.
    EXPECT_TRUE(node.set("/USB-MIDI/Send/raw", "noteon 17 200 -5"));
    EXPECT_TRUE(node.set("/USB-MIDI/Send/raw", "F0 7E 7F 06 01 F7"));
    EXPECT_FALSE(node.set("/USB-MIDI/Send/raw", ""));
    EXPECT_TRUE(node.set("/USB-MIDI/Send/ch16/pitchBend", "8192"));
    // Six writes succeeded, and the refused ones left no trace. The last value, 8192, splits into
    // low bits 00 and high bits 40, with EF for channel 16.
    EXPECT_EQ(sentHex(*midi), "90 3C 64 | 90 3C 64 | B9 07 7F | 9F 7F 00 | F0 7E 7F 06 01 F7 | EF 00 40");
    EXPECT_EQ(leaf(node, "sent"), "6");

    // Too long for one message: refused whole, nothing sent.
    std::string words;
    // 200 single-byte messages in hex, well above the limit of 127 bytes.
    for (int i = 0; i < 200; ++i) words += "F8 ";
    EXPECT_FALSE(node.set("/USB-MIDI/Send/raw", words));
    EXPECT_EQ(midi->sent().size(), 6u);
    EXPECT_TRUE(log.contains("usb-midi: message refused, longer than 127 bytes"));

    // The port stays open but the send itself fails: the write returns false, and the counter must
    // stay at 6 because it counts only messages that went out.
    midi->failSends(true);
    EXPECT_FALSE(node.set("/USB-MIDI/Send/ch2/pc", "5"));
    EXPECT_EQ(log.count("usb-midi: send_message failed", Poco::Message::PRIO_ERROR), 1u);
    EXPECT_EQ(leaf(node, "sent"), "6");

    node.disconnect();
    EXPECT_FALSE(midi->outputOpen());
    // Sending works again in the fake, so the refusal that follows can only come from the
    // disconnect.
    midi->failSends(false);
    EXPECT_FALSE(node.set("/USB-MIDI/Send/ch2/pc", "5"));
}

TEST(UsbMidiImpl, TreeOfANodeThatNeverConnected) {
    LogCapture log;
    auto midi = std::make_shared<FakeMidi>(kInputs, kOutputs);
    UsbMidiImpl node("m1", "midi", "", 0, "", &log.logger(), midi);
    auto device = node.tree()->getObject(0);
    EXPECT_EQ(device->getValue<std::string>("name"), "USB-MIDI");
    EXPECT_EQ(leaf(node, "state"), "disconnected");
    EXPECT_EQ(leaf(node, "portIn"), "");
    EXPECT_EQ(leaf(node, "received"), "0");
    // Read as a number here, while `leaf` above compares text.
    EXPECT_EQ(childNamed(device, "received")->getValue<int>("value"), 0);
    EXPECT_TRUE(childNamed(device, "sent")->getValue<bool>("readonly"));
    // The ports are listed without a connect, so a user can see what there is before choosing.
    auto available = childNamed(device, "Available ports");
    ASSERT_TRUE(available);
    EXPECT_EQ(childNamed(available, "in/1")->getValue<std::string>("value"), kInputs[1]);
    EXPECT_EQ(childNamed(available, "out/0")->getValue<std::string>("value"), kOutputs[0]);
    EXPECT_EQ(inValue(node, "noteOn"), "");
    auto send = childNamed(device, "Send");
    // Six leaves directly under "Send" plus one folder for each of the 16 channels.
    EXPECT_EQ(send->getArray("children")->size(), 6u + 16u);
    auto ch16 = childNamed(send, "ch16");
    ASSERT_TRUE(ch16);
    EXPECT_EQ(ch16->getArray("children")->size(), 5u);
    // A writable leaf has no "readonly" key at all, so the test asks for the key's presence and
    // not for false.
    EXPECT_FALSE(childNamed(ch16, "pitchBend")->has("readonly"));

    midi->failListing(true);
    // The tree is built anew, so the listing failure shows at once. It must cost only the port
    // folder, not the rest of the tree.
    device = node.tree()->getObject(0);
    EXPECT_FALSE(childNamed(device, "Available ports")) << "left out when the ports cannot be listed";
    EXPECT_TRUE(childNamed(device, "Send"));
}

TEST(UsbMidiImpl, PortListForThePicker) {
    FakeMidi midi(kInputs, kOutputs);
    EXPECT_EQ(json(nodes::listMidiPorts(midi)),
              R"({"inputs":[{"index":0,"name":"Midi Through:Midi Through Port-0 14:0"},)"
              R"({"index":1,"name":"nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0"}],"ok":true,)"
              R"("outputs":[{"index":0,"name":"Midi Through:Midi Through Port-0 14:0"}]})");
    midi.failListing(true);
    // On failure all three keys stay and the lists are empty, so a reader need only look at "ok"
    // to tell this from a machine without ports.
    EXPECT_EQ(json(nodes::listMidiPorts(midi)), R"({"inputs":[],"ok":false,"outputs":[]})");
}

TEST(UsbMidiImpl, TheSystemBackendNeverThrowsOutOfTheNode) {
    // Whatever this machine has (often no sound hardware at all), the node answers.
    LogCapture log;
    UsbMidiImpl node("m1", "midi", "", 0, "", &log.logger());
    const bool connected = node.connect();
    // Either outcome is allowed, but the state has to agree with what connect returned.
    EXPECT_EQ(node.state(), connected ? Connected : Failed);
    EXPECT_EQ(node.tree()->size(), 1u);
    const auto ports = nodes::listMidiPorts();
    // Only the keys are checked, since the values depend on the machine.
    EXPECT_TRUE(ports->has("inputs") && ports->has("outputs") && ports->has("ok"));
    node.disconnect();
}
