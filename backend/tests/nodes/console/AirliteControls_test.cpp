// Airlite control writes turned into output reports or refusals, no device.
#include "nodes/console/AirliteControls.h"

#include <gtest/gtest.h>

namespace tvq::nodes::airlite {
namespace {

// Paths count modules and LEDs from 1 while the reports count from 0, so on/3 sends 0x02, and
// "all" becomes 0xFF. LEDs run through the "a" side first: 1a to 8a are 0 to 7 and 1b to 8b are 8
// to 15, so 3b gives (3 - 1) + 8 = 0x0A. After the eight modules, the cue targets go on with aux
// 8, nonstop 9 and air 0x0A.
TEST(AirliteControls, ReportsAndRefusals) {
    // Three hundred digits overflow any built-in integer type, so a number parser has to turn them
    // into an ordinary refusal that repeats the text, not an exception.
    const std::string huge(300, '9');
    struct Case {
        // Owning strings, because the rows built from huge are temporaries that would leave a
        // plain pointer dangling.
        std::string path;
        std::string value;
        // Byte 0 repeats the length of the whole command: 4 with target and value, 3 for auto_cue
        // and non_stop, which have no target byte, and 2 for cue_reset and config_save, which
        // ignore the value.
        std::vector<uint8_t> bytes;
        // Compared in full, German texts included, so rewording a refusal breaks its row. vt/4 and
        // vt/9 differ on purpose: module 4 exists but has no VT, while 9 is no module at all.
        std::string refusal;
    } cases[] = {
        {"/Airlite/ctrl/on/ALL", "Toggle", {0x04, 0x05, 0xFF, 0x02}, ""},
        {"/Airlite/ctrl/on/3", "activate", {0x04, 0x05, 0x02, 0x01}, ""},
        {"/Airlite/ctrl/on/9", "on", {}, "bad module '9'"},
        {"/Airlite/ctrl/on/0", "on", {}, "bad module '0'"},
        {"/Airlite/ctrl/on/" + huge, "on", {}, "bad module '" + huge + "'"},
        {"/Airlite/ctrl/on/1", "maybe", {}, "bad action 'maybe'"},
        {"/Airlite/ctrl/vt/4", "1", {}, "VT gibt es nur fuer Modul 1, 2, 3 und 8"},
        {"/Airlite/ctrl/vt/8", "1", {0x04, 0x0D, 0x07, 0x01}, ""},
        {"/Airlite/ctrl/vt/9", "1", {}, "bad module '9'"},
        {"/Airlite/ctrl/comm/2", "toggle", {}, "comm kennt kein 'toggle'"},
        {"/Airlite/ctrl/comm/2", "", {0x04, 0x0B, 0x01, 0x00}, ""},
        {"/Airlite/ctrl/cough/3", "on", {0x04, 0x0C, 0x02, 0x01}, ""},
        {"/Airlite/ctrl/cough/4", "on", {}, "bad module '4'"},
        {"/Airlite/ctrl/comm/" + huge, "on", {}, "bad module '" + huge + "'"},
        {"/Airlite/ctrl/led/3b", "GREEN", {0x04, 0x02, 0x0A, 0x02}, ""},
        {"/Airlite/ctrl/led/1A", "red", {0x04, 0x02, 0x00, 0x01}, ""},
        {"/Airlite/ctrl/led/16", "off", {0x04, 0x02, 0x0F, 0x00}, ""},
        {"/Airlite/ctrl/led/all", "none", {0x04, 0x02, 0xFF, 0x00}, ""},
        {"/Airlite/ctrl/led/17", "red", {}, "bad LED '17'"},
        {"/Airlite/ctrl/led/9a", "red", {}, "bad LED '9a'"},
        {"/Airlite/ctrl/led/" + huge + "a", "red", {}, "bad LED '" + huge + "a'"},
        {"/Airlite/ctrl/led/", "red", {}, "bad LED ''"},
        {"/Airlite/ctrl/led/2", "yellow", {}, "unknown colour 'yellow'"},
        {"/Airlite/ctrl/blink/1", "red", {0x06, 0x03, 0x00, 0x01, 0x00, 0x01}, ""},
        {"/Airlite/ctrl/blink/1", "red,green,fast", {0x06, 0x03, 0x00, 0x01, 0x02, 0x02}, ""},
        {"/Airlite/ctrl/blink/1", "red, green", {}, "bad blink spec 'red, green'"},
        {"/Airlite/ctrl/blink/1", "red,green,fast,x", {}, "bad blink spec 'red,green,fast,x'"},
        {"/Airlite/ctrl/blink/x", "red", {}, "bad LED 'x'"},
        {"/Airlite/ctrl/cue/AUX", "1", {0x04, 0x06, 0x08, 0x01}, ""},
        {"/Airlite/ctrl/cue/air", "0", {0x04, 0x06, 0x0A, 0x00}, ""},
        {"/Airlite/ctrl/cue/nonstop", "toggle", {0x04, 0x06, 0x09, 0x02}, ""},
        {"/Airlite/ctrl/cue/8", "on", {0x04, 0x06, 0x07, 0x01}, ""},
        {"/Airlite/ctrl/cue/9", "on", {}, "bad cue target '9'"},
        {"/Airlite/ctrl/Cue/1", "1", {}, "unknown target 'Cue'"},
        {"/Airlite/ctrl/track/all", "Ending", {0x04, 0x2C, 0xFF, 0x02}, ""},
        {"/Airlite/ctrl/track/2", "playing", {0x04, 0x2C, 0x01, 0x01}, ""},
        {"/Airlite/ctrl/track/2", "paused", {}, "track expects stopped|playing|ending"},
        {"/Airlite/ctrl/cue_reset", "whatever", {0x02, 0x07}, ""},
        {"/Airlite/ctrl/config_save", "", {0x02, 0x10}, ""},
        {"/Airlite/ctrl/CUE_RESET", "", {}, "unknown target 'CUE_RESET'"},
        {"/Airlite/ctrl/auto_cue/crm", "activate", {0x03, 0x09, 0x01}, ""},
        {"/Airlite/ctrl/auto_cue/ann", "off", {0x03, 0x08, 0x00}, ""},
        {"/Airlite/ctrl/non_stop", "true", {0x03, 0x0A, 0x01}, ""},
        {"/Airlite/ctrl/non_stop", "x", {}, "bad action 'x'"},
        {"/Airlite/ctrl/nothing/1", "1", {}, "unknown target 'nothing'"},
        {"/Airlite/state/on/1", "1", {}, "bad path '/Airlite/state/on/1'"},
    };
    for (const Case& c : cases) {
        auto command = encodeControl(c.path, c.value);
        // Cutting the path to 40 characters keeps the 300-digit rows readable in a failure
        // message; substr returns shorter paths whole.
        EXPECT_EQ(command.bytes, c.bytes) << c.path.substr(0, 40) << " " << c.value;
        EXPECT_EQ(command.refusal, c.refusal) << c.path.substr(0, 40) << " " << c.value;
    }
}

// The parsers return -1 for anything they don't know, since 0 is a valid result.
TEST(AirliteControls, Words) {
    EXPECT_EQ(parseSwitchValue("DEACTIVATE"), 0);
    EXPECT_EQ(parseSwitchValue(" on"), -1);
    // Colours are accepted by name only here; a digit is refused, unlike in the Airence parser.
    EXPECT_EQ(parseColour("3"), -1);
    EXPECT_EQ(colourName(1), "red");
    EXPECT_EQ(colourName(2), "green");
    // A number without a name falls back to "off", so the result can't tell 7 from a real off.
    EXPECT_EQ(colourName(7), "off");
    EXPECT_EQ(parseModuleIndex("all", 8, false), -1);
    // Digits are read as decimal despite the leading zero: "08" is module 8, index 7.
    EXPECT_EQ(parseModuleIndex("08", 8, false), 7);
    // The last LED: (8 - 1) + 8 = 15, the same index that plain "16" gives.
    EXPECT_EQ(parseLedIndex("8B"), 15);
    EXPECT_EQ(parseLedIndex("a"), -1);
    EXPECT_EQ(parseLedIndex("0"), -1);
}

} // namespace
} // namespace tvq::nodes::airlite
