/*
 * Turns a text write to a control path into the bytes of one output report, or into a refusal that
 * says what was wrong. encodeControl strips the prefix, handles the fixed targets first and then
 * splits the rest into a group and an item, which select the command byte and the index byte. The
 * parse helpers map words to small numbers and return -1 for anything unknown, which has to be
 * checked before a cast to a byte. No state is kept between calls, and each payload starts with
 * its own length.
 */
#include "nodes/console/AirliteControls.h"

#include "core/PrintablePreview.h"
#include "nodes/console/hid/HidAccess.h"

namespace tvq::nodes::airlite {

namespace {

const char kCtrlPrefix[] = "/Airlite/ctrl/";

hid::ConsoleCommand refuse(std::string text) {
    hid::ConsoleCommand command;
    command.refusal = std::move(text);
    return command;
}

hid::ConsoleCommand send(std::vector<uint8_t> bytes) { return {std::move(bytes), {}}; }

std::string preview(const std::string& value) { return printablePreview(value, 200, true); }

hid::ConsoleCommand badAction(const std::string& value) { return refuse("bad action '" + preview(value) + "'"); }

// comm, cough and vt: a module number without "all", no toggle.
hid::ConsoleCommand moduleFlag(const std::string& group, const std::string& item, const std::string& value) {
    // Any group other than comm and cough is taken as vt, so the caller must pass only these three
    // names.
    const uint8_t command = group == "comm" ? 0x0B : group == "cough" ? 0x0C : 0x0D;
    const long n = hid::decimalItem(item);
    // The range check comes first: vt/9 is a bad module, while vt/4 to vt/7 pass here and are
    // turned down by the next line.
    if (n < 1 || n > (group == "vt" ? 8 : 3)) return refuse("bad module '" + item + "'");
    if (group == "vt" && n != 1 && n != 2 && n != 3 && n != 8) return refuse("VT gibt es nur fuer Modul 1, 2, 3 und 8");
    const int sw = parseSwitchValue(value);
    if (sw < 0) return badAction(value);
    // parseSwitchValue returns 2 for "toggle", which would otherwise go out as the last byte.
    if (sw == 2) return refuse(group + " kennt kein 'toggle'");
    // Modules count from 0 on the wire: item "2" of comm with "on" becomes 04 0B 01 01.
    return send({0x04, command, static_cast<uint8_t>(n - 1), static_cast<uint8_t>(sw)});
}

hid::ConsoleCommand blink(uint8_t led, const std::string& value) {
    std::string first = value, second = "off", speedWord = "normal";
    const std::size_t comma = value.find(',');
    if (comma != std::string::npos) {
        first = value.substr(0, comma);
        // Both positions are offsets into the whole value. In "red,green,fast" the commas are at 3
        // and 9, so the second colour is 5 characters from offset 4 and the speed starts at 10.
        // Later commas stay in the speed word.
        const std::size_t comma2 = value.find(',', comma + 1);
        if (comma2 == std::string::npos) {
            second = value.substr(comma + 1);
        } else {
            second = value.substr(comma + 1, comma2 - comma - 1);
            speedWord = value.substr(comma2 + 1);
        }
    }
    const int c1 = parseColour(first), c2 = parseColour(second), speed = hid::parseBlinkSpeed(speedWord);
    if (c1 < 0 || c2 < 0 || speed < 0) return refuse("bad blink spec '" + preview(value) + "'");
    return send({0x06, 0x03, led, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), static_cast<uint8_t>(speed)});
}

} // namespace

int parseSwitchValue(const std::string& text) {
    const std::string word = hid::toLower(text);
    if (word == "toggle" || word == "2") return 2;
    if (word == "1" || word == "true" || word == "on" || word == "activate") return 1;
    if (word == "0" || word == "false" || word == "off" || word == "deactivate" || word.empty()) return 0;
    return -1;
}

int parseColour(const std::string& text) {
    // There is no yellow here: "3" and "yellow" give -1, and an empty word counts as off.
    const std::string word = hid::toLower(text);
    if (word == "red" || word == "1") return 1;
    if (word == "green" || word == "2") return 2;
    if (word == "off" || word == "none" || word == "0" || word.empty()) return 0;
    return -1;
}

std::string colourName(int colour) {
    if (colour == 1) return "red";
    if (colour == 2) return "green";
    return "off";
}

int parseModuleIndex(const std::string& item, int maximum, bool allowAll) {
    // The comparison is exact, so the caller has to lower the item first. 0xFF cannot be mistaken
    // for a module, because the callers allow at most 8 and so get 0 to 7.
    if (allowAll && item == "all") return 0xFF;
    const long n = hid::decimalItem(item);
    if (n < 1 || n > maximum) return -1;
    return static_cast<int>(n - 1);
}

