#include "storage/ConfigSink.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Stringifier.h>

namespace tvq {

namespace {

// The layout POCO prints with indent 2: members of the document at 2 blanks, entries of
// its lists at 4, their members at 6.
constexpr unsigned kStep = 2;
constexpr unsigned kMemberIndent = kStep;
constexpr unsigned kEntryIndent = 2 * kStep;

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

void ConfigTextSink::startMember(const std::string& key)
{
    out_ << (first_ ? "{\n" : ",\n");
    first_ = false;
    out_ << std::string(kMemberIndent, ' ');
    Poco::JSON::Stringifier::formatString(key, out_, Poco::JSON_WRAP_STRINGS);
    out_ << ": ";
}

void ConfigTextSink::member(const std::string& key, const Poco::Dynamic::Var& value)
{
    startMember(key);
    Poco::JSON::Stringifier::stringify(value, out_, kMemberIndent + kStep, kStep, Poco::JSON_WRAP_STRINGS);
}

void ConfigTextSink::list(const std::string& key, const Entries& entries)
{
    startMember(key);
    out_ << "[\n";
    const std::string indent(kEntryIndent, ' ');
    bool firstEntry = true;
    entries([&](const Poco::Dynamic::Var& entry) {
        if (!firstEntry)
            out_ << ",\n";
        firstEntry = false;
        out_ << indent;
        Poco::JSON::Stringifier::stringify(entry, out_, kEntryIndent + kStep, kStep, Poco::JSON_WRAP_STRINGS);
        ++entries_;
    });
    out_ << '\n' << std::string(kMemberIndent, ' ') << ']';
}

void ConfigTextSink::finish()
{
    out_ << (first_ ? "{\n}" : "\n}");
}

} // namespace tvq
