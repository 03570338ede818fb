#pragma once
// The Livewire routing protocol's text: the version and destination replies as read, the
// route command as sent. No sockets here.

#include "facility/LivewireRecords.h"

#include <string>
#include <vector>

namespace tvq {

struct LwrpDeviceInfo {
    std::string devName;
    std::string product;
    std::string model;
    int numDest = 0;
    std::vector<LivewireDestination> destinations;
};

// The value after key ("DEVN:") in one line: a quoted text or the text up to the next blank.
std::string lwrpField(const std::string& line, const std::string& key);

// True once a reply to "VER" and "DST" is complete.
bool lwrpReplyComplete(const std::string& reply);

// Reads the version line and the DST lines; false (info unchanged) without a version line.
bool readLwrpReply(const std::string& reply, LwrpDeviceInfo& info);

// The LOGIN line and the DST line that connect a destination to addressText (empty: unroute).
std::string lwrpRouteCommand(const std::string& password, int port, const std::string& addressText);

// True when the device's answer to a command reports an error.
bool lwrpReplyIsError(const std::string& reply);

} // namespace tvq
