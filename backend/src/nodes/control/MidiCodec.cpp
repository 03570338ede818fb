/*
 * Translates between MIDI messages as bytes and the texts used for them. Decoding splits the
 * status byte into a message kind and a channel and writes the data bytes as decimal numbers;
 * encoding takes a command text, finds its verb in the text or in the path, and builds the bytes.
 * Both directions count channels from 1 in text and from 0 on the wire. The remaining functions
 * print bytes as hex, read a channel out of a path and pick a port by name. Nothing changeable is
 * kept between calls.
 */
#include "nodes/control/MidiCodec.h"

#include <Poco/String.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tvq::nodes::midi {

namespace {

// Reading past the end gives 0, so a truncated message decodes without an out-of-range access.
uint8_t byteAt(const Bytes& message, std::size_t index) { return index < message.size() ? message[index] : 0; }

std::string numbers(std::initializer_list<int> values) {
    std::string text;
    for (const int v : values) {
        if (!text.empty()) text += ' ';
        text += std::to_string(v);
    }
    return text;
}

// strtol semantics: leading blanks and a sign, digits up to the first other character,
// 0 without a leading number.
long readNumber(const std::string& word, int base) { return std::strtol(word.c_str(), nullptr, base); }

// The high four bits carry the kind, the low four the channel less one: 0x90 with channel 3 gives
// 0x92. Clamping first keeps a wild channel from spilling into the kind bits.
uint8_t statusByte(uint8_t high, long channel) {
    return static_cast<uint8_t>(high | (std::clamp(channel, 1L, 16L) - 1));
}

uint8_t dataByte(long value) { return static_cast<uint8_t>(std::clamp(value, 0L, 127L)); }

// A path without a slash is its own last segment; one that ends in a slash gives an empty text.
std::string lastSegment(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

Decoded decodeMidiMessage(const Bytes& message) {
    if (message.empty()) return {};
    const uint8_t status = message[0];
    const int channel = (status & 0x0F) + 1;
    const int first = byteAt(message, 1);
    const int second = byteAt(message, 2);
    // Only the kind bits are compared, so one case serves all 16 channels. Statuses without a case
    // leave the kind empty.
    switch (status & 0xF0) {
    case 0x80:
        return {"noteOff", numbers({channel, first, second})};
    case 0x90:
        if (second != 0) return {"noteOn", numbers({channel, first, second})};
        return {"noteOff", numbers({channel, first, 0})};
    case 0xB0:
        return {"cc", numbers({channel, first, second})};
    case 0xC0:
        return {"pc", numbers({channel, first})};
    case 0xE0:
        // The low seven bits come first: bytes 0 and 64 give 0 + 128 * 64 = 8192, the middle of
        // the range.
        return {"pitchBend", numbers({channel, first + 128 * second})};
    default:
        return {};
    }
}

std::string midiHex(const Bytes& message) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(message.size() * 3);
    for (const uint8_t byte : message) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

bool isMidiKind(const std::string& segment) {
    return segment == "noteOn" || segment == "noteOff" || segment == "cc" || segment == "pc" ||
           segment == "pitchBend";
}

EncodeResult encodeMidiCommand(const std::string& path, const std::string& command, Bytes& out) {
    // Cleared before any check, so a refused command leaves no bytes of an earlier message in the
    // caller's buffer.
    out.clear();
    std::vector<std::string> words;
    {
        std::istringstream in(command);
        std::string word;
        while (in >> word) words.push_back(word);
    }
    // Holds the verbs that the branches below test for; a new verb must be added in both places to
    // work as a first word.
    static const std::vector<std::string> kCommandWords{"noteon", "non", "noteoff", "noff", "cc",
                                                        "control", "pc", "program", "pb"};
    std::string verb;
    std::vector<std::string> args;
    if (!words.empty() &&
        std::find(kCommandWords.begin(), kCommandWords.end(), Poco::toLower(words[0])) != kCommandWords.end()) {
        verb = Poco::toLower(words[0]);
        args.assign(words.begin() + 1, words.end());
    } else {
        // Lower-casing lets a tree path ending in "noteOn" reach the "noteon" branch; a segment
        // that matches no branch means raw hex.
        verb = Poco::toLower(lastSegment(path));
        // The tree's writable "pitchBend" leaves mean a pitch bend, not raw bytes.
        if (verb == "pitchbend") verb = "pb";
        args = words;
    }
    // Does not check the index, so each branch must test the argument count before calling it.
    auto arg = [&](std::size_t i) { return readNumber(args[i], 10); };
    if (verb == "noteon" || verb == "non") {
        if (args.size() < 3) return EncodeResult::Unusable;
        out = {statusByte(0x90, arg(0)), dataByte(arg(1)), dataByte(arg(2))};
    } else if (verb == "noteoff" || verb == "noff") {
        if (args.size() < 2) return EncodeResult::Unusable;
        // The release velocity is optional: "noteoff 1 60" sends 80 3C 00.
        out = {statusByte(0x80, arg(0)), dataByte(arg(1)), dataByte(args.size() > 2 ? arg(2) : 0)};
    } else if (verb == "cc" || verb == "control") {
        if (args.size() < 3) return EncodeResult::Unusable;
        out = {statusByte(0xB0, arg(0)), dataByte(arg(1)), dataByte(arg(2))};
    } else if (verb == "pc" || verb == "program") {
        if (args.size() < 2) return EncodeResult::Unusable;
        out = {statusByte(0xC0, arg(0)), dataByte(arg(1))};
    } else if (verb == "pb") {
        if (args.size() < 2) return EncodeResult::Unusable;
        // Split into two seven-bit halves, low one first: 8192 becomes 0 and 64, the reverse of
        // the decoder's sum.
        const long bend = std::clamp(arg(1), 0L, 16383L);
        out = {statusByte(0xE0, arg(0)), static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7)};
    } else {
        // Raw bytes in hex; refused whole when longer than a message may be.
        if (args.empty()) return EncodeResult::Unusable;
        if (args.size() > kMaxMessageBytes) return EncodeResult::TooLong;
        // Each word keeps only its lowest eight bits, and a word with no leading hex digits
        // becomes 0.
        for (const std::string& word : args) out.push_back(static_cast<uint8_t>(readNumber(word, 16) & 0xFF));
    }
    return EncodeResult::Ok;
}

int channelFromPath(const std::string& path) {
    const std::size_t last = path.rfind('/');
    // A slash at position 0 has no segment before it, and last - 1 would wrap around below.
    if (last == std::string::npos || last == 0) return 0;
    const std::size_t previous = path.rfind('/', last - 1);
    const std::size_t start = previous == std::string::npos ? 0 : previous + 1;
    const std::string segment = path.substr(start, last - start);
    if (segment.size() < 3 || Poco::toLower(segment.substr(0, 2)) != "ch") return 0;
    int channel = 0;
    for (std::size_t i = 2; i < segment.size(); ++i) {
        const char c = segment[i];
        if (c < '0' || c > '9') return 0;
        channel = channel * 10 + (c - '0');
        // Stopping here also keeps a long run of digits from overflowing the int.
        if (channel > 16) return 0;
    }
    return channel >= 1 ? channel : 0;
}

int findMidiPort(const std::vector<std::string>& ports, const std::string& name, unsigned index) {
    if (ports.empty()) return -1;
    // With ports present, an empty name finds one whatever the index: index 5 of two ports gives
    // port 0.
    if (name.empty()) return index < ports.size() ? static_cast<int>(index) : 0;
    const std::string wanted = Poco::toLower(name);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (Poco::toLower(ports[i]).find(wanted) != std::string::npos) return static_cast<int>(i);
    return -1;
}

} // namespace tvq::nodes::midi
