#pragma once
// Takes a tree answered from an earlier read apart: the tree as that read built it, and the
// time of the read that the info entry opening its device object gives.

#include "support/CompactJson.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeParser.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Timestamp.h>

#include <string>

namespace tvq::test {

struct EarlierRead {
    bool found = false;    // the device object at the root opens with the entry
    std::string tree;      // compact JSON of the tree without it
    Poco::Timestamp readAt{0}; // whole seconds
};

inline EarlierRead splitEarlierRead(Poco::JSON::Array::Ptr tree) {
    static const std::string kPrefix = "earlier answer, read at ";
    static const std::string kSuffix = "; a new read is under way";
    EarlierRead result;
    result.tree = compactJson(tree);
    if (!tree || tree->size() == 0) return result;
    const Poco::JSON::Object::Ptr device = tree->getObject(0);
    const Poco::JSON::Array::Ptr children = device ? device->getArray("children") : nullptr;
    if (!children || children->size() == 0) return result;
    const Poco::JSON::Object::Ptr first = children->getObject(0);
    const std::string name = first ? first->optValue<std::string>("name", "") : "";
    if (!first || first->optValue<std::string>("type", "") != "info" || name.rfind(kPrefix, 0) != 0 ||
        name.size() < kPrefix.size() + kSuffix.size() ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return result;
    const std::string time = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    int zone = 0;
    Poco::DateTime parsed;
    if (!Poco::DateTimeParser::tryParse(Poco::DateTimeFormat::ISO8601_FORMAT, time, parsed, zone)) return result;
    // A deep copy of the root device without the entry; the tree handed in stays as it is.
    Poco::JSON::Array::Ptr rest = new Poco::JSON::Array(*tree);
    Poco::JSON::Object::Ptr bare = new Poco::JSON::Object(*device);
    Poco::JSON::Array::Ptr bareChildren = new Poco::JSON::Array(*children);
    bareChildren->remove(0);
    bare->set("children", bareChildren);
    rest->set(0, bare);
    result.found = true;
    result.tree = compactJson(rest);
    result.readAt = parsed.timestamp();
    return result;
}

// A time cut to whole seconds, as the entry gives it.
inline Poco::Timestamp wholeSeconds(const Poco::Timestamp& at) {
    const Poco::Timestamp::TimeVal second = Poco::Timestamp::resolution();
    return Poco::Timestamp(at.epochMicroseconds() / second * second);
}

} // namespace tvq::test
