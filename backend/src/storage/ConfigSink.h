#pragma once
// Where the members of a configuration document go as they are produced: into a POCO
// tree, or straight into text with the same bytes the tree would print (indent 2), so a
// large document is written without a tree of all its entries.
#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace tvq {

class ConfigSink {
public:
    using Add = std::function<void(const Poco::Dynamic::Var&)>;
    using Entries = std::function<void(const Add&)>;

    // An entry whose last member `key` is a long list (a routing group's subscriptions): `head`
    // holds its other members, and `items` adds the list's items one at a time, so the text sink
    // writes each and lets it go instead of holding a tree of them all.
    struct EntryWithList {
        Poco::JSON::Object::Ptr head;
        std::string key;
        Entries items;
    };
    using AddWithList = std::function<void(const EntryWithList&)>;
    using EntriesWithList = std::function<void(const AddWithList&)>;

    virtual ~ConfigSink() = default;
    virtual void member(const std::string& key, const Poco::Dynamic::Var& value) = 0;
    // A list member; entries calls add once per entry, in order.
    virtual void list(const std::string& key, const Entries& entries) = 0;
    // A list member whose entries each end with a long list.
    virtual void listWithLists(const std::string& key, const EntriesWithList& entries) = 0;
};

class ConfigTreeSink : public ConfigSink {
public:
    void member(const std::string& key, const Poco::Dynamic::Var& value) override;
    void list(const std::string& key, const Entries& entries) override;
    void listWithLists(const std::string& key, const EntriesWithList& entries) override;

    Poco::JSON::Object::Ptr document = new Poco::JSON::Object(true);
};

class ConfigTextSink : public ConfigSink {
public:
    explicit ConfigTextSink(std::ostream& out) : out_(out) {}
    void member(const std::string& key, const Poco::Dynamic::Var& value) override;
    void list(const std::string& key, const Entries& entries) override;
    void listWithLists(const std::string& key, const EntriesWithList& entries) override;
    // Closes the document; write nothing more.
    void finish();
    // Entries written into lists so far.
    std::size_t entries() const { return entries_; }

private:
    void startMember(const std::string& key);
    void startList(const std::string& key);
    void nextEntry(bool& firstEntry);
    void endList();
    void writeEntryWithList(const EntryWithList& entry);

    std::ostream& out_;
    bool first_ = true;
    std::size_t entries_ = 0;
};

} // namespace tvq
