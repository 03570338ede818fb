/*
 * Turns announcement datagrams into text for a list view. readSap steps over the SAP header to the
 * SDP text, which sdpLineValue and sdpChannelCount then search line by line, and sapSummary uses
 * sdpLineValue to find the group. The functions share no changing state, and malformed input gives
 * an empty or default result instead of an error.
 */
#include "facility/SapReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tvq {

namespace {

constexpr uint8_t kSapDeletion = 0x04;   // T
constexpr uint8_t kSapEncrypted = 0x02;  // E
constexpr uint8_t kSapCompressed = 0x01; // C
constexpr uint8_t kSapIpv6Source = 0x10; // A
constexpr size_t kPayloadTypeSearch = 65;
constexpr size_t kPreviewBytes = 128;

const char* const kEllipsis = "\xE2\x80\xA6";

bool startsWith(const std::string& text, size_t at, const char* prefix) {
    // compare throws when at lies beyond the end of the text, so callers must keep it within. Near
    // the end it compares fewer characters and so finds no match.
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isNameByte(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == ':' || c == '_' || c == '-';
}

} // namespace

SapAnnouncement readSap(const uint8_t* data, size_t length) {
    SapAnnouncement sap;
    // The smallest header is 4 fixed bytes and a 4-byte IPv4 source.
    if (length < 8) return sap;
    const uint8_t flags = data[0];
    sap.deletion = (flags & kSapDeletion) != 0;
    // Only version 1 with a plain payload can be read; encrypted or compressed payloads
    // and other versions keep an empty SDP text (the record still shows the preview).
    if ((flags >> 5) != 1 || (flags & (kSapEncrypted | kSapCompressed)) != 0) return sap;
    const size_t source = (flags & kSapIpv6Source) ? 16 : 4;
    // data[1] counts authentication data in units of 4 bytes. An IPv4 source with data[1] = 2 puts
    // the payload at 4 + 4 + 8 = 16. The count comes from the sender, hence the check against
    // length before the payload is touched.
    const size_t p = 4 + source + 4 * static_cast<size_t>(data[1]);
    if (p >= length) return sap;
    const char* payload = reinterpret_cast<const char*>(data + p);
    const size_t payloadLength = length - p;
    // The payload type in front of the text is optional; a payload that begins with v=0 is already
    // the SDP.
    if (payloadLength >= 3 && payload[0] == 'v' && payload[1] == '=' && payload[2] == '0') {
        sap.sdp.assign(payload, payloadLength);
        return sap;
    }
    const size_t search = std::min(payloadLength, kPayloadTypeSearch);
    size_t start = payloadLength; // no NUL before the datagram ends: no SDP text
    const void* nul = std::memchr(payload, '\0', search);
    // With application/sdp and its NUL in front, the NUL is at 15 and the text starts at 16.
    // Without a NUL in the first 65 bytes, a payload of at least that length is read from byte 65
    // on.
    if (nul) start = static_cast<size_t>(static_cast<const char*>(nul) - payload) + 1;
    else if (payloadLength >= kPayloadTypeSearch) start = kPayloadTypeSearch;
    // A NUL in the last byte makes start equal to payloadLength, which leaves the text empty.
    if (start < payloadLength) sap.sdp.assign(payload + start, payloadLength - start);
    return sap;
}

std::string sdpLineValue(const std::string& sdp, const std::string& prefix) {
    size_t pos = 0;
    while (pos < sdp.size()) {
        const size_t end = sdp.find_first_of("\r\n", pos);
        const size_t lineEnd = end == std::string::npos ? sdp.size() : end;
        // The length test keeps the subtraction in substr from wrapping below zero when a line is
        // shorter than the prefix.
        if (lineEnd - pos >= prefix.size() && sdp.compare(pos, prefix.size(), prefix) == 0)
            return sdp.substr(pos + prefix.size(), lineEnd - pos - prefix.size());
        if (end == std::string::npos) break;
        // Skips a whole run of line ends, so CR LF, a bare LF and blank lines all work alike.
        pos = sdp.find_first_not_of("\r\n", end);
        if (pos == std::string::npos) break;
    }
    return "";
}

int sdpChannelCount(const std::string& sdp) {
    static const std::string prefix = "a=rtpmap:";
    // A line that is only the prefix has no value, yet it still is an rtpmap line.
    size_t pos = 0;
    bool found = false;
    std::string line;
    while (pos < sdp.size()) {
        const size_t end = sdp.find_first_of("\r\n", pos);
        const size_t lineEnd = end == std::string::npos ? sdp.size() : end;
        if (startsWith(sdp, pos, prefix.c_str()) && lineEnd - pos >= prefix.size()) {
            line = sdp.substr(pos + prefix.size(), lineEnd - pos - prefix.size());
            found = true;
            break;
        }
        if (end == std::string::npos) break;
        pos = sdp.find_first_not_of("\r\n", end);
        if (pos == std::string::npos) break;
    }
    if (!found) return 0;
    // For "96 L24/48000/2" the search starts at the blank after 96, passes the slashes before
    // 48000 and before 2, and reads 2. "96 L24/48000" has no second slash and counts as 1.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) return 1;
    const size_t slash1 = line.find('/', blank);
    if (slash1 == std::string::npos) return 1;
    const size_t slash2 = line.find('/', slash1 + 1);
    if (slash2 == std::string::npos) return 1;
    const std::string rest = line.substr(slash2 + 1);
    const char* begin = rest.c_str();
    char* stop = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &stop, 10);
    // strtol reports overflow only through errno, which is why it is cleared before the call.
    // Trailing text is ignored, so "2 x" reads as 2, while no digits at all gives 1.
    if (stop == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 1;
    return static_cast<int>(value);
}

std::string sapSummary(bool deletion, const std::string& name, const std::string& sdp) {
    std::string summary = deletion ? "[DEL]" : "[NEW]";
    summary += ' ';
    summary += name.empty() ? "(no name)" : name;
    const std::string c = sdpLineValue(sdp, "c=");
    // rfind with position 0 tests only the beginning. The 7 characters of the prefix are dropped
    // and so is everything from the slash on, such as a /32 after the group.
    if (c.rfind("IN IP4 ", 0) == 0) {
        std::string address = c.substr(7);
        const size_t slash = address.find('/');
        if (slash != std::string::npos) address.resize(slash);
        if (!address.empty()) summary += " \xE2\x86\x92 " + address;
    }
    return summary;
}

std::string hexPreview(const uint8_t* data, size_t length) {
    static const char digits[] = "0123456789abcdef";
    const size_t m = std::min(length, kPreviewBytes);
    std::string out;
    // Each byte takes two hex digits, a separator and one character. A cut preview adds 7 more
    // bytes, so 128 shown bytes need 519 of the 520 reserved.
    out.reserve(m * 4 + 8);
    for (size_t i = 0; i < m; ++i) {
        if (i) out += ' ';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    if (length > kPreviewBytes) out += std::string(" ") + kEllipsis;
    out += '\n';
    // Bytes outside printable ASCII become dots, line breaks included, so the character part stays
    // on one line.
    for (size_t i = 0; i < m; ++i) out += (data[i] >= 32 && data[i] <= 126) ? static_cast<char>(data[i]) : '.';
    if (length > kPreviewBytes) out += kEllipsis;
    return out;
}

std::string hostOfPeer(const std::string& peer) {
    if (peer.empty()) return "";
    // Brackets are handled first because the colons of an IPv6 address would otherwise be taken
    // for the one before the port. Without a closing bracket the text is returned unchanged.
    if (peer[0] == '[') {
        const size_t close = peer.find(']');
        return close == std::string::npos ? peer : peer.substr(1, close - 1);
    }
    const size_t colon = peer.find(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

std::string livewireName(const uint8_t* data, size_t length) {
    size_t i = 0;
    while (i < length) {
        if (!isNameByte(data[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < length && isNameByte(data[j])) ++j;
        // For the bytes "AB", NUL, "Node 1" the run of 2 is too short and the search goes on
        // behind it, returning "Node 1".
        if (j - i >= 4) return std::string(reinterpret_cast<const char*>(data + i), j - i);
        i = j;
    }
    return "";
}

} // namespace tvq
