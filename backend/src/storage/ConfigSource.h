#pragma once
// A configuration document as the check reads it: its small members as a POCO object and
// its entry lists one entry at a time, so that a large list never needs a POCO tree whole.
#include <Poco/JSON/Object.h>

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace tvq {

class ConfigSource {
public:
    virtual ~ConfigSource() = default;

    // Every member that list() does not answer for.
    virtual const Poco::JSON::Object& members() const = 0;
    // True with the entry count when key is a list held here; false sends the reader to
    // members() (absent, null, not a list).
    virtual bool list(const std::string& key, std::size_t& count) const = 0;
    // Entry index of that list, or null when it is not an object.
    virtual Poco::JSON::Object::Ptr entry(const std::string& key, std::size_t index) const = 0;

    using Item = std::function<void(const Poco::Dynamic::Var&)>;
    // The items of the list member `member` of that entry, each converted on its own, for a
    // member that entry() leaves out because it may be long (a routing group's "subs"). False
    // when entry() holds the member itself (or it is no list).
    virtual bool entryItems(const std::string& key, std::size_t index, const std::string& member,
                            const Item& each) const
    {
        return false;
    }
};

// A document the POCO parser produced.
class PocoConfigSource : public ConfigSource {
public:
    // Reads document, which must outlive the source.
    explicit PocoConfigSource(const Poco::JSON::Object& document) : document_(document) {}
    // Owns document: it is let go with the source.
    explicit PocoConfigSource(Poco::JSON::Object::Ptr document) : owned_(std::move(document)), document_(*owned_) {}

    const Poco::JSON::Object& members() const override { return document_; }
    bool list(const std::string& key, std::size_t& count) const override;
    Poco::JSON::Object::Ptr entry(const std::string& key, std::size_t index) const override;

private:
    Poco::JSON::Object::Ptr owned_;
    const Poco::JSON::Object& document_;
};

// A document inside a RapidJSON tree (see CompactJson.h); keeps the tree alive.
class CompactConfigSource : public ConfigSource {
public:
    // The root of tree is the document (an object).
    explicit CompactConfigSource(rapidjson::Document tree);
    // document: an object below the root of tree (moving the tree keeps it in place).
    CompactConfigSource(rapidjson::Document tree, const rapidjson::Value& document);

    const Poco::JSON::Object& members() const override { return *members_; }
    bool list(const std::string& key, std::size_t& count) const override;
    Poco::JSON::Object::Ptr entry(const std::string& key, std::size_t index) const override;
    bool entryItems(const std::string& key, std::size_t index, const std::string& member,
                    const Item& each) const override;

private:
    void readMembers(const rapidjson::Value& document);
    const rapidjson::Value* entryValue(const std::string& key, std::size_t index) const;

    rapidjson::Document tree_;
    Poco::JSON::Object::Ptr members_;
    std::map<std::string, const rapidjson::Value*> lists_;
};

} // namespace tvq
