/*
 * Checks the helpers that translate between node texts and the JSON of the DHD control protocol:
 * typing a value to be set, cutting a node path down to a device path, judging replies, walking
 * nested objects and reading level channels. No connection is involved: JSON literals become
 * objects through parse(), and results are compared as plain values or serialized text. Most tests
 * run a table of inputs and stream the input into the failure message, so a broken row can be
 * identified. Null pointers, wrong types and numbers out of range are part of the expected
 * behaviour and have to give an empty or default result.
 */
#include "nodes/console/DhdProtocol.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace tvq::nodes;

namespace {

// The root must be a JSON object: extract throws for an array or a bare value, which fails the
// calling test.
Poco::JSON::Object::Ptr parse(const std::string& text) {
    Poco::JSON::Parser parser;
    return parser.parse(text).extract<Poco::JSON::Object::Ptr>();
}

// Serializing makes the chosen type visible, since a number or boolean appears bare and a string
// in quotes.
std::string payloadJson(const std::string& value) {
    Poco::JSON::Object object;
    object.set("p", typedSetPayload(value));
    std::ostringstream out;
    object.stringify(out);
    return out.str();
}

} // namespace

// A partly numeric text stays a string, so "12abc" and " 12" keep their quotes. "True" becomes a
// boolean but "TRUE" does not, and a leading plus is dropped: "+7" gives 7.
TEST(DhdProtocol, SetPayloadIsTypedOnlyFromWholeTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"true", R"({"p":true})"},      {"True", R"({"p":true})"},       {"false", R"({"p":false})"},
        {"False", R"({"p":false})"},    {"TRUE", R"({"p":"TRUE"})"},     {"on", R"({"p":"on"})"},
        {"-3", R"({"p":-3})"},          {"+7", R"({"p":7})"},            {"0.75", R"({"p":0.75})"},
        {".5", R"({"p":0.5})"},         {"1.5", R"({"p":1.5})"},         {"-10.5", R"({"p":-10.5})"},
        {"12abc", R"({"p":"12abc"})"},  {"", R"({"p":""})"},             {" 12", R"({"p":" 12"})"},
        {"nan", R"({"p":"nan"})"},      {"inf", R"({"p":"inf"})"},       {"0x10", R"({"p":"0x10"})"},
        {"+-1", R"({"p":"+-1"})"},      {"9223372036854775807", R"({"p":9223372036854775807})"},
        {"1e3", R"({"p":1000})"},       {"a \"q\"", R"({"p":"a \"q\""})"},
    };
    for (const auto& [value, json] : cases) EXPECT_EQ(payloadJson(value), json) << value;
    // Beyond 64 bits it is still a number, not a wrapped integer.
    EXPECT_TRUE(typedSetPayload("99999999999999999999").type() == typeid(double));
}

// The cut is made at the section name that comes first in the text: "/control/logics/0/audio/x" is
// kept from /control on, although /audio/ follows later. Matching depends on case, and a bare
// "/audio" with nothing after it gives an empty path.
TEST(DhdProtocol, DevicePathStartsAtTheEarliestSection) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Control API/audio/mixers/0/on", "/audio/mixers/0/on"},
        {"/Control API/control/logics/0/audio/x", "/control/logics/0/audio/x"},
        {"x/general/audio/y", "/general/audio/y"},
        {"/range/min", "/range/min"},
        {"/audio", ""},
        {"Control API/Audio/x", ""},
        {"", ""},
    };
    for (const auto& [nodePath, devicePath] : cases) EXPECT_EQ(toDevicePath(nodePath), devicePath) << nodePath;
}

// Success follows truthiness rather than a strict boolean: "yes" and a non-empty object count,
// while "0", "False", an empty object and a missing field do not.
TEST(DhdProtocol, SuccessAndErrorOfReplies) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"success":true})", true},   {R"({"success":1})", true},       {R"({"success":"TRUE"})", true},
        {R"({"success":"yes"})", true},  {R"({"success":{"a":1}})", true}, {R"({"success":[1]})", true},
        {R"({"success":false})", false}, {R"({"success":0})", false},      {R"({"success":"0"})", false},
        {R"({"success":"False"})", false}, {R"({"success":""})", false},   {R"({"success":null})", false},
        {R"({"success":{}})", false},     {R"({})", false},                 {R"({"success":0.0})", false},
    };
    for (const auto& [text, success] : cases) EXPECT_EQ(isSuccessReply(parse(text)), success) << text;
    EXPECT_FALSE(isSuccessReply(nullptr));

    EXPECT_EQ(replyErrorText(parse(R"({"error":{"message":"bad token","code":401}})")), "bad token (code 401)");
    EXPECT_EQ(replyErrorText(parse(R"({"error":{"message":"m","code":-2}})")), "m (code -2)");
    // Code 0 means no code, so nothing is appended to the message.
    EXPECT_EQ(replyErrorText(parse(R"({"error":{"message":"m","code":0}})")), "m");
    // Without a message the text stays empty, even though a code is present.
    EXPECT_EQ(replyErrorText(parse(R"({"error":{"code":"x"}})")), "");
    EXPECT_EQ(replyErrorText(parse(R"({"error":"flat"})")), "");
    EXPECT_EQ(replyErrorText(nullptr), "");
    EXPECT_EQ(replyErrorCode(parse(R"({"error":{"code":1203}})")), 1203);
    EXPECT_EQ(replyErrorCode(parse(R"({"error":{"code":"1203"}})")), 1203);
    EXPECT_EQ(replyErrorCode(parse(R"({"error":{"code":"abc"}})")), 0);
    EXPECT_EQ(replyErrorCode(parse(R"({"error":[1]})")), 0);
    EXPECT_EQ(replyErrorCode(nullptr), 0);
}

