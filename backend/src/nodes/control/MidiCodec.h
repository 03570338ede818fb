#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes::midi {

using Bytes = std::vector<uint8_t>;

// Longest message a write may produce; a longer one is refused whole, never cut.
constexpr std::size_t kMaxMessageBytes = 127;

struct Decoded {
    std::string kind;   // "noteOn", "noteOff", "cc", "pc", "pitchBend"; empty for other messages
    std::string value;  // channel (1..16) first, then the data numbers, blank-separated
};

// Channel messages as a kind and a value text; a missing data byte counts as 0, a Note On
// with velocity 0 is a Note Off.
Decoded decodeMidiMessage(const Bytes& message);

// "90 3C 64": two upper-case hex digits a byte, blank-separated.
std::string midiHex(const Bytes& message);

// True for the five kind names a subscribed path can end in.
bool isMidiKind(const std::string& segment);

enum class EncodeResult { Ok, Unusable, TooLong };

// One message from a command text such as "noteon 1 60 100", "pb 1 8192" or "F0 7E F7"
// (raw hex). Without a command word first, the command is the path's last segment and all
// words are arguments. Channels are clamped to 1..16, data to 0..127, pitch bend to 0..16383.
EncodeResult encodeMidiCommand(const std::string& path, const std::string& command, Bytes& out);

// 1..16 when the segment before the last "/" is "ch<N>" (any case), else 0.
int channelFromPath(const std::string& path);

// The port to open: with an empty name the index (or 0 when out of range), otherwise the
// first port whose name contains the name, case-insensitively; -1 for none.
int findMidiPort(const std::vector<std::string>& ports, const std::string& name, unsigned index);

} // namespace tvq::nodes::midi
