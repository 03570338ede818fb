#pragma once
#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Timestamp.h>
#include <Poco/UUID.h>

#include <string>
#include <vector>

namespace tvq {

// One entry of the value store: a rule, a stored value or a subscription. The kind of an
// entry is the list of the store that holds it, so it carries no kind of its own.
struct DataPoint {
    Poco::UUID id;               // nil until the store assigns one
    std::string name;            // display name; a rule's name
    std::string protocol;        // source address: protocol, ip and path
    std::string ip;
    std::string path;
    Poco::Dynamic::Var value;    // last value of the source
    Poco::Timestamp updatedAt;   // time of the last change (construction time by default)
    std::string variable;        // store entries: "var00001", ...
    std::string destination;     // rules: where the result is written
    std::string mode = "1:1";    // rules: "1:1", "string", "lua" or "js"
    std::string code;            // rules: template or script
    bool active = false;         // rules: fires only when true
    bool logEnabled = false;     // rules: firing writes an internal syslog entry
    std::string sentValue;       // rules: last value written to the destination
    Poco::Timestamp lastFired{0};// rules: last firing, 0 = never

    // Canonical 36-character lower-case form of the id.
    std::string idText() const { return id.toString(); }
    // Source address as text: protocol "://" ip path.
    std::string url() const { return protocol + "://" + ip + path; }
};

// A store value as text: empty for an empty value or one that does not convert;
// booleans become "true" / "false".
std::string valueText(const Poco::Dynamic::Var& value);

// JSON view of one entry (keys in ascending byte order): active, code, destination, id, ip,
// lastFired (seconds), logEnabled, mode, name, path, protocol, sentValue, updatedAt (local
// "%Y-%m-%d %H:%M:%S"), url, value, variable.
Poco::JSON::Object::Ptr dataPointToJson(const DataPoint& dp);
Poco::JSON::Array::Ptr dataPointsToJson(const std::vector<DataPoint>& list);

} // namespace tvq
