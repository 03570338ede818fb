/*
 * Checks the defaults of a DataPoint, its id and value texts, and the JSON document written for
 * it. One test compares the document byte for byte; the others build the same entry with POCO,
 * pass both documents through one parser and writer, and compare the results. That comparison
 * ignores differences in escaping but still catches a wrong member, order or value. The JSON tests
 * that expect a fixed updatedAt set the time zone to UTC first, since it is written as local time.
 */
#include "core/DataPoint.h"

#include "core/JsonTextWriter.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>
#include <Poco/UUIDGenerator.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

using namespace tvq;

TEST(DataPoint, Defaults) {
    DataPoint dp;
    EXPECT_TRUE(dp.id.isNull());
    EXPECT_EQ(dp.mode, "1:1");
    EXPECT_FALSE(dp.active);
    EXPECT_FALSE(dp.logEnabled);
    EXPECT_EQ(dp.lastFired.epochMicroseconds(), 0);
    EXPECT_TRUE(dp.value.isEmpty());
}

TEST(DataPoint, IdTextIsPocosCanonicalForm) {
    std::vector<Poco::UUID> ids = {Poco::UUID(), Poco::UUID("ffffffff-ffff-ffff-ffff-ffffffffffff"),
                                   Poco::UUID("0f8fad5b-d9cb-469f-a165-70867728950e"),
                                   Poco::UUID("01234567-89ab-cdef-0123-456789abcdef")};
    for (int i = 0; i < 100; ++i) ids.push_back(Poco::UUIDGenerator::defaultGenerator().createRandom());
    // The fixed ids cover all zeros, all ones and every hex digit; the random ones guard against a
    // mistake tied to one byte position.
    for (const Poco::UUID& id : ids) {
        DataPoint dp;
        dp.id = id;
        EXPECT_EQ(dp.idText(), id.toString());
    }
}

TEST(DataPoint, ValueText) {
    EXPECT_EQ(valueText(Poco::Dynamic::Var()), "");
    EXPECT_EQ(valueText(Poco::Dynamic::Var(std::string("abc"))), "abc");
    EXPECT_EQ(valueText(Poco::Dynamic::Var(42)), "42");
    EXPECT_EQ(valueText(Poco::Dynamic::Var(true)), "true");
    EXPECT_EQ(valueText(Poco::Dynamic::Var(false)), "false");
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;
    obj->set("a", 1);
    // JSON values from the REST API keep their JSON text.
    EXPECT_NE(valueText(Poco::Dynamic::Var(obj)).find("\"a\""), std::string::npos);
}

TEST(DataPoint, JsonHasSortedKeysAndFormats) {
    // tzset makes the C library take up the changed TZ. Without it the expected 14:05:09 would
    // depend on the machine's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    DataPoint dp;
    Poco::UUID id("0f8fad5b-d9cb-469f-a165-70867728950e");
    dp.id = id;
    dp.name = "Fader";
    dp.protocol = "node";
    dp.ip = "1234";
    dp.path = "/a/b";
    dp.updatedAt = Poco::Timestamp(static_cast<Poco::Int64>(1772373909) * 1000000 + 123456);  // 2026-03-01 14:05:09
    // The fraction is one microsecond short of the next second, yet lastFired must come out as
    // 1772373909: seconds are cut off, not rounded.
    dp.lastFired = Poco::Timestamp(static_cast<Poco::Int64>(1772373909) * 1000000 + 999999);
    dp.variable = "var00001";

    EXPECT_EQ(dataPointJson(dp),
              R"({"active":false,"code":"","destination":"","id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
              R"("ip":"1234","lastFired":1772373909,"logEnabled":false,"mode":"1:1","name":"Fader",)"
              R"("path":"/a/b","protocol":"node","sentValue":"","updatedAt":"2026-03-01 14:05:09",)"
              R"("url":"node://1234/a/b","value":"","variable":"var00001"})");
    // An entry that never fired has a zero timestamp, which is written as the number 0 and not
    // left out.
    EXPECT_NE(dataPointJson(DataPoint()).find(R"("lastFired":0,)"), std::string::npos);
}

namespace {

// The entry as the service wrote it before it had its own writer: one POCO object per entry,
// stringified. The writer must give the same document.
std::string pocoForm(const DataPoint& dp, const Poco::Dynamic::Var& shownValue) {
    // A POCO object built without the order option keeps its keys sorted, so the order of the set
    // calls doesn't matter.
    Poco::JSON::Object obj;
    obj.set("active", dp.active);
    obj.set("code", dp.code);
    obj.set("destination", dp.destination);
    obj.set("id", dp.idText());
    obj.set("ip", dp.ip);
    obj.set("lastFired", static_cast<Poco::Int64>(dp.lastFired.epochMicroseconds() / 1000000));
    obj.set("logEnabled", dp.logEnabled);
    obj.set("mode", dp.mode);
    obj.set("name", dp.name);
    obj.set("path", dp.path);
    obj.set("protocol", dp.protocol);
    obj.set("sentValue", dp.sentValue);
    // Fixed text for the timestamp that entryWithTexts sets, so entries passed in must carry that
    // time and the test must run in UTC.
    obj.set("updatedAt", std::string("2026-03-01 14:05:09"));
    obj.set("url", dp.url());
    // Passed separately because the document carries the value as text: an entry holding the
    // number 42 shows the string "42".
    obj.set("value", shownValue);
    obj.set("variable", dp.variable);
    std::ostringstream out;
    obj.stringify(out);
    return out.str();
}

// Parsed with member order kept, then written again by one writer: equal results mean the
// same members in the same order with the same values.
std::string normalised(const std::string& json) {
    // The true keeps members in the order read. Without it both documents would come out sorted
    // and a wrong order in the writer would go unnoticed.
    Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(true));
    std::ostringstream out;
    parser.parse(json).extract<Poco::JSON::Object::Ptr>()->stringify(out);
    return out.str();
}

// Puts the same text into every text field and the value, so each place where the writer escapes a
// string meets it. The url is covered too, being built from protocol, ip and path.
DataPoint entryWithTexts(const std::string& text) {
    DataPoint dp;
    dp.id = Poco::UUID("0f8fad5b-d9cb-469f-a165-70867728950e");
    dp.updatedAt = Poco::Timestamp(static_cast<Poco::Int64>(1772373909) * 1000000);
    dp.lastFired = Poco::Timestamp(static_cast<Poco::Int64>(1772373909) * 1000000);
    dp.name = dp.protocol = dp.ip = dp.path = dp.variable = dp.destination = dp.mode = dp.code = dp.sentValue = text;
    dp.value = text;
    dp.active = dp.logEnabled = true;
    return dp;
}

}  // namespace

