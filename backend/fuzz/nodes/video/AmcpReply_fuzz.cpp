// Bytes from a CasparCG server, arriving in reads of arbitrary size: the reply reader's
// completeness check, the line splitter and the INFO and VERSION readers must never crash,
// and lines never carry a line feed.
#include "nodes/video/AmcpProtocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes;
    if (size == 0) return 0;
    // The first byte picks the read size and whether 201 ms have passed.
    const std::size_t step = 1 + data[0] % 64;
    const auto since = std::chrono::microseconds((data[0] & 0x80) ? 250000 : 0);
    std::string reply;
    for (std::size_t at = 1; at < size; at += step) {
        reply.append(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
        if (amcpReplyComplete(reply, since)) break;
    }
    const auto lines = splitReplyLines(reply);
    for (const auto& line : lines)
        if (line.find('\n') != std::string::npos) std::abort();
    for (const auto& channel : amcpChannels(lines))
        if (channel.number.empty() || channel.number.find(' ') != std::string::npos) std::abort();
    if (const auto version = amcpVersion(lines); version && version->empty()) std::abort();
    (void)amcpReplySucceeded(reply);

    // The same bytes as a script action: a command that passes the check holds no line end.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = text.find('|');
    const std::string command =
        split == std::string::npos ? amcpCommand(text, "") : amcpCommand(text.substr(0, split), text.substr(split + 1));
    if (amcpControlBytePosition(command) == std::string::npos &&
        command.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
