/*
 * Turns store entries into text and JSON, and keeps a person's value apart from live ones. The
 * first live write saves the person's text, a new edit drops that copy, and editedText picks
 * whichever applies. The JSON writer appends to the output it was given, so one writer and its
 * cached time text can serve many entries.
 */
#include "core/DataPoint.h"

#include "core/JsonTextWriter.h"

namespace tvq {

// Every firing names its rule by this text: one pass over the id's 16 bytes instead of
// Poco's digit pairs appended one at a time.
std::string DataPoint::idText() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char bytes[16];
    id.copyTo(reinterpret_cast<char*>(bytes)); // time low, mid, high; clock sequence; node: as written
    std::string text(36, '-');
    std::size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        // The text starts as all dashes, and skipping a place leaves one standing: byte 4 goes to
        // positions 9 and 10, after the dash at 8.
        if (i == 4 || i == 6 || i == 8 || i == 10) ++at; // the dashes
        text[at++] = kDigits[bytes[i] >> 4];
        text[at++] = kDigits[bytes[i] & 0x0f];
    }
    return text;
}

std::string valueText(const Poco::Dynamic::Var& value) {
    if (value.isEmpty()) return {};
    // A value that cannot be converted throws; caught here, it becomes empty text and does not end
    // the JSON of its entry.
    try {
        return value.convert<std::string>();
    } catch (...) {
        return {};
    }
}

void DataPoint::setLiveValue(const Poco::Dynamic::Var& live) {
    // Only the first live write after an edit saves the text: with 5 edited, then 7 and 9 live,
    // edited stays "5". Without the flag the 9 would replace it with "7".
    if (!liveWritten) {
        edited = valueText(value);
        liveWritten = true;
    }
    value = live;
}

void DataPoint::setEditedValue(const Poco::Dynamic::Var& set) {
    value = set;
    liveWritten = false;
    edited.clear();
}

std::string DataPoint::editedText() const { return liveWritten ? edited : valueText(value); }

const std::string& DataPointJsonWriter::localTimeText(const Poco::Timestamp& ts) {
    const std::time_t seconds = static_cast<std::time_t>(ts.epochMicroseconds() / 1000000);
    // The flag is needed because second 0 is a real time and also the initial timeSecond_.
    if (timeKnown_ && seconds == timeSecond_) return timeText_;
    timeText_.clear();
    std::tm local{};
    if (localtime_r(&seconds, &local)) {
        char buf[32];
        timeText_.assign(buf, std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local));
    }
    timeSecond_ = seconds;
    timeKnown_ = true;
    return timeText_;
}

void DataPointJsonWriter::write(const DataPoint& dp) {
    // Nothing here sorts the keys, so a new member must be written at its place in byte order.
    out_.startObject();
    out_.key("active");
    out_.boolean(dp.active);
    out_.key("code");
    out_.text(dp.code);
    out_.key("destination");
    out_.text(dp.destination);
    out_.key("id");
    out_.text(dp.idText());
    out_.key("ip");
    out_.text(dp.ip);
    out_.key("lastFired");
    out_.integer(dp.lastFired.epochMicroseconds() / 1000000);
    out_.key("logEnabled");
    out_.boolean(dp.logEnabled);
    out_.key("mode");
    out_.text(dp.mode);
    out_.key("name");
    out_.text(dp.name);
    out_.key("path");
    out_.text(dp.path);
    out_.key("protocol");
    out_.text(dp.protocol);
    out_.key("sentValue");
    out_.text(dp.sentValue);
    if (!dp.subscribeError.empty()) {
        out_.key("subscribeError");
        out_.text(dp.subscribeError);
    }
    out_.key("updatedAt");
    out_.text(localTimeText(dp.updatedAt));
    out_.key("url");
    out_.text(dp.url());
    out_.key("value");
    out_.text(valueText(dp.value));
    out_.key("variable");
    out_.text(dp.variable);
    out_.endObject();
}

std::string dataPointJson(const DataPoint& dp) {
    JsonTextWriter out;
    DataPointJsonWriter(out).write(dp);
    return out.take();
}

} // namespace tvq
