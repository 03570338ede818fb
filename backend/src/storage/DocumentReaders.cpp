/*
 * Reads single members out of a parsed JSON document, checks type, size and range, and adds a
 * readable message to a shared error list instead of throwing for a bad member. The small readers
 * return false when they refuse a value, and readDataPointEntry chains them to fill one whole
 * entry. It keeps going after a refusal, so one pass can report several problems, and applies the
 * text rules once all the readers have passed. An absent member and a JSON null are treated alike
 * throughout.
 */
#include "storage/DocumentReaders.h"

#include <Poco/UUID.h>

#include <limits>

namespace tvq {

namespace {

std::string quoted(const std::string& key)
{
    return "\"" + key + "\"";
}

// Builds messages of the form path: "key" tail, so the tail has to bring its own leading space.
std::string memberMessage(const std::string& path, const std::string& key, const std::string& tail)
{
    return path + ": " + quoted(key) + tail;
}

// The member's value, or an empty Var when it is absent or null.
Poco::Dynamic::Var memberValue(const Poco::JSON::Object& object, const std::string& key)
{
    if (!object.has(key))
        return {};
    Poco::Dynamic::Var value = object.get(key);
    if (value.isEmpty())
        return {};
    return value;
}

// Accepts var followed by one or more ASCII digits: var1 and var00001 pass, while var and var12a
// do not. The number of digits is not fixed.
bool isVariableName(const std::string& text)
{
    if (text.size() < 4 || text.compare(0, 3, "var") != 0)
        return false;
    for (std::size_t i = 3; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A text member that is refused absent (or null) when `needed`, and refused empty when `filled`.
bool readText(const Poco::JSON::Object& object, const std::string& path, const std::string& key, bool needed,
              bool filled, std::string& out, ValidationErrors& errors)
{
    const Poco::Dynamic::Var value = memberValue(object, key);
    if (value.isEmpty()) {
        // Cleared even when the member is refused, so a reused target doesn't keep the text of an
        // earlier entry.
        out.clear();
        if (!needed)
            return true;
        errors.add(memberMessage(path, key, " is required"));
        return false;
    }
    if (!value.isString()) {
        errors.add(memberMessage(path, key, " must be a text"));
        return false;
    }
    const std::string& text = value.extract<std::string>();
    // The limit counts bytes, so a letter that takes several bytes in UTF-8 counts more than once.
    // A text of exactly the limit passes.
    if (text.size() > kMaxTextMemberBytes) {
        out.clear();
        errors.add(memberMessage(path, key, " is too long"));
        return false;
    }
    // Just a length of zero is refused; a text of spaces counts as filled.
    if (filled && text.empty()) {
        errors.add(memberMessage(path, key, " must not be empty"));
        return false;
    }
    out = text;
    return true;
}

} // namespace

// One flag decides both questions: a required text may be neither absent nor empty, an optional
// one may be both.
bool readTextMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key, bool required,
                    std::string& out, ValidationErrors& errors)
{
    return readText(object, path, key, required, required, out, errors);
}

// Here the rule set answers the two questions separately for the key, so a member can be required
// and still be allowed to be empty.
bool readRuledText(const Poco::JSON::Object& object, const std::string& path, TextRules rules, const char* key,
                   std::string& out, ValidationErrors& errors)
{
    return readText(object, path, key, absentRefused(rules, key), emptyRefused(rules, key), out, errors);
}

bool readIdMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key, std::string& out,
                  ValidationErrors& errors)
{
    std::string text;
    if (!readTextMember(object, path, key, true, text, errors))
        return false;
    Poco::UUID uuid;
    // The parser itself ignores text after the 36th character; an id is exactly one UUID.
    if ((text.size() != 32 && text.size() != 36) || !uuid.tryParse(text)) {
        errors.add(memberMessage(path, key, " is not a valid id (UUID)"));
        return false;
    }
    // Writes the id in one form, lower case with dashes. A 32-digit or upper-case spelling of the
    // same UUID therefore comes out as the same 36 characters and can be compared as text.
    out = uuid.toString();
    return true;
}

bool readIntegerMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key,
                       int64_t minimum, int64_t maximum, int64_t defaultValue, int64_t& out, ValidationErrors& errors)
{
    const Poco::Dynamic::Var value = memberValue(object, key);
    if (value.isEmpty()) {
        // The default is returned without the range check, so a caller can use a value outside the
        // range to mean absent.
        out = defaultValue;
        return true;
    }
    int64_t number = 0;
    if (value.isBoolean()) {
        // A flag is taken as 1 or 0 and then goes through the range check like a number: true is
        // refused when the minimum is 2.
        number = value.extract<bool>() ? 1 : 0;
    } else if (value.isInteger() && !value.isString()) {
        if (!value.isSigned()) {
            const uint64_t u = value.convert<uint64_t>();
            // Compared while still unsigned. 9223372036854775808 does not fit the signed type, so
            // it gets an error message here and never reaches the cast.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                errors.add(memberMessage(path, key, " is out of range"));
                return false;
            }
            number = static_cast<int64_t>(u);
        } else {
            number = value.convert<int64_t>();
        }
    } else {
        errors.add(memberMessage(path, key, " must be a whole number"));
        return false;
    }
    // Both bounds are themselves allowed.
    if (number < minimum || number > maximum) {
        errors.add(memberMessage(path, key,
                                 " must be between " + std::to_string(minimum) + " and " + std::to_string(maximum)));
        return false;
    }
    out = number;
    return true;
}