TEST(DataPoint, JsonMatchesThePocoFormForTrickyTexts) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string text;
        std::string shown;  // the text as the document carries it
    };
    // Each byte that is not part of valid UTF-8 becomes its own U+FFFD: the cut-off pair E2 82
    // gives two, the surrogate ED A0 80 three. Valid bytes next to it stay, as the A after C3
    // does. The NUL case passes a length because a plain literal would end at the NUL, and some
    // literals are split so a hex escape does not take in the next letter.
    const Case cases[] = {
        {"empty", "", ""},
        {"quotes and backslashes", R"(say "hi" \ C:\path\ \"x\")", R"(say "hi" \ C:\path\ \"x\")"},
        {"slash", "a/b</script>", "a/b</script>"},
        {"control characters", "\b\f\n\r\t\x01\x1f\x7f", "\b\f\n\r\t\x01\x1f\x7f"},
        {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"non-ASCII UTF-8", "Grüße ñ € 日本 \xF0\x9F\x8E\x9A", "Grüße ñ € 日本 \xF0\x9F\x8E\x9A"},
        {"stray byte", "a\xFF" "b", "a" + fffd + "b"},
        {"lead byte before ASCII", "x\xC3" "A", "x" + fffd + "A"},
        {"cut off at the end", "tr\xE2\x82", "tr" + fffd + fffd},
        {"lone continuation", "\x80", fffd},
        {"overlong slash", "\xC0\xAF", fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"Latin-1 text", "caf\xE9", "caf" + fffd},
    };
    for (const auto& c : cases) {
        const std::string written = dataPointJson(entryWithTexts(c.text));
        // Checked on the raw output, before parsing and rewriting could change any bytes.
        EXPECT_TRUE(isUtf8(written)) << c.what;
        // The POCO side gets the already repaired text, so the expected result does not depend on
        // how POCO treats invalid bytes.
        EXPECT_EQ(normalised(written), normalised(pocoForm(entryWithTexts(c.shown), c.shown))) << c.what;
    }
}

TEST(DataPoint, JsonValueTextsMatchThePocoForm) {
    setenv("TZ", "UTC", 1);
    tzset();
    Poco::JSON::Object::Ptr object = new Poco::JSON::Object;
    object->set("k", std::string("q\"v"));
    // Covers an empty value, an integer, a negative fraction, a bool and a nested object, whose
    // JSON text holds quotes and a backslash that must be escaped again inside the string.
    const Poco::Dynamic::Var values[] = {Poco::Dynamic::Var(), Poco::Dynamic::Var(42), Poco::Dynamic::Var(-1.5),
                                         Poco::Dynamic::Var(true), Poco::Dynamic::Var(object)};
    for (const auto& value : values) {
        DataPoint dp = entryWithTexts("t");
        dp.value = value;
        EXPECT_EQ(normalised(dataPointJson(dp)), normalised(pocoForm(dp, valueText(value)))) << valueText(value);
    }
}
