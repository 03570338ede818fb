#pragma once
// Reading of network-audio announcements for the discovery view: SAP headers with their SDP
// text, and the printable name of a Livewire announcement. No sockets here.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvq {

struct SapAnnouncement {
    bool deletion = false; // T bit: the session is withdrawn
    std::string sdp;       // the SDP text; empty when the datagram carries none
};

// Splits one SAP datagram (RFC 2974) into its deletion flag and SDP text. Never fails:
// short or odd datagrams give an empty SDP text.
SapAnnouncement readSap(const uint8_t* data, size_t length);

// The rest of the first line that starts with prefix ("s=", "c="), or "".
std::string sdpLineValue(const std::string& sdp, const std::string& prefix);
// Channel count of the first a=rtpmap line: 0 without one, 1 when it names no count.
int sdpChannelCount(const std::string& sdp);
// "[NEW] name → group" or "[DEL] ..." for the list view.
std::string sapSummary(bool deletion, const std::string& name, const std::string& sdp);
// The first 128 bytes as hex, a line feed, then as characters.
std::string hexPreview(const uint8_t* data, size_t length);
// The host of "host:port" or "[v6]:port".
std::string hostOfPeer(const std::string& peer);
// The first run of at least 4 name characters in a Livewire announcement, or "".
std::string livewireName(const uint8_t* data, size_t length);

} // namespace tvq
