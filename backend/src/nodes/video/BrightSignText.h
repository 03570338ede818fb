#pragma once
#include <map>
#include <string>

namespace tvq::nodes {

// Text forms of the BrightSign player's web servers; no sockets here.

// application/x-www-form-urlencoded: letters, digits and - . _ ~ kept, space as "+",
// every other byte as %XX (upper-case hex).
std::string formUrlEncode(const std::string& text);

// Replaces every `from` in `text` by `to`, scanning on behind each inserted text.
void replaceAll(std::string& text, const std::string& from, const std::string& to);

// The five XML entities, &amp; last so that an escaped entity stays an entity.
std::string xmlUnescape(const std::string& text);

// The user variables of a "/GetUserVars" reply: <BrightSignVar name="...">value</BrightSignVar>,
// read by a forgiving scan (the legacy server's XML is not always well-formed).
std::map<std::string, std::string> parseUserVars(const std::string& xmlText);

// "/BrightSign-Player/x" and "/BrightSign/x" give "/x"; other paths give "".
std::string stripBrightSignPrefix(const std::string& path);

} // namespace tvq::nodes
