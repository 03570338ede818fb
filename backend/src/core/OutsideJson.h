#pragma once
// The one way JSON from outside is parsed: request bodies, import files, browser messages,
// device replies and files other programs write. Nesting is counted while the text is read,
// and the level past the bound is refused before anything descends into it, so neither the
// parser, a walk over the result, its conversion nor its destruction can recurse deeper than
// the bound allows.
#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/JSONException.h>

#include <cstddef>
#include <string>

namespace tvq {

// Open objects and arrays allowed at once. Real documents stay far below: an exported
// configuration nests five levels, the device replies read here (NMOS, Hue, consoles, REST
// devices) about ten. At this bound the recursive readers (parser, conversions, text output,
// destruction) need under 100 KiB of stack, under 1 MiB in sanitizer builds; every thread of
// the service has the system's default of several MiB.
constexpr std::size_t kMaxJsonDepth = 512;

// "JSON nested deeper than 512 levels"
std::string jsonTooDeepText();

// A text nested past kMaxJsonDepth, with jsonTooDeepText() as its message. A JSON exception
// like the parser's own, so every reader that refuses bad JSON refuses this too.
POCO_DECLARE_EXCEPTION(, JsonTooDeep, Poco::JSON::JSONException)

// Counts the objects and arrays a parser has open; the one past kMaxJsonDepth is refused.
class JsonNesting {
public:
    // False for the level past the bound (the count stays where it was).
    bool open();
    void close();

private:
    std::size_t depth_ = 0;
};

struct OutsideJsonOptions {
    // Objects keep the members in document order (the parser sorts them otherwise).
    bool keepMemberOrder = false;
    // A reader with a documented, tighter limit of its own: the parser refuses past it with
    // its own message ("Maximum depth exceeded"). Values above kMaxJsonDepth do not count.
    std::size_t ownDepth = kMaxJsonDepth;
};

// The parsed value; throws JsonTooDeep past kMaxJsonDepth levels and the parser's
// Poco::Exception for anything else it refuses (only objects and arrays at the top).
Poco::Dynamic::Var parseOutsideJson(const std::string& text, const OutsideJsonOptions& options = {});

} // namespace tvq
