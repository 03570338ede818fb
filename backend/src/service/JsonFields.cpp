/*
 * Both readers turn each failure, a throwing conversion included, into the caller's default.
 */
#include "service/JsonFields.h"

namespace tvq {

std::string jsonStringOr(const Poco::JSON::Object::Ptr& obj, const std::string& key,
                         const std::string& def) {
    try {
        if (!obj || !obj->has(key)) return def;
        Poco::Dynamic::Var v = obj->get(key);
        // A member that is present but null passes has() and yields an empty value.
        if (v.isEmpty()) return def;
        return v.convert<std::string>();
    } catch (...) {
        return def;
    }
}

long long jsonIntOr(const Poco::JSON::Object::Ptr& obj, const std::string& key, long long def) {
    try {
        if (!obj || !obj->has(key)) return def;
        Poco::Dynamic::Var v = obj->get(key);
        if (v.isEmpty()) return def;
        // Text that is no number throws here and ends in the default.
        return v.convert<Poco::Int64>();
    } catch (...) {
        return def;
    }
}

}  // namespace tvq
