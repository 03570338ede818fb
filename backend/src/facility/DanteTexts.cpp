/*
 * Converts channel texts, status words, service names and addresses into the forms the Dante
 * controller works with. The functions share no state and do not call each other.
 */
#include "facility/DanteTexts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tvq::dante {

// A whole number in range wins over a name: "12" gives 12 even if channel 3 is called "12", and
// the id is not looked up in the list. "0" and "70000" are out of range, so they are tried as
// names.
uint16_t resolveRxChannel(const std::string& text, const std::vector<NamedChannel>& channels) {
    if (!text.empty()) {
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(begin, &end, 10);
        const bool readSome = end != begin;
        if (readSome && errno != ERANGE && *end == '\0' && static_cast<std::size_t>(end - begin) == text.size() &&
            value >= 1 && value <= 65535)
            return static_cast<uint16_t>(value);
    }
    for (const NamedChannel& c : channels)
        if (c.name == text) return c.id;
    return 0;
}

std::string subscriptionStatusName(uint16_t status) {
    switch (status) {
    case 0: return {};
    case 1: return "unresolved";
    case 2: return "resolved";
    case 3: return "resolve_fail";
    case 4: return "subscribe_self";
    case 5: return "resolved_none";
    case 7: return "idle";
    case 8: return "in_progress";
    case 9: return "dynamic";
    case 10: return "static";
    case 14: return "manual";
    case 15: return "no_connection";
    default: return "fault";
    }
}

std::string ravennaNameFromInstance(const std::string& instance) {
    for (const char* marker : {"._rtsp._tcp", "._http._tcp"}) {
        const std::size_t at = instance.find(marker);
        if (at != std::string::npos) return instance.substr(0, at);
    }
    return instance;
}

std::string ipv4Text(uint32_t networkOrder) {
    unsigned char b[4];
    // Copying the bytes in memory order gives the same text on little and big endian hosts.
    std::memcpy(b, &networkOrder, 4);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

} // namespace tvq::dante
