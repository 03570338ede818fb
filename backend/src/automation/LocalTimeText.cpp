/*
 * Turns Unix seconds into local time text and finds the name of the configured zone. Offset,
 * abbreviation and ISO text all rest on localtime_r, so they follow the zone's rules at the given
 * instant, not at the present one. The zone name is looked up separately, from the environment
 * first and then from system files.
 */
#include "automation/LocalTimeText.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace tvq {

namespace {

bool localTm(int64_t unixSeconds, std::tm& out) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    return localtime_r(&t, &out) != nullptr;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace

std::string localZoneName() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        const std::string zoneinfo = "zoneinfo/";
        // ":/usr/share/zoneinfo/Europe/Berlin" loses its colon above and its path here, leaving
        // "Europe/Berlin".
        if (const auto at = name.rfind(zoneinfo); at != std::string::npos) name = name.substr(at + zoneinfo.size());
        return name;
    }
    std::error_code ec;
    // With the error code, a plain file in place of the link does not throw, and the search goes
    // on to /etc/timezone.
    const std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        const std::string target = link.string();
        const std::string zoneinfo = "zoneinfo/";
        if (const auto at = target.rfind(zoneinfo); at != std::string::npos) return target.substr(at + zoneinfo.size());
    }
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name)) return trimmed(name);
    return {};
}

int64_t localOffsetSeconds(int64_t unixSeconds) {
    std::tm local{};
    // A failed conversion yields 0, which callers can't tell from UTC.
    return localTm(unixSeconds, local) ? static_cast<int64_t>(local.tm_gmtoff) : 0;
}

std::string localOffsetText(int64_t unixSeconds) {
    const int64_t offset = localOffsetSeconds(unixSeconds);
    // The sign is written separately, or an offset of -1800 would lose it in the zero hours. For
    // -12600 the magnitude gives 3 hours and 210 % 60 = 30 minutes: "-03:30".
    const int64_t magnitude = offset < 0 ? -offset : offset;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(magnitude / 3600),
                  static_cast<int>(magnitude / 60 % 60));
    return text;
}

std::string localZoneAbbreviation(int64_t unixSeconds) {
    std::tm local{};
    if (!localTm(unixSeconds, local) || !local.tm_zone) return {};
    return local.tm_zone;
}

std::string isoLocalTime(int64_t unixSeconds) {
    std::tm local{};
    if (!localTm(unixSeconds, local)) return {};
    char text[32];
    // On 0 the buffer's contents are unspecified, so they must not be used.
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) return {};
    return text + localOffsetText(unixSeconds);
}

} // namespace tvq
