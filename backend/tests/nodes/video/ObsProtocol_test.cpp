/*
 * Pins down the exact text the OBS protocol helpers produce and the errors they raise, without a
 * socket or a running OBS. Frames are written as JSON literals, parsed with parseJsonObject,
 * passed to the helper under test, and compared as compact text or by exception message. The later
 * tests cover request frames, the reading of op, and the mapping between OBS names and dashed path
 * segments.
 */
#include "nodes/common/ParseJsonObject.h"
#include "nodes/video/ObsProtocol.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace tvq::nodes;

namespace {

// Without indentation a whole frame compares as one string. The expected literals list their keys
// alphabetically, which is how a Poco JSON object stores them unless told to keep insertion order.
std::string compact(const Poco::JSON::Object::Ptr& object) {
    std::ostringstream out;
    object->stringify(out);
    return out.str();
}

} // namespace

TEST(ObsAuth, KnownAnswers) {
    EXPECT_EQ(sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    // The order is password, salt, challenge; the handshake test below relies on the same order.
    EXPECT_EQ(computeObsAuth("supersecretpassword", "lM3MkjlwJWiUj5dS0ybMDgWBctciSHY4B5sXIx3uuxQ=",
                             "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY="),
              "1Ct943GAT+6YQUUX47Ia/ncufilbe6+oD6lY+5kaCu4=");
}

TEST(ObsHandshake, IdentifyAndItsRefusals) {
    struct Case {
        const char* hello;
        const char* password;
        const char* identify; // compact JSON, or nullptr when refused
        const char* error;
    };
    // A missing op passes as Hello, while op 2 is refused. A 'd' without rpcVersion is answered
    // with 1, and an offered 2 is answered with 2. A password the server did not ask for is left
    // out of the answer.
    const std::vector<Case> cases = {
        {R"({"op":0,"d":{"rpcVersion":1}})", "", R"({"d":{"eventSubscriptions":1102,"rpcVersion":1},"op":1})", ""},
        {R"({"op":0,"d":{}})", "pw", R"({"d":{"eventSubscriptions":1102,"rpcVersion":1},"op":1})", ""},
        {R"({"d":{"rpcVersion":2,"authentication":{"challenge":"c","salt":"s"}}})", "pw", "with-auth", ""},
        {R"({"op":2,"d":{}})", "", nullptr, "OBS: expected Hello"},
        {R"({"op":0})", "", nullptr, "OBS: Hello frame missing 'd' object"},
        {R"({"op":0,"d":5})", "", nullptr, "OBS: Hello frame missing 'd' object"},
        {R"({"op":0,"d":{"authentication":{"challenge":"c","salt":"s"}}})", "", nullptr,
         "OBS: server requires authentication, but no password configured"},
        {R"({"op":0,"d":{"authentication":"x"}})", "pw", nullptr,
         "OBS: malformed authentication challenge (not an object)"},
        {R"({"op":0,"d":{"authentication":{"challenge":"c"}}})", "pw", nullptr,
         "OBS: malformed authentication challenge"},
    };
    for (const auto& c : cases) {
        const auto hello = parseJsonObject(c.hello);
        if (c.identify == nullptr) {
            try {
                obsIdentify(hello, c.password, kObsEventSubscriptions);
                // Reached only if nothing was thrown. It records the failure without leaving the
                // loop, so the remaining rows still run.
                ADD_FAILURE() << c.hello;
            } catch (const Poco::Exception& e) {
                EXPECT_EQ(e.message(), c.error) << c.hello;
            }
            continue;
        }
        const auto identify = obsIdentify(hello, c.password, kObsEventSubscriptions);
        // A marker, not JSON: the expected digest is computed from the row's salt "s" and
        // challenge "c" instead of being pasted in.
        if (std::string(c.identify) == "with-auth") {
            EXPECT_EQ(identify->getObject("d")->getValue<int>("rpcVersion"), 2);
            EXPECT_EQ(identify->getObject("d")->getValue<std::string>("authentication"), computeObsAuth("pw", "s", "c"));
        } else {
            EXPECT_EQ(compact(identify), c.identify) << c.hello;
        }
    }
    try {
        obsIdentify(nullptr, "", 1);
        ADD_FAILURE();
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "OBS: no Hello frame");
    }
    EXPECT_NO_THROW(checkObsIdentified(parseJsonObject(R"({"op":2,"d":{}})")));
    EXPECT_THROW(checkObsIdentified(parseJsonObject(R"({"op":7})")), Poco::Exception);
    EXPECT_THROW(checkObsIdentified(nullptr), Poco::Exception);
}

