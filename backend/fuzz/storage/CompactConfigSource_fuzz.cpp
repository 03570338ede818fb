// Reads arbitrary bytes with both JSON readers of the import. A text the compact reader
// takes must also be taken by the POCO parser, and the document check must then come to
// the same verdict, messages and entries either way.
#include "core/OutsideJson.h"
#include "storage/CompactJson.h"
#include "storage/ConfigSource.h"
#include "storage/ConfigTransfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace tvq;

std::string dump(const DataPointEntry& e)
{
    // Adding a flag to '0' gives the digit, so an active entry without logging ends in "10".
    return e.id + '|' + e.name + '|' + e.protocol + '|' + e.ip + '|' + e.path + '|' + e.value + '|' + e.variable +
           '|' + e.destination + '|' + e.mode + '|' + e.code + '|' + char('0' + e.active) + char('0' + e.logEnabled);
}

// Puts the verdict, the overflow mark, the messages and every entry into one text, so a single
// string comparison covers them all. Lists are written in their stored order, so a difference in
// order alone counts too. A refused document is dumped with whatever had been filled in by then.
std::string dump(const ImportDocument& doc, const ValidationErrors& errors, bool ok)
{
    std::ostringstream out;
    out << ok << errors.overflow << '\n';
    for (const auto& m : errors.messages)
        out << "E " << m << '\n';
    for (const auto& n : doc.nodes)
        out << "N " << n.id << '|' << n.type << '|' << n.name << '|' << n.ip << '|' << n.password << '|'
            << n.hasPassword << '|' << n.options << '|' << n.port << '\n';
    for (const auto& v : doc.variables)
        out << "V " << dump(v) << '\n';
    for (const auto& r : doc.rules)
        out << "R " << dump(r) << '\n';
    for (const auto& t : doc.scheduledTasks)
        out << "T " << t.id << '|' << t.name << '|' << t.cron << '|' << t.targetId << '|' << t.payload << '|'
            << static_cast<int>(t.action) << t.enabled << t.logEnabled << '\n';
    // The subscriptions follow their group's line, so one that landed in another group shows up as
    // a difference.
    for (const auto& g : doc.routingGroups) {
        out << "G " << g.id << '|' << g.name << '|' << g.description << '|' << g.isDefault << g.logEnabled << '\n';
        for (const auto& s : g.subs)
            out << "S " << s.kind << '|' << s.rxDevice << '|' << s.rxChannel << '|' << s.txDevice << '|'
                << s.txChannel << '\n';
    }
    for (const auto& v : doc.globalVars)
        out << "X " << v.index << '|' << v.name << '|' << v.value << '\n';
    for (const auto& [k, v] : doc.settings)
        out << "K " << k << '=' << v << '\n';
    for (const auto& w : doc.warnings)
        out << "W " << w << '\n';
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built with the size, so zero bytes inside the input reach both readers.
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document tree;
    if (!parseCompactJson(text, tree))
        return 0; // the POCO parser alone judges such a text
    Poco::Dynamic::Var parsed;
    try {
        // Whatever is thrown counts as a refusal, the nesting limit (JsonTooDeep) included.
        parsed = parseOutsideJson(text);
    } catch (...) {
        std::abort(); // taken by one reader, refused by the other
    }
    // The document check needs an object. For another root, such as "[1]", it is enough that both
    // trees agree it is none.
    if (parsed.type() != typeid(Poco::JSON::Object::Ptr)) {
        if (tree.IsObject())
            std::abort();
        return 0;
    }
    if (!tree.IsObject())
        std::abort();
    const Poco::JSON::Object::Ptr document = parsed.extract<Poco::JSON::Object::Ptr>();

    // Each run fills its own document and errors, so nothing from the first can hide a gap in the
    // second.
    ImportDocument pocoDoc, compactDoc;
    ValidationErrors pocoErrors, compactErrors;
    const bool pocoOk = ConfigTransfer::validateDocument(*document, pocoDoc, pocoErrors);
    const bool compactOk =
        ConfigTransfer::validateDocument(CompactConfigSource(std::move(tree)), compactDoc, compactErrors);
    // The abort makes the fuzzer keep this input as a failing case.
    if (dump(pocoDoc, pocoErrors, pocoOk) != dump(compactDoc, compactErrors, compactOk))
        std::abort();
    return 0;
}
