#pragma once
#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Stringifier.h>

#include <sstream>
#include <string>

namespace tvq::test {

// A JSON value as one line without blanks, the way a test compares a whole tree or answer.
inline std::string compactJson(const Poco::Dynamic::Var& value) {
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(value, out, 0, -1);
    return out.str();
}

} // namespace tvq::test
