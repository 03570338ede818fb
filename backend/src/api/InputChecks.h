#pragma once
// Checks of what a request body holds before anything is changed or stored. Each check gives
// the 400 message for the first member that breaks its rule, or an empty text when all pass;
// a missing member passes (the route decides what it requires).

#include <Poco/JSON/Object.h>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace tvq {

// The longest DNS name; no address text comes near it.
constexpr std::size_t kMaxHostBytes = 253;
// A Dante device or channel name as the protocol carries it.
constexpr std::size_t kMaxDanteNameBytes = 31;

enum class TextKind {
    Host,      // a host name or IP address: kMaxHostBytes, UTF-8, no control or bidi characters
    DanteName, // kMaxDanteNameBytes, UTF-8, no control characters
};

struct TextRule {
    const char* key;
    TextKind kind;
};

std::string checkText(const std::string& key, const std::string& value, TextKind kind);

// The members of body (read as text, as the routes read them) against their rules, in order.
std::string checkMembers(const Poco::JSON::Object::Ptr& body, std::initializer_list<TextRule> rules);

// The member that holds the first number of a JSON text too large for a 64-bit integer or a
// double ("number" when that number stands in no object); empty when every number fits or
// the text is no JSON at all. Lets a route say "port out of range" where the JSON parser
// would say "syntax error" or, for some integers past 64 bits, read a wrong value.
std::string memberWithNumberOutOfRange(const std::string& json);

}  // namespace tvq
