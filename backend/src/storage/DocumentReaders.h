#pragma once
// Strict readers of the members of a configuration document. Each names a failing member
// by its place ("nodes[0]: \"port\" ..."), writes what it accepted into the field it is
// given and returns whether the member passed. Types are never converted: a number given
// as text fails, and so does text given as a number.
#include "core/DataPointEntry.h"
#include "core/InputChecks.h"
#include "storage/ImportDocument.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <cstdint>
#include <string>

namespace tvq {

constexpr std::size_t kMaxTextMemberBytes = 4194304;
constexpr std::size_t kMaxListEntries = 100000;

bool readTextMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key, bool required,
                    std::string& out, ValidationErrors& errors);
// readTextMember of a member with a rule in rules: refused absent or null, and refused empty,
// as the rule says.
bool readRuledText(const Poco::JSON::Object& object, const std::string& path, TextRules rules, const char* key,
                   std::string& out, ValidationErrors& errors);
// A UUID in either case, with or without hyphens; stored in canonical lower-case form.
bool readIdMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key, std::string& out,
                  ValidationErrors& errors);
bool readIntegerMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key,
                       int64_t minimum, int64_t maximum, int64_t defaultValue, int64_t& out, ValidationErrors& errors);
bool readBoolMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key,
                    bool defaultValue, bool& out, ValidationErrors& errors);
// Absent or null: list stays empty, true. Not an array: "\"key\" must be a list", false.
// Longer than kMaxListEntries: "\"key\" has more than 100000 entries", false.
bool readListMember(const Poco::JSON::Object& document, const std::string& key, Poco::JSON::Array::Ptr& list,
                    ValidationErrors& errors);
// Longer than kMaxListEntries: "\"key\" has more than 100000 entries", false.
bool checkListLength(const std::string& key, std::size_t length, ValidationErrors& errors);
// The members of an entry against the input rules the REST routes apply to the same record
// (a rule's mode among them), once the readers above passed them; flags are left to those
// readers, which are stricter. Adds "<path>: \"key\" <problem>" for each member that fails
// ("<path>: unknown mode ..." for a mode).
bool checkEntryTexts(const Poco::JSON::Object& entry, const std::string& path, TextRules rules,
                     ValidationErrors& errors);
// One variable (isRule false) or rule (isRule true).
bool readDataPointEntry(const Poco::JSON::Object& entry, bool isRule, const std::string& path, DataPointEntry& out,
                        ValidationErrors& errors);

} // namespace tvq
