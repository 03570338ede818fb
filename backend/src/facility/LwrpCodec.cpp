/*
 * Turns the text of routing protocol replies into records and builds the command that sets a
 * route. lwrpReplyComplete tells when the collected text is enough; readLwrpReply then splits it
 * into lines and fills an LwrpDeviceInfo, taking the fields through lwrpField. Nothing is kept
 * between calls, so a caller must gather the whole reply itself.
 */
#include "facility/LwrpCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tvq {

namespace {

// Accepts both "\r\n" and "\n" and keeps empty lines; a last line without a line break is returned
// too.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// Without a digit at this position the result is 0; "12 NSRC" gives 12.
int leadingDigits(const std::string& text, size_t at) {
    long value = 0;
    for (size_t i = at; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

// Host of "scheme://host[:port][/path]" when it is a dotted IPv4 text.
void readSourceAddress(LivewireDestination& dst) {
    const size_t scheme = dst.sourceUrl.find("://");
    if (scheme == std::string::npos) return;
    const size_t start = scheme + 3;
    const size_t end = dst.sourceUrl.find_first_of(":/", start);
    const std::string host = dst.sourceUrl.substr(start, end == std::string::npos ? std::string::npos : end - start);
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(host.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return;
    dst.sourceIp = host;
    dst.channel = static_cast<int>((c & 255) * 256 + (d & 255));
}

// The line must already be known to start with "DST ", since reading begins at its fifth
// character. False means no usable port, and the caller then drops the line.
bool readDestination(const std::string& line, LivewireDestination& dst) {
    const char* begin = line.c_str() + 4;
    char* stop = nullptr;
    errno = 0;
    const long port = std::strtol(begin, &stop, 10);
    if (stop == begin || errno == ERANGE || port < 1 || port > 65535) return false;
    dst.port = static_cast<int>(port);
    if (line.find("ADDR:") != std::string::npos) {
        dst.sourceUrl = lwrpField(line, "ADDR:");
        dst.name = lwrpField(line, "NAME:");
    } else {
        // Without ADDR: all text after the port is the source URL and the name stays empty. The
        // search starts at 4 to pass the blank after DST.
        const size_t blank = line.size() > 4 ? line.find(' ', 4) : std::string::npos;
        if (blank != std::string::npos) {
            dst.sourceUrl = line.substr(blank + 1);
            while (!dst.sourceUrl.empty() && (dst.sourceUrl.back() == ' ' || dst.sourceUrl.back() == '\t'))
                dst.sourceUrl.pop_back();
        }
    }
    readSourceAddress(dst);
    return true;
}

} // namespace

// Quotes let a value hold blanks: DEVN:"Studio A" gives Studio A. A missing key or closing quote
// gives an empty text.
std::string lwrpField(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    if (start < line.size() && line[start] == '"') {
        const size_t close = line.find('"', start + 1);
        if (close == std::string::npos) return "";
        return line.substr(start + 1, close - start - 1);
    }
    const size_t blank = line.find(' ', start);
    return line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
}

// END counts only with its line break, so a reply cut off inside that ending is still incomplete.
bool lwrpReplyComplete(const std::string& reply) {
    return reply.find("VER ") != std::string::npos && reply.find("END\r\n") != std::string::npos;
}

// Destinations are appended, so pass a fresh info. Dropped DST lines can leave fewer of them than
// numDest says.
bool readLwrpReply(const std::string& reply, LwrpDeviceInfo& info) {
    if (reply.size() < 4 || reply.find("VER ") == std::string::npos) return false;
    for (const std::string& line : splitLines(reply)) {
        if (line.rfind("VER ", 0) == 0) {
            info.devName = lwrpField(line, "DEVN:");
            info.product = lwrpField(line, "PRODUCT:");
            info.model = lwrpField(line, "MODEL:");
            const size_t ndst = line.find("NDST:");
            info.numDest = ndst == std::string::npos ? 0 : leadingDigits(line, ndst + 5);
        } else if (line.rfind("DST ", 0) == 0) {
            LivewireDestination dst;
            if (readDestination(line, dst)) info.destinations.push_back(std::move(dst));
        }
    }
    return true;
}

std::string lwrpRouteCommand(const std::string& password, int port, const std::string& addressText) {
    return "LOGIN " + password + "\r\nDST " + std::to_string(port) + " ADDR:\"" + addressText + "\"\r\n";
}

// Only the start of a line counts, so a name containing ERROR is no failure.
bool lwrpReplyIsError(const std::string& reply) {
    for (const std::string& line : splitLines(reply))
        if (line.rfind("ERROR", 0) == 0) return true;
    return false;
}

} // namespace tvq
