#pragma once
#include <Poco/Dynamic/Var.h>
#include <Poco/Timestamp.h>
#include <Poco/UUID.h>

#include <ctime>
#include <string>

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
    // Why the node refused to subscribe this entry's source; empty while it is subscribed or
    // not yet tried. The service's running state: never stored, exported or imported.
    std::string subscribeError;
    // The value as a person last set it (REST, import, the database at start-up), held apart
    // only once a device or rule wrote over it: what the database keeps, never a live value.
    bool liveWritten = false;
    std::string edited;

    // A device's, rule's or script's value: the person's stays as it was.
    void setLiveValue(const Poco::Dynamic::Var& live);
    // A person's value: live and kept alike.
    void setEditedValue(const Poco::Dynamic::Var& set);
    // The person's value as text (the live one while nothing wrote over it).
    std::string editedText() const;

    // Canonical 36-character lower-case form of the id (as Poco::UUID::toString writes it).
    std::string idText() const;
    // Source address as text: protocol "://" ip path.
    std::string url() const { return protocol + "://" + ip + path; }
};

// A store value as text: empty for an empty value or one that does not convert;
// booleans become "true" / "false".
std::string valueText(const Poco::Dynamic::Var& value);

class JsonTextWriter;

// Writes entries as JSON objects, members in ascending byte order: active, code,
// destination, id, ip, lastFired (seconds), logEnabled, mode, name, path, protocol,
// sentValue, subscribeError (only while the source's subscribe is refused), updatedAt (local
// "%Y-%m-%d %H:%M:%S"), url, value, variable.
// One writer serves a whole list: it keeps the last local time text, since the entries
// of a snapshot mostly share a few update seconds.
class DataPointJsonWriter {
public:
    explicit DataPointJsonWriter(JsonTextWriter& out) : out_(out) {}
    void write(const DataPoint& dp);

private:
    const std::string& localTimeText(const Poco::Timestamp& ts);

    JsonTextWriter& out_;
    std::time_t timeSecond_ = 0;
    bool timeKnown_ = false;
    std::string timeText_;
};

// One entry as compact JSON text.
std::string dataPointJson(const DataPoint& dp);

} // namespace tvq
