/*
 * Judges and parses text replies with three-digit status codes, and builds and checks the commands
 * that ask for them. The completeness, success and status-line tests take the raw reply with its
 * line ends. The channel and version parsers take lines already cut, as splitReplyLines returns
 * them, and rely on an empty string standing for a blank line. Nothing here does I/O or keeps
 * state between calls.
 */
#include "nodes/video/AmcpProtocol.h"

#include <Poco/String.h>

#include <sstream>

namespace tvq::nodes {

std::vector<std::string> splitReplyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', begin)) {
        std::size_t end = lf;
        if (end > begin && text[end - 1] == '\r') --end;
        lines.emplace_back(text, begin, end - begin);
        begin = lf + 1;
    }
    // An unterminated last piece is kept as it stands, even with a trailing CR; text ending in LF
    // adds no empty line.
    if (begin < text.size()) lines.emplace_back(text, begin);
    return lines;
}

// A blank line ends a reply at once. Without one, a first line such as "202 PLAY OK" counts as
// complete after 201 ms, but one containing " ERROR" never does by time alone. checkedBytes must
// not exceed what earlier calls searched: with 10, the search restarts at 7, so a terminator with
// one new byte is found.
bool amcpReplyComplete(const std::string& reply, std::chrono::microseconds sinceStart, std::size_t checkedBytes) {
    if (reply.size() < 4) return false;
    const std::size_t crlf = reply.find("\r\n");
    if (crlf == std::string::npos) return false;
    // An empty line may straddle what was checked and what is new.
    if (reply.find("\r\n\r\n", checkedBytes > 3 ? checkedBytes - 3 : 0) != std::string::npos) return true;
    const std::string_view first(reply.data(), crlf);
    if (first.size() < 4 || first[3] != ' ') return false;
    if (first.size() >= 6 && first.find(" ERROR") != std::string_view::npos) return false;
    return sinceStart >= std::chrono::microseconds(201000);
}

// The search covers the whole reply, so " ERROR" in a data line also fails a 2xx answer.
bool amcpReplySucceeded(const std::string& reply) {
    if (reply.empty() || reply[0] != '2') return false;
    return reply.size() < 6 || reply.find(" ERROR") == std::string::npos;
}

namespace {

// Up to three blank-separated words of a line.
std::vector<std::string> firstWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < 3) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const std::size_t end = line.find(' ', at);
        words.emplace_back(line, at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos) break;
        at = end;
    }
    return words;
}

} // namespace

// Skips lines up to the 200 status, then reads until a blank line. "1 PAL PLAYING" yields "1" and
// "PAL PLAYING"; further words are dropped.
std::vector<AmcpChannel> amcpChannels(const std::vector<std::string>& infoLines) {
    std::vector<AmcpChannel> channels;
    bool listing = false;
    for (const auto& line : infoLines) {
        if (!listing) {
            listing = line.size() >= 4 && line.compare(0, 3, "200") == 0;
            continue;
        }
        if (line.empty()) break;
        const auto words = firstWords(line);
        if (words.empty()) continue;
        AmcpChannel channel{words[0], words.size() > 1 ? words[1] : std::string()};
        if (words.size() > 2 && !words[2].empty()) channel.value += " " + words[2];
        channels.push_back(std::move(channel));
    }
    return channels;
}

// Returns nullopt when there are only blank or 201 lines.
std::optional<std::string> amcpVersion(const std::vector<std::string>& versionLines) {
    for (const auto& line : versionLines) {
        if (line.empty()) continue;
        if (line.size() >= 4 && line.compare(0, 3, "201") == 0) continue;
        return line;
    }
    return std::nullopt;
}

std::string amcpCommand(const std::string& path, const std::string& value) {
    const std::size_t start = path.find_first_not_of('/');
    // A path that is empty or all slashes makes the value the whole command.
    if (start == std::string::npos) return value;
    std::string command = path.substr(start);
    if (!value.empty()) command += " " + value;
    return command;
}

bool isAmcpListingCommand(const std::string& command) {
    std::istringstream words(Poco::toUpper(command));
    std::string first, second;
    words >> first >> second;
    if (first == "CLS" || first == "TLS" || first == "FLS") return true;
    return (first == "DATA" || first == "THUMBNAIL") && second == "LIST";
}

std::size_t amcpControlBytePosition(const std::string& command) {
    for (std::size_t i = 0; i < command.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and count as
        // control bytes.
        const auto c = static_cast<unsigned char>(command[i]);
        if (c < 0x20 || c == 0x7F) return i;
    }
    return std::string::npos;
}

bool isAmcpStatusLine(const std::string& reply) {
    const std::size_t end = reply.find('\n');
    if (end == std::string::npos) return false;
    const std::string line = reply.substr(0, end > 0 && reply[end - 1] == '\r' ? end - 1 : end);
    // Five characters guarantee that index 3 exists and that something follows the blank.
    if (line.size() < 5 || line[0] < '1' || line[0] > '5' || line[3] != ' ') return false;
    for (std::size_t i = 1; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    bool text = false;
    for (std::size_t i = 4; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (byte != ' ') text = true;
    }
    return text;
}

} // namespace tvq::nodes
