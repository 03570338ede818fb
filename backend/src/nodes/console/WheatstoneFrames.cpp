/*
 * Translates between the surface's text lines and the values the node works with. Received bytes
 * go through the line cutter, which holds an unfinished line until its line feed arrives, and each
 * whole line can then be parsed into a report. For the other direction, small builders put an
 * input number and a value into a frame without checking them, so the number check, the on flag
 * and the fader refusal have to be applied first.
 */
#include "nodes/console/WheatstoneFrames.h"

#include "nodes/common/BoolWord.h"

#include <Poco/String.h>

#include <cstdio>

namespace tvq::nodes {

bool isWheatstoneInputNumber(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<WheatstoneReport> parseWheatstoneLine(const std::string& line) {
    if (line.size() < 3 || line.front() != '<' || line.back() != '>') return std::nullopt;
    const std::string inner = line.substr(1, line.size() - 2);
    const std::size_t bar = inner.find('|');
    if (bar == std::string::npos) return std::nullopt;
    const std::string head = inner.substr(0, bar);
    const std::string tail = inner.substr(bar + 1);
    const std::size_t headColon = head.find(':');
    const std::size_t tailColon = tail.find(':');
    if (headColon == std::string::npos || tailColon == std::string::npos) return std::nullopt;
    const std::string kind = head.substr(0, headColon);
    if (kind != "INPUT" && kind != "INPUT_EVENT") return std::nullopt;
    // The first "|" and the first ":" on each side split the line, so a value may hold more of
    // either. The field is lower-cased but the kind is not: <INPUT:3|ON:1> gives "3", "on", "1",
    // while <input:3|ON:1> is refused.
    WheatstoneReport report{head.substr(headColon + 1), Poco::toLower(tail.substr(0, tailColon)),
                            tail.substr(tailColon + 1)};
    if (!isWheatstoneInputNumber(report.input)) return std::nullopt;
    if (report.field != "on" && report.field != "fader") return std::nullopt;
    return report;
}

std::vector<std::string> WheatstoneLineCutter::feed(const char* data, std::size_t size) {
    buffer_.append(data, size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n', start)) {
        std::size_t last = end;
        while (last > start && (buffer_[last - 1] == '\r' || buffer_[last - 1] == ' ')) --last;
        if (last > start) lines.emplace_back(buffer_, start, last - start);
        start = end + 1;
    }
    // Only the unfinished rest stays: after "<INPUT:3|ON:1>\r\n<INP" one line is returned and
    // "<INP" waits for the next call.
    buffer_.erase(0, start);
    // Checked after the whole lines are cut out, so it bounds the partial line alone. What later
    // arrives of a discarded line is treated as a line of its own.
    if (buffer_.size() > kMaxPartial) buffer_.clear();
    return lines;
}

char wheatstoneOnFlag(const std::string& value) { return isOffWord(value) ? '0' : '1'; }

std::string wheatstoneFaderRefusal(const std::string& value) {
    char reason[80];
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(reason, sizeof reason, "control character 0x%02X at position %zu", byte, i);
            return reason;
        }
    }
    const std::size_t at = value.find_first_of("<>|");
    if (at == std::string::npos) return {};
    std::snprintf(reason, sizeof reason, "frame character '%c' at position %zu", value[at], at);
    return reason;
}

std::string wheatstoneSubscribeFrame(const std::string& input, const std::string& field) {
    // Every field but "on" becomes FADER, so callers check the field beforehand.
    return "<INPUTSUBSCRIBE:" + input + "|" + (field == "on" ? "ON" : "FADER") + ":1>\n";
}

std::string wheatstoneOnFrame(const std::string& input, char flag) {
    return "<INPUT:" + input + "|ON:" + std::string(1, flag) + ">\n";
}

std::string wheatstoneFaderFrame(const std::string& input, const std::string& value) {
    return "<INPUT:" + input + "|FADER:" + value + ">\n";
}

} // namespace tvq::nodes
