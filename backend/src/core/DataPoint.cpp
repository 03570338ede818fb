#include "core/DataPoint.h"

#include <ctime>

namespace tvq {

std::string valueText(const Poco::Dynamic::Var& value) {
    if (value.isEmpty()) return {};
    try {
        return value.convert<std::string>();
    } catch (...) {
        return {};
    }
}

namespace {

std::string localTimeText(const Poco::Timestamp& ts) {
    const std::time_t seconds = static_cast<std::time_t>(ts.epochMicroseconds() / 1000000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

} // namespace

Poco::JSON::Object::Ptr dataPointToJson(const DataPoint& dp) {
    Poco::JSON::Object::Ptr obj = new Poco::JSON::Object;  // sorted keys
    obj->set("active", dp.active);
    obj->set("code", dp.code);
    obj->set("destination", dp.destination);
    obj->set("id", dp.idText());
    obj->set("ip", dp.ip);
    obj->set("lastFired", static_cast<Poco::Int64>(dp.lastFired.epochMicroseconds() / 1000000));
    obj->set("logEnabled", dp.logEnabled);
    obj->set("mode", dp.mode);
    obj->set("name", dp.name);
    obj->set("path", dp.path);
    obj->set("protocol", dp.protocol);
    obj->set("sentValue", dp.sentValue);
    obj->set("updatedAt", localTimeText(dp.updatedAt));
    obj->set("url", dp.url());
    obj->set("value", valueText(dp.value));
    obj->set("variable", dp.variable);
    return obj;
}

Poco::JSON::Array::Ptr dataPointsToJson(const std::vector<DataPoint>& list) {
    Poco::JSON::Array::Ptr arr = new Poco::JSON::Array;
    for (const auto& dp : list) arr->add(dataPointToJson(dp));
    return arr;
}

} // namespace tvq
