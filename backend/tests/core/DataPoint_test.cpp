#include "core/DataPoint.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Stringifier.h>
#include <Poco/UUIDGenerator.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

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
    dp.lastFired = Poco::Timestamp(static_cast<Poco::Int64>(1772373909) * 1000000 + 999999);
    dp.variable = "var00001";

    std::ostringstream out;
    dataPointToJson(dp)->stringify(out);
    EXPECT_EQ(out.str(),
              R"({"active":false,"code":"","destination":"","id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
              R"("ip":"1234","lastFired":1772373909,"logEnabled":false,"mode":"1:1","name":"Fader",)"
              R"("path":"/a/b","protocol":"node","sentValue":"","updatedAt":"2026-03-01 14:05:09",)"
              R"("url":"node://1234/a/b","value":"","variable":"var00001"})");

    DataPoint never;
    EXPECT_EQ(dataPointToJson(never)->getValue<Poco::Int64>("lastFired"), 0);

    auto arr = dataPointsToJson({dp, never});
    ASSERT_EQ(arr->size(), 2u);
    EXPECT_EQ(arr->getObject(0)->getValue<std::string>("name"), "Fader");
}
