#include "automation/SourceAddress.h"

#include <Poco/NumberParser.h>

namespace tvq {

bool splitHostPort(const std::string& text, std::string& host, uint16_t& port) {
    host = text;
    port = 0;
    const auto colon = text.find(':');
    if (text.empty() || colon == std::string::npos) return true;
    unsigned number = 0;
    // POCO's parser skips leading blanks, takes one '+', and skips ',' as thousands separators.
    if (Poco::NumberParser::tryParseUnsigned(text.substr(colon + 1), number, ',') && number <= 65535) {
        host = text.substr(0, colon);
        port = static_cast<uint16_t>(number);
    }
    return true;
}

std::string sourceKey(const DataPoint& entry) { return entry.protocol + "://" + entry.ip + entry.path; }

} // namespace tvq