TEST(DhdProtocol, ValuesAlongPaths) {
    const auto root = parse(R"({"audio":{"mixers":{"0":{"on":true,"l":[1,2]}}},"x":5})");
    EXPECT_EQ(valueAtSegments(root, {"audio", "mixers", "0", "on"}), std::optional<std::string>("true"));
    // A container comes back as JSON text with its keys sorted, hence "l" ahead of "on" despite
    // the input order.
    EXPECT_EQ(valueAtSegments(root, {"audio", "mixers", "0"}), std::optional<std::string>(R"({"l":[1,2],"on":true})"));
    EXPECT_EQ(valueAtSegments(root, {"audio", "mixers", "0", "l", "0"}), std::nullopt); // inside an array
    EXPECT_EQ(valueAtSegments(root, {"x", "y"}), std::nullopt);
    EXPECT_EQ(valueAtSegments(root, {}), std::nullopt);

    std::ostringstream out;
    wrapAlongPath(5, "/audio/levels")->stringify(out);
    EXPECT_EQ(out.str(), R"({"audio":{"levels":5}})");
    // A path without segments leaves no key to hold the value, so the result is null.
    EXPECT_TRUE(wrapAlongPath(5, "/").isNull());
}

TEST(DhdProtocol, LevelChannelsAndTexts) {
    ChannelLevel level;
    level.left = -20;
    EXPECT_EQ(formatLevelJson(7, level), R"({"channel":7,"correlation":0,"left":-20,"mode":"","name":"","right":-125})");
    level.name = "A \"B\"";
    level.left = -12.5;
    EXPECT_EQ(formatLevelJson(1, level), R"({"channel":1,"correlation":0,"left":-12.5,"mode":"","name":"A \"B\"","right":-125})");

    const std::vector<std::pair<std::string, std::optional<int>>> names = {
        {"3", 3},   {"+3", 3}, {"3a", 3}, {" 12", 12}, {"-4", -4}, {"a3", std::nullopt}, {"", std::nullopt},
        {"99999999999", std::nullopt}, {"99999999999999999999999", std::nullopt}, {"2147483647", 2147483647},
    };
    for (const auto& [name, channel] : names) EXPECT_EQ(parseChannelName(name), channel) << name;

    // A bad name or a non-object value costs only that channel.
    const auto levels = parse(R"({"1":{"_left":-1},"x":{"_left":-2},"99999999999":{},"2":5,"10":{"_left":"-12.5dB"}})");
    const auto channels = levelChannels(levels);
    ASSERT_EQ(channels.size(), 2u);
    // Of five entries two remain: "x" is no number, 99999999999 does not fit an int, and the value
    // of "2" is not an object.
    EXPECT_EQ(channels[0].first, 1);
    EXPECT_EQ(channels[1].first, 10);
    EXPECT_EQ(readChannel(channels[1].second, ChannelLevel{}).left, -12.5);

    ChannelLevel start{-1, -2, 0.5, "n", "PPM"};
    // A field that is missing, null, not a finite number or too large for a double keeps the value
    // from start; 1e400 is such an overflow.
    const auto read = readChannel(parse(R"({"_right":"none","_left":"nan","_name":null,"_correlation":"1e400"})"), start);
    EXPECT_EQ(read.left, -1);
    EXPECT_EQ(read.right, -2);
    EXPECT_EQ(read.correlation, 0.5);
    EXPECT_EQ(read.name, "n");
    EXPECT_EQ(read.mode, "PPM");

    // An empty levels object is enough, but it must be an object and the method must be update.
    EXPECT_FALSE(levelsOfUpdate(parse(R"({"method":"update","payload":{"audio":{"levels":{}}}})")).isNull());
    EXPECT_TRUE(levelsOfUpdate(parse(R"({"method":"get","payload":{"audio":{"levels":{}}}})")).isNull());
    EXPECT_TRUE(levelsOfUpdate(parse(R"({"method":"update","payload":{"audio":{"levels":[]}}})")).isNull());
    EXPECT_TRUE(levelsOfUpdate(parse(R"({"method":"update","payload":"x"})")).isNull());
}
