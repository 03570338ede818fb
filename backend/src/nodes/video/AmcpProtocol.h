#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes {

// AMCP, the line protocol of a CasparCG server: commands end in CR LF; a reply starts with
// a status line ("202 PLAY OK", "200 INFO OK", "400 ERROR") and, for listings, goes on with
// data lines up to an empty line. These functions hold no socket, so tests and the fuzz
// target drive them directly.

// The reply text cut into lines at LF, a CR before the LF dropped. Two LFs in a row give an
// empty line; trailing text without LF counts only when it is not empty.
std::vector<std::string> splitReplyLines(const std::string& text);

// Whether the bytes read so far are a whole reply. A listing is whole at its empty line. A
// one-line status reply counts as whole only once 201 ms have passed since the read began,
// so data lines that follow a "200" line close behind are not cut off; an error status line
// never ends the read (the caller's time-out does). `checkedBytes`: how much of `reply` an
// earlier call saw already, so a reader that calls this after every receive looks for the empty
// line only in what is new, not again through the whole megabyte.
bool amcpReplyComplete(const std::string& reply, std::chrono::microseconds sinceStart,
                       std::size_t checkedBytes = 0);

// A success reply starts with '2'; one of six bytes or more must also hold " ERROR" nowhere.
bool amcpReplySucceeded(const std::string& reply);

// One data line of an INFO listing: "<number> <format> <state> ...".
struct AmcpChannel {
    std::string number;
    std::string value; // format, or format and state with one blank between
};

// The channels of an INFO reply: the data lines after the first "200" status line, up to the
// first empty line. Lines of blanks only are skipped; words past the third are ignored.
std::vector<AmcpChannel> amcpChannels(const std::vector<std::string>& infoLines);

// The version of a VERSION reply: its first line that is neither empty nor a "201" status
// line. An error line thus shows as the version.
std::optional<std::string> amcpVersion(const std::vector<std::string>& versionLines);

// Whether a reply opens with an AMCP status line: three figures (the first 1 to 5), a blank,
// at least one more printable character, then CR LF or LF ("201 VERSION OK", "400 ERROR").
// Digits alone, an unended line or other bytes are not a CasparCG server's answer.
bool isAmcpStatusLine(const std::string& reply);

// The command of a script action: the path without its leading slashes, then one blank and
// the value when there is one; the value alone when the path holds nothing but slashes.
std::string amcpCommand(const std::string& path, const std::string& value);

// Whether a command asks for a listing of the server's library, whose reply grows with it:
// CLS (media), TLS (templates), FLS (fonts), DATA LIST and THUMBNAIL LIST, in any case.
bool isAmcpListingCommand(const std::string& command);

// Position of the first control byte (below 0x20, or 0x7F) of a command, which would end the
// command early or start another one; npos when there is none. Bytes from 0x80 up pass.
std::size_t amcpControlBytePosition(const std::string& command);

} // namespace tvq::nodes
