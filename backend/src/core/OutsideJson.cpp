#include "core/OutsideJson.h"

#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>

namespace tvq {

namespace {

// The parser's own handler, refusing the level past the bound as it opens: the parser
// calls it before it descends into the new object or array.
class BoundedParseHandler : public Poco::JSON::ParseHandler {
public:
    explicit BoundedParseHandler(bool keepMemberOrder) : Poco::JSON::ParseHandler(keepMemberOrder) {}

    void reset() override
    {
        nesting_ = JsonNesting();
        Poco::JSON::ParseHandler::reset();
    }
    void startObject() override
    {
        enter();
        Poco::JSON::ParseHandler::startObject();
    }
    void endObject() override
    {
        nesting_.close();
        Poco::JSON::ParseHandler::endObject();
    }
    void startArray() override
    {
        enter();
        Poco::JSON::ParseHandler::startArray();
    }
    void endArray() override
    {
        nesting_.close();
        Poco::JSON::ParseHandler::endArray();
    }

private:
    void enter()
    {
        if (!nesting_.open())
            throw JsonTooDeep(jsonTooDeepText());
    }

    JsonNesting nesting_;
};

} // namespace

std::string jsonTooDeepText()
{
    return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

POCO_IMPLEMENT_EXCEPTION(JsonTooDeep, Poco::JSON::JSONException, "JSON Exception")

bool JsonNesting::open()
{
    if (depth_ >= kMaxJsonDepth)
        return false;
    ++depth_;
    return true;
}

void JsonNesting::close()
{
    if (depth_ > 0)
        --depth_;
}

Poco::Dynamic::Var parseOutsideJson(const std::string& text, const OutsideJsonOptions& options)
{
    Poco::JSON::Parser parser(new BoundedParseHandler(options.keepMemberOrder));
    // The parser's own count guards one level further out, so the bound is reported by the
    // handler; a tighter limit of the reader's own is the parser's to report.
    parser.setDepth(options.ownDepth < kMaxJsonDepth ? options.ownDepth : kMaxJsonDepth + 1);
    parser.setAllowComments(false);
    return parser.parse(text);
}

} // namespace tvq
