#include "storage/ConfigSource.h"
#include "storage/CompactJson.h"

#include <Poco/JSON/Array.h>

namespace tvq {

namespace {

// The members whose lists stay in the compact tree.
bool isEntryList(std::string_view key)
{
    return key == "nodes" || key == "variables" || key == "rules" || key == "scheduledTasks" ||
           key == "routingGroups" || key == "globalVars";
}

} // namespace

bool PocoConfigSource::list(const std::string& key, std::size_t& count) const
{
    if (!document_.has(key))
        return false;
    const Poco::Dynamic::Var value = document_.get(key);
    if (value.type() != typeid(Poco::JSON::Array::Ptr))
        return false;
    const Poco::JSON::Array::Ptr array = value.extract<Poco::JSON::Array::Ptr>();
    if (!array)
        return false;
    count = array->size();
    return true;
}

Poco::JSON::Object::Ptr PocoConfigSource::entry(const std::string& key, std::size_t index) const
{
    const Poco::JSON::Array::Ptr array = document_.getArray(key);
    return array ? array->getObject(static_cast<unsigned>(index)) : nullptr;
}

CompactConfigSource::CompactConfigSource(rapidjson::Document tree)
    : tree_(std::move(tree)), members_(new Poco::JSON::Object)
{
    readMembers(tree_);
}

CompactConfigSource::CompactConfigSource(rapidjson::Document tree, const rapidjson::Value& document)
    : tree_(std::move(tree)), members_(new Poco::JSON::Object)
{
    readMembers(document);
}

void CompactConfigSource::readMembers(const rapidjson::Value& document)
{
    // Member by member in document order, so a repeated name ends with its last value.
    for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m) {
        const std::string key(memberName(m->name));
        if (isEntryList(key) && m->value.IsArray()) {
            lists_[key] = &m->value;
            members_->remove(key);
        } else {
            members_->set(key, toPocoValue(m->value));
            lists_.erase(key);
        }
    }
}

bool CompactConfigSource::list(const std::string& key, std::size_t& count) const
{
    const auto it = lists_.find(key);
    if (it == lists_.end())
        return false;
    count = it->second->Size();
    return true;
}

Poco::JSON::Object::Ptr CompactConfigSource::entry(const std::string& key, std::size_t index) const
{
    const auto it = lists_.find(key);
    if (it == lists_.end() || index >= it->second->Size())
        return nullptr;
    const rapidjson::Value& value = (*it->second)[static_cast<rapidjson::SizeType>(index)];
    if (!value.IsObject())
        return nullptr;
    return toPocoValue(value).extract<Poco::JSON::Object::Ptr>();
}

} // namespace tvq