TEST(ObsMessages, RequestAndOp) {
    // A null data object leaves the member out of the frame altogether instead of writing null.
    EXPECT_EQ(compact(buildObsRequest("GetSceneList", "1", nullptr)),
              R"({"d":{"requestId":"1","requestType":"GetSceneList"},"op":6})");
    // An op that is not a number reads as "no op" and does not throw.
    EXPECT_EQ(readObsOp(parseJsonObject(R"({"op":"x"})")), std::nullopt);
    EXPECT_EQ(readObsOp(parseJsonObject(R"({"op":5})")), 5);
}

TEST(ObsNames, PrefixDashesAndResolution) {
    // The longer prefix has to win, otherwise "-Studio/streaming" would be left. The match is on
    // text, not on whole segments, so "/OBSX" gives "X".
    EXPECT_EQ(stripObsPrefix("/OBS-Studio/streaming"), "/streaming");
    EXPECT_EQ(stripObsPrefix("/OBS/streaming"), "/streaming");
    EXPECT_EQ(stripObsPrefix("/OBSX"), "X");
    EXPECT_EQ(stripObsPrefix("/other"), "/other");

    // A run of whitespace, Unicode spaces included, becomes one dash, also at the start. A
    // sequence cut off in the middle and accented letters pass through byte for byte.
    const std::vector<std::pair<std::string, std::string>> dashes = {
        {"Mic Aux", "Mic-Aux"},
        {"a \t b", "a-b"},
        {" lead", "-lead"},
        {"no\xC2\xA0" "break", "no-break"},
        {"ideo\xE3\x80\x80" "space", "ideo-space"},
        {"thin\xE2\x80\x89\xE2\x80\xAF" "x", "thin-x"},
        {"cut\xE2\x80", "cut\xE2\x80"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& [name, dashed] : dashes) EXPECT_EQ(dashedSegment(name), dashed) << name;

    std::string name;
    // "Mic Aux" collides with the literal "Mic-Aux", both "Desk" names dash to "Desk-Mic", and
    // "Solo Cam" has a dashed form of its own.
    const std::vector<std::string> inputs = {"Mic Aux", "Mic-Aux", "Desk  Mic", "Desk Mic", "Solo Cam"};
    // A literal match wins, although "Mic Aux" dashes to the same segment.
    EXPECT_EQ(resolveSegment(inputs, "Mic-Aux", name), SegmentMatch::Exact);
    EXPECT_EQ(name, "Mic-Aux");
    EXPECT_EQ(resolveSegment(inputs, "Desk-Mic", name), SegmentMatch::Ambiguous);
    EXPECT_EQ(resolveSegment(inputs, "Solo-Cam", name), SegmentMatch::Dashed);
    EXPECT_EQ(name, "Solo Cam");
    EXPECT_EQ(resolveSegment(inputs, "Nobody", name), SegmentMatch::None);
    EXPECT_EQ(resolveSegment({}, "Solo-Cam", name), SegmentMatch::None);
    EXPECT_EQ(alternateSegment(inputs, "Mic Aux"), ""); // its dashed form is another input's name
    EXPECT_EQ(alternateSegment(inputs, "Solo Cam"), "Solo-Cam");
    // This name already equals its dashed form, so there is no second spelling to offer.
    EXPECT_EQ(alternateSegment(inputs, "Mic-Aux"), "");
}
