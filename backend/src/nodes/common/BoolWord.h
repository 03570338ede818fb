#pragma once
#include <optional>
#include <string_view>

namespace tvq::nodes {

// A written switch value: "true"/"on"/"yes"/"1" and "false"/"off"/"no"/"0", case-insensitive,
// surrounding white space ignored. Any other word (the empty one included) gives nothing.
std::optional<bool> parseBoolWord(std::string_view text);

} // namespace tvq::nodes
