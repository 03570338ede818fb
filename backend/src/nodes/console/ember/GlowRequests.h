#pragma once
#include "nodes/console/ember/Glow.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tvq::nodes::ember {

// The Glow requests a consumer sends (commands and typed sets) and the text forms of paths
// and parameter values.

using OidPath = std::vector<int32_t>;

// A set value that does not fit the parameter's type; nothing is sent for it.
struct EmberValueError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// "/1/2/3"; the empty path gives "".
std::string formatOidPath(const OidPath& path);
// The path of a qualified element, numbers written unsigned; empty gives "".
std::string formatObjectIdentifier(const std::vector<uint32_t>& oid);
OidPath oidToPath(const std::vector<uint32_t>& oid);
// The path without its last number; zero or one number stays unchanged.
OidPath parentPath(const OidPath& path);

int glowTypeOf(const GlowElement& element);
// Text of a parameter's value: integer, real (6 significant figures), string, boolean.
// False for octets, null or no value.
bool glowValueToText(const GlowElement& parameter, std::string& text);
// (path text, value text) of every parameter value in the message, in walk order.
void collectParameterValues(const GlowElement& element, const OidPath& parent,
                            std::vector<std::pair<std::string, std::string>>& out);

std::vector<uint8_t> encodeGlow(const GlowElement& rootCollection);
// A framed Subscribe / Unsubscribe / GetDirectory on a QualifiedNode at the path (the root
// collection itself for GetDirectory on the empty path).
std::vector<uint8_t> buildCommandFrame(const OidPath& path, int command);
// A framed QualifiedParameter holding only the typed value. Throws EmberValueError when
// the text is no whole number in the 32-bit range ("true"/"false" count as 1/0) for
// "integer", or no whole decimal number for "real".
std::vector<uint8_t> buildSetFrame(const OidPath& path, const std::string& typeText, const std::string& valueText);
// The Glow value buildSetFrame sends for the type and text; same errors.
GlowValue setValueFor(const std::string& typeText, const std::string& valueText);

} // namespace tvq::nodes::ember
