#pragma once
#include <Poco/Logger.h>

#include <cstddef>
#include <functional>
#include <string>

namespace tvq::nodes {

// The path language of the HTTP-style rule targets: a write to
//   <prefix>[/GET|/POST|/PUT|/DELETE]/request/path[?query][#fragment]
// becomes one request. The written value is the body, or it is placed, percent-encoded,
// wherever a whole path segment, query parameter, parameter name or parameter value is
// exactly "@value". A request path of exactly "/@value" takes the whole path from the value.

enum class PlaceholderOutcome : int { None = 0, Substituted = 1, EmptyValue = 2, Refused = 3 };

// Places `value` into the placeholders of `requestPath` (rewritten only on Substituted);
// on Refused `error` tells why.
PlaceholderOutcome buildRequestPath(std::string& requestPath, const std::string& value, std::string& error);

// Percent-encodes all but letters, digits and - . _ ~ ! ' ( ) *; control bytes are refused,
// and as a path segment so are "." and "..".
bool percentEncode(const std::string& text, std::string& output, std::string& error, bool pathSegment);

// Replaces every whole "@value" segment of the path part (before '?' or '#').
std::string replacePathPlaceholders(const std::string& path, const std::string& replacement,
                                    std::size_t* count = nullptr);
// Replaces every whole "@value" parameter, parameter name or parameter value of the query.
std::string replaceQueryPlaceholders(const std::string& path, const std::string& replacement,
                                     std::size_t* count = nullptr);
// Index of the first '?' or '#', or the length.
std::size_t pathPartEnd(const std::string& path);

// Final check before sending: control bytes refused, spaces become "%20".
bool sanitizeRequestPath(const std::string& requestPath, std::string& output, std::string& error);

// Sends one request: (method, request path, body, out status) -> whether an answer came.
using HttpExecutor = std::function<bool(const std::string& method, const std::string& requestPath,
                                        const std::string& body, int32_t& status)>;

// The whole write procedure shared by the HTTP kinds: parses `setPath` below `prefix`,
// places the value, runs `executor` and judges the status (true for 200 to 399, or when an
// empty value meant nothing had to be sent). Log lines begin with `tag`.
bool runHttpSet(const std::string& setPath, const std::string& value, const std::string& prefix,
                const std::string& tag, Poco::Logger& logger, const HttpExecutor& executor);

} // namespace tvq::nodes
