#pragma once
// A JSON text held in RapidJSON's compact tree (a few dozen bytes a value instead of a
// POCO object each), read with the POCO parser's rules: numbers become the same signed,
// unsigned or floating values, and member names end at an embedded NUL. Parts of it are
// turned into POCO values only where and when they are looked at.
#include <Poco/Dynamic/Var.h>

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace tvq {

// False when the text is not taken this way (also when it is not an object or a list, or
// nested deeper than parseOutsideJson allows); that parser then gives the verdict (and its
// own error message). Nesting does not use the call stack.
bool parseCompactJson(const std::string& text, rapidjson::Document& out);

// The value as the POCO parser would have produced it (objects without insertion order).
Poco::Dynamic::Var toPocoValue(const rapidjson::Value& value);

// A member name as POCO sees it: up to an embedded NUL.
inline std::string_view memberName(const rapidjson::Value& name)
{
    return std::string_view(name.GetString());
}

// The last member called key (a repeated name counts with its last value), or null.
const rapidjson::Value* lastMember(const rapidjson::Value& object, std::string_view key);

} // namespace tvq
