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

// Entry members whose lists are read an item at a time: a routing group's subscriptions
// (hundreds of thousands in a large facility) would otherwise become one POCO tree.
const char* itemListOf(std::string_view key)
{
    return key == "routingGroups" ? "subs" : nullptr;
}

// The list member `member` of an object, when its last value is a list.
const rapidjson::Value* itemList(const rapidjson::Value& entry, const char* member)
{
    if (!member)
        return nullptr;
    const rapidjson::Value* value = lastMember(entry, member);
    return value && value->IsArray() ? value : nullptr;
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

const rapidjson::Value* CompactConfigSource::entryValue(const std::string& key, std::size_t index) const
{
    const auto it = lists_.find(key);
    if (it == lists_.end() || index >= it->second->Size())
        return nullptr;
    return &(*it->second)[static_cast<rapidjson::SizeType>(index)];
}

Poco::JSON::Object::Ptr CompactConfigSource::entry(const std::string& key, std::size_t index) const
{
    const rapidjson::Value* value = entryValue(key, index);
    if (!value || !value->IsObject())
        return nullptr;
    const char* member = itemListOf(key);
    if (!itemList(*value, member))
        return toPocoValue(*value).extract<Poco::JSON::Object::Ptr>();
    // Every member but the item list, which entryItems() hands out.
    Poco::JSON::Object::Ptr object = new Poco::JSON::Object;
    for (auto m = value->MemberBegin(); m != value->MemberEnd(); ++m) {
        const std::string name(memberName(m->name));
        if (name != member)
            object->set(name, toPocoValue(m->value));
    }
    return object;
}

bool CompactConfigSource::entryItems(const std::string& key, std::size_t index, const std::string& member,
                                     const Item& each) const
{
    const char* streamed = itemListOf(key);
    const rapidjson::Value* value = entryValue(key, index);
    if (!streamed || member != streamed || !value || !value->IsObject())
        return false;
    const rapidjson::Value* items = itemList(*value, streamed);
    if (!items)
        return false;
    for (const rapidjson::Value& item : items->GetArray())
        each(toPocoValue(item));
    return true;
}

} // namespace tvq
