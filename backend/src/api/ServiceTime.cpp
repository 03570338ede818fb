/*
 * Builds the JSON object for one instant in the service's local zone; text, offset and
 * abbreviation all come from the same passed time, so they agree across daylight saving changes.
 */
#include "api/ServiceTime.h"

#include "automation/LocalTimeText.h"

namespace tvq {

Poco::JSON::Object::Ptr serviceTimeJson(int64_t now) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    const std::string abbreviation = localZoneAbbreviation(now);
    const std::string zone = localZoneName();
    obj->set("abbreviation", abbreviation);
    obj->set("now", isoLocalTime(now));
    obj->set("offset", localOffsetText(now));
    obj->set("offsetSeconds", localOffsetSeconds(now));
    obj->set("zone", zone.empty() ? abbreviation : zone);
    return obj;
}

}  // namespace tvq
