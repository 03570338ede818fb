/*
 * Builds the browser's JSON text from pairs written in their given order; a repeated key, even
 * "type", keeps its place but takes the later value.
 */
#include "facility/MonitorMessage.h"

#include <Poco/JSON/Object.h>

#include <sstream>

namespace tvq {

std::string monitorMessage(const std::string& type, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    Poco::JSON::Object object(true); // "type" first
    object.set("type", type);
    for (const auto& [key, value] : pairs)
        object.set(key, value);
    std::ostringstream out;
    object.stringify(out);
    return out.str();
}

} // namespace tvq
