#include "nodes/common/BoolWord.h"

#include <Poco/String.h>

#include <string>

namespace tvq::nodes {

std::optional<bool> parseBoolWord(std::string_view text) {
    const std::string word = Poco::toLower(Poco::trim(std::string(text)));
    if (word == "true" || word == "on" || word == "yes" || word == "1") return true;
    if (word == "false" || word == "off" || word == "no" || word == "0") return false;
    return std::nullopt;
}

} // namespace tvq::nodes
