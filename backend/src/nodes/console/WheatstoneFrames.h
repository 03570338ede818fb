#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes {

// The WheatNet-IP surface's line protocol, without any socket: every frame is a short
// text in angle brackets ended by a line feed, for example <INPUT:3|ON:1>.

// A report the surface sends: <INPUT:n|FIELD:value> or <INPUT_EVENT:n|FIELD:value>.
struct WheatstoneReport {
    std::string input; // digits, as received ("03" stays "03")
    std::string field; // "on" or "fader"
    std::string value; // the rest, unchanged
};

// The report a line holds, or nothing for any other line.
std::optional<WheatstoneReport> parseWheatstoneLine(const std::string& line);

// Cuts the received byte stream into lines: trailing carriage returns and blanks go,
// empty lines are dropped, and a partial line above 65536 bytes is thrown away.
class WheatstoneLineCutter {
public:
    static constexpr std::size_t kMaxPartial = 65536;
    std::vector<std::string> feed(const char* data, std::size_t size);

private:
    std::string buffer_;
};

// The on flag a written value stands for: '0' for "", "0", "false", "off" and "no" (any case,
// blanks around ignored), '1' for every other value ("2", "127" from a MIDI key included).
char wheatstoneOnFlag(const std::string& value);

// Why a fader value cannot go into a frame ("control character 0x09 at position 2",
// "frame character '<' at position 1"), or "" when it can.
std::string wheatstoneFaderRefusal(const std::string& value);

std::string wheatstoneSubscribeFrame(const std::string& input, const std::string& field);
std::string wheatstoneOnFrame(const std::string& input, char flag);
std::string wheatstoneFaderFrame(const std::string& input, const std::string& value);

bool isWheatstoneInputNumber(const std::string& text);

} // namespace tvq::nodes
