#pragma once
#include <string>

namespace tvq::nodes {

// A console's answer, or an error text, as the auth probe may show it: the value of every
// "token" member of a JSON answer, and the sent token itself, become as many '*' wherever
// they stand whole (not inside a longer word). Nothing else changes, so a token "x" leaves
// "Exception" readable and does not tell which letters it holds.
std::string maskDhdToken(const std::string& text, const std::string& token);

} // namespace tvq::nodes
