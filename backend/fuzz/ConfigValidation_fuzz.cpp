// Feeds arbitrary bytes through the JSON parser and, when they form an object, through the
// configuration document check. The check must never throw nor keep more than 25 messages.
#include "storage/ConfigTransfer.h"

#include <Poco/JSON/Parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Poco::JSON::Object::Ptr document;
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var parsed = parser.parse(std::string(reinterpret_cast<const char*>(data), size));
        if (parsed.type() != typeid(Poco::JSON::Object::Ptr))
            return 0;
        document = parsed.extract<Poco::JSON::Object::Ptr>();
    } catch (...) {
        return 0; // not JSON: the import route refuses it before validation
    }
    if (!document)
        return 0;
    tvq::ImportDocument doc;
    tvq::ValidationErrors errors;
    const bool ok = tvq::ConfigTransfer::validateDocument(*document, doc, errors);
    if (errors.messages.size() > tvq::ValidationErrors::kMax || (ok && !errors.empty()))
        std::abort();
    return 0;
}
