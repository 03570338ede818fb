/*
 * Reads switch words out of text. isOnWord and isOffWord build on parseBoolWord, while isFalsyText
 * trims for itself and also takes numeric zeros.
 */
#include "nodes/common/BoolWord.h"

#include <Poco/String.h>

#include <locale>
#include <sstream>
#include <string>

namespace tvq::nodes {

std::optional<bool> parseBoolWord(std::string_view text) {
    const std::string word = Poco::toLower(Poco::trim(std::string(text)));
    if (word == "true" || word == "on" || word == "yes" || word == "1") return true;
    if (word == "false" || word == "off" || word == "no" || word == "0") return false;
    return std::nullopt;
}

// An optional without a value never equals true, so "2" gives false here without a separate check.
bool isOnWord(std::string_view text) { return parseBoolWord(text) == true; }

bool isOffWord(std::string_view text) {
    return parseBoolWord(text) == false || Poco::trim(std::string(text)).empty();
}

bool isFalsyText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string word = Poco::toLower(std::string(text.substr(first, last - first + 1)));
    if (word == "false" || word == "off" || word == "no") return true;
    // The whole text as a number, read the same way whatever the process locale is.
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double number = 1;
    // The peek demands that the number reaches the end of the text: "0 x" reads 0 but leaves " x",
    // so it is not falsy, while "0.0" is.
    if (!(in >> number) || in.peek() != std::char_traits<char>::eof()) return false;
    return number == 0;
}

} // namespace tvq::nodes
