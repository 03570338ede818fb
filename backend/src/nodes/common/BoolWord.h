#pragma once
#include <optional>
#include <string_view>

namespace tvq::nodes {

// A written switch value: "true"/"on"/"yes"/"1" and "false"/"off"/"no"/"0", case-insensitive,
// surrounding white space ignored. Any other word (the empty one included) gives nothing.
std::optional<bool> parseBoolWord(std::string_view text);

// Switches that read "on or not": an on word of parseBoolWord is on, every other value
// ("2", "maybe", the empty one) is off. Nothing is refused.
bool isOnWord(std::string_view text);

// Switches that read "off or not": an off word of parseBoolWord, or a value with nothing but
// white space, is off; every other value ("2", "127", "maybe") is on. Nothing is refused.
bool isOffWord(std::string_view text);

// A value that selects nothing: after trimming spaces, tabs, CR and LF, "false", "off" or "no"
// in any case, or a number equal to 0 ("0", "0.0", "-0", "0e3"). A blank value is not falsy,
// and a text such as "maybe" is neither falsy nor on.
bool isFalsyText(std::string_view text);

} // namespace tvq::nodes
