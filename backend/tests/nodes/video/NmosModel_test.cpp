/*
 * Checks the functions that turn IS-04 JSON into records and build the URLs and bodies of IS-05
 * writes, with no network or thread involved. Nodes are read first, because readDevices() needs
 * them to work out a Connection API. The rest covers what a write needs: splitting the path,
 * building the staged URL from that API, and the JSON body.
 */
#include "nodes/video/NmosModel.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

using namespace tvq::nodes::nmos;

namespace {

Poco::JSON::Array::Ptr array(const std::string& text) {
    return Poco::JSON::Parser().parse(text).extract<Poco::JSON::Array::Ptr>();
}

} // namespace

TEST(NmosModel, VersionChoice) {
    // Versions compare as pairs of numbers and not as text, so v1.10 beats v1.9. The slash at the
    // end is optional and is not part of the result. Input without a usable version gives an empty
    // string.
    const std::pair<const char*, const char*> cases[] = {
        {R"(["v1.0/","v1.1/","v1.2/","v1.3/"])", "v1.3"},
        {R"(["v1.3/","v1.1/"])", "v1.3"},
        {R"(["v1.9/","v1.10/"])", "v1.10"},
        {R"(["v2.0","v1.10/"])", "v2.0"},
        {R"(["v1.3","v1.3/"])", "v1.3"},               // equal pairs: the earliest stays
        {R"(["1.3/","v13/","v.1/","vx.1/","v1./"])", ""}, // no "v", no ".", no numbers
        {R"(["v1.2/", 7, null, {"v":"v9.9/"}])", "v1.2"},  // non-strings skipped
        {R"(["v99999999999.1/"])", ""},                // out of range
        {R"({"v1.3/":1})", ""},
        {"not json", ""},
        {"[]", ""},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(parseVersionList(body), expected) << body;
}

TEST(NmosModel, RecordsAndConnectionApi) {
    // Five elements make two records: the one without an id and the bare 5 are skipped. The second
    // n1 replaces the first as a whole.
    NodeMap nodes = readNodes(array(R"([{"id":"n1","href":"http://a:1/x/","label":null},
        {"id":"n2","href":"http://b:2"}, {"label":"no id"}, 5, {"id":"n1","href":"http://a:1/","hostname":"h"}])"));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes["n1"].href, "http://a:1/"); // the later element replaces the earlier
    EXPECT_EQ(nodes["n1"].hostname, "h");
    EXPECT_EQ(nodes["n1"].label, "");

    DeviceMap devices = readDevices(array(R"([
        {"id":"d1","node_id":"n1","controls":[{"type":"urn:x-nmos:control:sr-ctrl/v1.0","href":"http://c/first/"},
                                               {"type":"urn:x-nmos:control:sr-ctrl","href":"http://c/second/"}]},
        {"id":"d2","node_id":"n2","controls":"not a list"},
        {"id":"d3","node_id":"n1"},
        {"id":"d4","node_id":"n9"},
        {"id":"","node_id":"n1"}])"), nodes);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices["d1"].connection_api, "http://c/first/");
    EXPECT_EQ(devices["d2"].connection_api, "http://b:2/x-nmos/connection/v1.1/");
    EXPECT_EQ(devices["d3"].connection_api, "http://a:1/x-nmos/connection/v1.1/");
    EXPECT_EQ(devices["d4"].connection_api, "");

    // A field that is not a string is kept as its JSON text, so the number 3 becomes "3".
    SenderMap senders = readSenders(array(R"([{"id":"s","flow_id":{"a":[1,2]},"device_id":3}])"));
    EXPECT_EQ(senders["s"].flow_id, R"({"a":[1,2]})");
    EXPECT_EQ(senders["s"].device_id, "3");
}

TEST(NmosModel, PathsUrlsAndBodies) {
    std::string kind, id, leaf;
    EXPECT_TRUE(splitResourcePath("/senders/s1/master_enable", kind, id, leaf));
    EXPECT_EQ(kind + "|" + id + "|" + leaf, "senders|s1|master_enable");
    // Only the first two slashes between parts split the path; the leaf takes all that is left.
    EXPECT_TRUE(splitResourcePath("receivers/r1/a/b", kind, id, leaf));
    EXPECT_EQ(leaf, "a/b");
    for (const char* bad : {"/senders/s1", "/senders//x", "//s1/x", "/senders/s1/", "senders"})
        EXPECT_FALSE(splitResourcePath(bad, kind, id, leaf)) << bad;

    std::string url, error;
    EXPECT_TRUE(buildStagedUrl("http://h/x-nmos/connection/v1.1/", "senders", "s1", url, error));
    EXPECT_EQ(url, "http://h/x-nmos/connection/v1.1/single/senders/s1/staged");
    // The id is encoded as one path segment, so its slashes become %2F and the ".." between them
    // stays plain text.
    EXPECT_TRUE(buildStagedUrl("http://h/c", "receivers", "a b?c#d/../e", url, error));
    EXPECT_EQ(url, "http://h/c/single/receivers/a%20b%3Fc%23d%2F..%2Fe/staged");
    EXPECT_FALSE(buildStagedUrl("", "senders", "s1", url, error));
    // Dots are not encoded, so an id of just ".." would act as a step up in the path and is
    // refused. Line breaks are refused as well.
    EXPECT_FALSE(buildStagedUrl("http://h/", "senders", "..", url, error));
    EXPECT_FALSE(buildStagedUrl("http://h/", "senders", "s\r\n1", url, error));

    EXPECT_EQ(masterEnableBody(true), R"({"master_enable":true})");
    EXPECT_EQ(masterEnableBody(false), R"({"master_enable":false})");
    EXPECT_EQ(senderIdBody(""), R"({"sender_id":null})");
    // Each value must survive the trip through the parser unchanged and remain the only key. The
    // last would open an "activation" object if its quotes were not escaped.
    for (const std::string value : {"plain", "q\"uote", "back\\slash", "ctl\n\x01", "\",\"activation\":{"}) {
        auto parsed = Poco::JSON::Parser().parse(senderIdBody(value)).extract<Poco::JSON::Object::Ptr>();
        EXPECT_EQ(parsed->size(), 1u) << value;
        EXPECT_EQ(parsed->getValue<std::string>("sender_id"), value);
    }
}