bool readBoolMember(const Poco::JSON::Object& object, const std::string& path, const std::string& key,
                    bool defaultValue, bool& out, ValidationErrors& errors)
{
    const Poco::Dynamic::Var value = memberValue(object, key);
    if (value.isEmpty()) {
        out = defaultValue;
        return true;
    }
    // Strict, unlike the integer reader: neither 1 nor the text "true" is accepted as a flag.
    if (!value.isBoolean()) {
        errors.add(memberMessage(path, key, " must be true or false"));
        return false;
    }
    out = value.extract<bool>();
    return true;
}

bool readListMember(const Poco::JSON::Object& document, const std::string& key, Poco::JSON::Array::Ptr& list,
                    ValidationErrors& errors)
{
    // Reset first, so after a refusal or an absent member the caller holds a null pointer. Success
    // with a null list means the member was absent or null; an empty list gives a pointer to an
    // array of size 0.
    list = nullptr;
    const Poco::Dynamic::Var value = memberValue(document, key);
    if (value.isEmpty())
        return true;
    if (value.type() != typeid(Poco::JSON::Array::Ptr)) {
        errors.add(quoted(key) + " must be a list");
        return false;
    }
    Poco::JSON::Array::Ptr array = value.extract<Poco::JSON::Array::Ptr>();
    if (!array)
        return true;
    if (!checkListLength(key, array->size(), errors))
        return false;
    list = array;
    return true;
}

bool checkListLength(const std::string& key, std::size_t length, ValidationErrors& errors)
{
    if (length <= kMaxListEntries)
        return true;
    errors.add(quoted(key) + " has more than " + std::to_string(kMaxListEntries) + " entries");
    return false;
}

// Goes through all the rules without stopping at the first problem, so each broken rule adds its
// own message.
bool checkEntryTexts(const Poco::JSON::Object& entry, const std::string& path, TextRules rules,
                     ValidationErrors& errors)
{
    bool ok = true;
    for (const TextRule& rule : rules) {
        // Flags are read strictly above; every other member passed its reader, so it has the
        // type its rule expects (a port may still be a flag, which the rule refuses).
        if (rule.kind == TextKind::Switch)
            continue;
        const std::string problem = memberProblem(entry, rule);
        if (problem.empty())
            continue;
        // When memberRefusal hands the problem back unchanged, the text stands by itself;
        // otherwise the quoted key is put in front of it.
        const std::string refusal = memberRefusal(rule.key, rule.kind, problem);
        errors.add(path + ": " + (refusal == problem ? problem : quoted(rule.key) + " " + problem));
        ok = false;
    }
    return ok;
}

// Fills out from one rule or variable entry. On false, out may be partly filled and should be
// dropped.
bool readDataPointEntry(const Poco::JSON::Object& entry, bool isRule, const std::string& path, DataPointEntry& out,
                        ValidationErrors& errors)
{
    const TextRules rules = isRule ? TextRules(kDataPointRules) : TextRules(kVariableRules);
    bool ok = readIdMember(entry, path, "id", out.id, errors);
    // The reader stands left of && so that it runs even when ok is already false; the other way
    // round, the first refusal would hide later ones.
    ok = readRuledText(entry, path, rules, "protocol", out.protocol, errors) && ok;
    ok = readRuledText(entry, path, rules, "path", out.path, errors) && ok;
    // A manual rule whose path starts with the six characters /rule/, such as /rule/12, has no
    // source device, so its ip may be absent or empty whatever the rules say.
    const bool sourceless = isRule && out.protocol == "manual" && out.path.compare(0, 6, "/rule/") == 0;
    ok = readTextMember(entry, path, "ip", emptyRefused(rules, "ip") && !sourceless, out.ip, errors) && ok;
    // Read after the source: only a rule without one needs a name, as the store routes take rules.
    ok = readTextMember(entry, path, "name", isRule && ruleNeedsName(out.protocol, out.ip, out.path), out.name,
                        errors) && ok;
    ok = readRuledText(entry, path, rules, "value", out.value, errors) && ok;
    if (isRule) {
        ok = readRuledText(entry, path, rules, "destination", out.destination, errors) && ok;
        ok = readRuledText(entry, path, rules, "mode", out.mode, errors) && ok;
        // An absent or empty mode becomes 1:1, so an accepted rule has one.
        if (out.mode.empty())
            out.mode = "1:1";
        ok = readRuledText(entry, path, rules, "code", out.code, errors) && ok;
        ok = readBoolMember(entry, path, "active", false, out.active, errors) && ok;
        ok = readBoolMember(entry, path, "logEnabled", false, out.logEnabled, errors) && ok;
    } else {
        ok = readTextMember(entry, path, "variable", false, out.variable, errors) && ok;
    }
    // The order matters: checkEntryTexts relies on the member types the readers have just
    // confirmed, so it is skipped after any refusal.
    if (!ok || !checkEntryTexts(entry, path, rules, errors))
        return false;
    // The variable is optional, so its form is checked just when one is given.
    if (!isRule && !out.variable.empty() && !isVariableName(out.variable)) {
        errors.add(path + ": " + quoted("variable") + " must look like var00001");
        return false;
    }
    return true;
}

} // namespace tvq