int parseLedIndex(const std::string& text) {
    const std::string item = hid::toLower(text);
    if (item == "all") return 255;
    // The length check keeps a bare "a" or "b" from being cut down to an empty number. "3a" gives
    // 2 and "3b" gives 3 + 7 = 10, the same index as "11".
    if (item.size() >= 2 && (item.back() == 'a' || item.back() == 'b')) {
        const long n = hid::decimalItem(item.substr(0, item.size() - 1));
        if (n < 1 || n > 8) return -1;
        return static_cast<int>(item.back() == 'a' ? n - 1 : n + 7);
    }
    const long n = hid::decimalItem(item);
    if (n < 1 || n > 16) return -1;
    return static_cast<int>(n - 1);
}

hid::ConsoleCommand encodeControl(const std::string& path, const std::string& value) {
    if (path.compare(0, sizeof kCtrlPrefix - 1, kCtrlPrefix) != 0) return refuse("bad path '" + path + "'");
    const std::string target = path.substr(sizeof kCtrlPrefix - 1);

    // These two commands carry no argument, so the value is ignored, whatever it holds.
    if (target == "cue_reset") return send({0x02, 0x07});
    if (target == "config_save") return send({0x02, 0x10});
    // The auto_cue targets are compared whole, before the split at the slash; any other auto_cue
    // path ends in the last refusal as an unknown group.
    if (target == "non_stop" || target == "auto_cue/ann" || target == "auto_cue/crm") {
        const int sw = parseSwitchValue(value);
        if (sw < 0) return badAction(value);
        const uint8_t command = target == "non_stop" ? 0x0A : target == "auto_cue/ann" ? 0x08 : 0x09;
        return send({0x03, command, static_cast<uint8_t>(sw)});
    }

    const std::size_t slash = target.find('/');
    if (slash == std::string::npos) return refuse("unknown target '" + target + "'");
    const std::string group = target.substr(0, slash);
    // Only the item is lowered, so "ALL" and "3B" work, while the group and the fixed targets
    // above must match in exact case.
    const std::string item = hid::toLower(target.substr(slash + 1));

    if (group == "on" || group == "cue") {
        int index = -1;
        if (group == "on") {
            index = parseModuleIndex(item, 8, true);
            if (index < 0) return refuse("bad module '" + item + "'");
        } else {
            // The extra cue targets continue after the eight modules, which take 0 to 7: aux is 8,
            // nonstop 9 and air 10. A typed "9" is refused, since numbers stop at 8.
            index = item == "all" ? 0xFF : item == "aux" ? 8 : item == "nonstop" ? 9 : item == "air" ? 10
                                                                                                    : parseModuleIndex(item, 8, false);
            if (index < 0) return refuse("bad cue target '" + item + "'");
        }
        // Unlike moduleFlag, these groups accept toggle, so the last byte can be 0, 1 or 2.
        const int sw = parseSwitchValue(value);
        if (sw < 0) return badAction(value);
        return send({0x04, static_cast<uint8_t>(group == "on" ? 0x05 : 0x06), static_cast<uint8_t>(index),
                     static_cast<uint8_t>(sw)});
    }
    if (group == "comm" || group == "cough" || group == "vt") return moduleFlag(group, item, value);
    if (group == "led" || group == "blink") {
        const int led = parseLedIndex(item);
        if (led < 0) return refuse("bad LED '" + item + "'");
        // Blink leaves before the colour check, because its value is a list such as "red,off" that
        // parseColour would reject as a single word.
        if (group == "blink") return blink(static_cast<uint8_t>(led), value);
        const int colour = parseColour(value);
        if (colour < 0) return refuse("unknown colour '" + preview(value) + "'");
        return send({0x04, 0x02, static_cast<uint8_t>(led), static_cast<uint8_t>(colour)});
    }
    if (group == "track") {
        const int module = parseModuleIndex(item, 8, true);
        if (module < 0) return refuse("bad module '" + item + "'");
        const std::string word = hid::toLower(value);
        // Starts at -1 so that an unmatched word is refused. An empty value is refused as well,
        // whereas switches and colours read it as 0.
        int trackState = -1;
        if (word == "stopped" || word == "0") trackState = 0;
        else if (word == "playing" || word == "1") trackState = 1;
        else if (word == "ending" || word == "2") trackState = 2;
        if (trackState < 0) return refuse("track expects stopped|playing|ending");
        // "track/1" with "ending" becomes 04 2C 00 02, and "track/all" puts 0xFF in the module
        // byte.
        return send({0x04, 0x2C, static_cast<uint8_t>(module), static_cast<uint8_t>(trackState)});
    }
    return refuse("unknown target '" + group + "'");
}

} // namespace tvq::nodes::airlite
