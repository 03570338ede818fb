/*
 * Turns a stream of document members into JSON, either as one ordered POCO object or as text
 * written piece by piece to a stream. Callers hand over lists as callbacks, and each callback is
 * given an add function that takes one entry at a time. The text sink writes separators before an
 * item rather than after it, so its flags must follow the order of the calls, and finish() has to
 * come last to close the document.
 */
#include "storage/ConfigSink.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Stringifier.h>

#include <sstream>

namespace tvq {

namespace {

// The layout POCO prints with indent 2: members of the document at 2 blanks, entries of
// its lists at 4, their members at 6.
constexpr unsigned kStep = 2;
constexpr unsigned kMemberIndent = kStep;
constexpr unsigned kEntryIndent = 2 * kStep;
constexpr unsigned kEntryMemberIndent = 3 * kStep;
constexpr unsigned kItemIndent = 4 * kStep;

} // namespace

void ConfigTreeSink::member(const std::string& key, const Poco::Dynamic::Var& value)
{
    document->set(key, value);
}

void ConfigTreeSink::list(const std::string& key, const Entries& entries)
{
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    entries([&list](const Poco::Dynamic::Var& entry) { list->add(entry); });
    document->set(key, list);
}

void ConfigTreeSink::listWithLists(const std::string& key, const EntriesWithList& entries)
{
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    entries([&list](const EntryWithList& entry) {
        Poco::JSON::Array::Ptr items = new Poco::JSON::Array;
        entry.items([&items](const Poco::Dynamic::Var& item) { items->add(item); });
        // The pointer is shared, so the list is set on the caller's own head object; the text sink
        // leaves the head as it was.
        Poco::JSON::Object::Ptr head = entry.head;
        head->set(entry.key, items);
        list->add(head);
    });
    document->set(key, list);
}

void ConfigTextSink::startMember(const std::string& key)
{
    // The opening brace waits for the first member, so finish() must write it itself when no
    // member came.
    out_ << (first_ ? "{\n" : ",\n");
    first_ = false;
    out_ << std::string(kMemberIndent, ' ');
    Poco::JSON::Stringifier::formatString(key, out_, Poco::JSON_WRAP_STRINGS);
    out_ << ": ";
}

void ConfigTextSink::member(const std::string& key, const Poco::Dynamic::Var& value)
{
    startMember(key);
    // POCO takes the indent of the nested members and closes one step further left: 4 here puts
    // the closing bracket at 2 blanks.
    Poco::JSON::Stringifier::stringify(value, out_, kMemberIndent + kStep, kStep, Poco::JSON_WRAP_STRINGS);
}

void ConfigTextSink::startList(const std::string& key)
{
    startMember(key);
    out_ << "[\n";
}

void ConfigTextSink::nextEntry(bool& firstEntry)
{
    // The flag belongs to one list and restarts with it, while the entry count runs on across
    // lists.
    if (!firstEntry)
        out_ << ",\n";
    firstEntry = false;
    out_ << std::string(kEntryIndent, ' ');
    ++entries_;
}

void ConfigTextSink::endList()
{
    out_ << '\n' << std::string(kMemberIndent, ' ') << ']';
}

void ConfigTextSink::list(const std::string& key, const Entries& entries)
{
    startList(key);
    bool firstEntry = true;
    entries([&](const Poco::Dynamic::Var& entry) {
        nextEntry(firstEntry);
        Poco::JSON::Stringifier::stringify(entry, out_, kEntryIndent + kStep, kStep, Poco::JSON_WRAP_STRINGS);
    });
    endList();
}

void ConfigTextSink::listWithLists(const std::string& key, const EntriesWithList& entries)
{
    startList(key);
    bool firstEntry = true;
    entries([&](const EntryWithList& entry) {
        nextEntry(firstEntry);
        writeEntryWithList(entry);
    });
    endList();
}

// The bytes POCO prints for the head with the list as its last member: the head without its
// closing line, then the list an item at a time ("[", the items, and "]" on a line of its own,
// with an empty line for no items, as POCO prints an empty list).
void ConfigTextSink::writeEntryWithList(const EntryWithList& entry)
{
    // Only the head is buffered, because its closing has to be cut off again; the items go
    // straight to the output.
    std::ostringstream head;
    Poco::JSON::Stringifier::stringify(entry.head, head, kEntryMemberIndent, kStep, Poco::JSON_WRAP_STRINGS);
    std::string text = std::move(head).str();
    const std::string closing = "\n" + std::string(kEntryIndent, ' ') + "}";
    const bool hasMembers = entry.head->size() > 0;
    // Cuts 6 characters, the line break, 4 blanks and the brace, so the text ends right after the
    // last member's value and a comma can follow.
    if (hasMembers)
        text.resize(text.size() - closing.size());
    else
        text = "{";
    out_ << text << (hasMembers ? ",\n" : "\n") << std::string(kEntryMemberIndent, ' ');
    Poco::JSON::Stringifier::formatString(entry.key, out_, Poco::JSON_WRAP_STRINGS);
    out_ << ": [\n";
    bool firstItem = true;
    entry.items([&](const Poco::Dynamic::Var& item) {
        if (!firstItem)
            out_ << ",\n";
        firstItem = false;
        out_ << std::string(kItemIndent, ' ');
        Poco::JSON::Stringifier::stringify(item, out_, kItemIndent + kStep, kStep, Poco::JSON_WRAP_STRINGS);
    });
    out_ << '\n' << std::string(kEntryMemberIndent, ' ') << ']' << closing;
}

void ConfigTextSink::finish()
{
    out_ << (first_ ? "{\n}" : "\n}");
}

} // namespace tvq
