/*
 * Builds the request path for an HTTP set and judges the result. A set path is split into method
 * and target, the "@value" placeholders are replaced by the percent-encoded value, and the request
 * is handed to the caller's executor. The value travels either in the path or in the body: once a
 * placeholder has taken it, the body is empty. Splitting path, query and fragment relies on one
 * shared rule for where the path part ends. Sanitizing is a separate last step for a finished path
 * and leaves existing escapes alone.
 */
#include "nodes/common/HttpRequestPath.h"

#include "core/PrintablePreview.h"

#include <cstdio>

namespace tvq::nodes {

namespace {

const std::string kPlaceholder = "@value";

std::string controlCharacterText(unsigned char byte, std::size_t position) {
    char text[64];
    // The position counts from 0, so a line feed right after "ab" reads "0x0A at position 2".
    std::snprintf(text, sizeof(text), "control character 0x%02X at position %zu", byte, position);
    return text;
}

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Spelled-out ranges keep the choice independent of the locale. Characters with a meaning in a
// URL, such as '/', '?', '#', '&', '=' and '%', are not kept and so get escaped.
bool isKept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '\'': case '(': case ')': case '*':
        return true;
    default:
        return false;
    }
}

std::string upperAscii(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

// For "/a/b?x=1" this gives 4, the index of the '?'; without a query or fragment it gives the
// length.
std::size_t pathPartEnd(const std::string& path) {
    const std::size_t end = path.find_first_of("?#");
    return end == std::string::npos ? path.size() : end;
}

// Works byte by byte, so "a/b c" becomes "a%2Fb%20c" and each byte of a multi-byte UTF-8 character
// gets its own escape. On false the output may hold a partly encoded text and must not be used.
bool percentEncode(const std::string& text, std::string& output, std::string& error, bool pathSegment) {
    static const char hex[] = "0123456789ABCDEF";
    output.clear();
    output.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isControl(byte)) {
            error = controlCharacterText(byte, i);
            return false;
        }
        if (isKept(byte)) {
            output.push_back(static_cast<char>(byte));
        } else {
            output.push_back('%');
            output.push_back(hex[byte >> 4]);
            output.push_back(hex[byte & 0x0F]);
        }
    }
    // Dots are kept unescaped, so these two texts would reach the path as navigation. Longer ones
    // such as "..." are ordinary names, and in a query the dots are harmless to the path, hence
    // the flag.
    if (pathSegment && (text == "." || text == "..")) {
        error = "a dot segment ('.' or '..') is navigation, not a name";
        return false;
    }
    return true;
}

// Replaces only segments that equal the placeholder as a whole: in "/set/@value/@values" the
// second segment changes and the third stays. The replacement is inserted as given, so the caller
// must have encoded it.
std::string replacePathPlaceholders(const std::string& path, const std::string& replacement, std::size_t* count) {
    const std::size_t end = pathPartEnd(path);
    std::string result;
    result.reserve(path.size() + replacement.size());
    std::size_t start = 0, n = 0;
    for (;;) {
        std::size_t segmentEnd = path.find('/', start);
        // A slash inside the query or fragment is no segment border, so the search result is
        // capped at the end of the path part.
        if (segmentEnd == std::string::npos || segmentEnd > end) segmentEnd = end;
        if (path.compare(start, segmentEnd - start, kPlaceholder) == 0) {
            result += replacement;
            ++n;
        } else {
            result.append(path, start, segmentEnd - start);
        }
        if (segmentEnd >= end) {
            // Query and fragment follow unchanged; their placeholders are handled by
            // replaceQueryPlaceholders().
            result.append(path, end, std::string::npos);
            if (count) *count = n;
            return result;
        }
        result.push_back('/');
        start = segmentEnd + 1;
    }
}

std::string replaceQueryPlaceholders(const std::string& path, const std::string& replacement, std::size_t* count) {
    const std::size_t q = pathPartEnd(path);
    // If a '#' comes first, a later '?' belongs to the fragment and there is no query to search.
    if (q == path.size() || path[q] == '#') {
        if (count) *count = 0;
        return path;
    }
    std::size_t f = path.find('#', q + 1);
    if (f == std::string::npos) f = path.size();
    std::string result(path, 0, q + 1);
    result.reserve(path.size() + replacement.size());
    std::size_t start = q + 1, n = 0;
    for (;;) {
        std::size_t paramEnd = path.find('&', start);
        if (paramEnd == std::string::npos || paramEnd > f) paramEnd = f;
        const std::string param = path.substr(start, paramEnd - start);
        // Only the first '=' splits, so "a=b=c" has the value "b=c". Name and value are checked
        // separately: "@value=@value" counts as two, and a parameter without '=' is compared
        // whole.
        const std::size_t eq = param.find('=');
        if (eq != std::string::npos) {
            const std::string name = param.substr(0, eq), value = param.substr(eq + 1);
            if (name == kPlaceholder) {
                result += replacement;
                ++n;
            } else {
                result += name;
            }
            result.push_back('=');
            if (value == kPlaceholder) {
                result += replacement;
                ++n;
            } else {
                result += value;
            }
        } else if (param == kPlaceholder) {
            result += replacement;
            ++n;
        } else {
            result += param;
        }
        if (paramEnd >= f) {
            result.append(path, f, std::string::npos);
            if (count) *count = n;
            return result;
        }
        result.push_back('&');
        start = paramEnd + 1;
    }
}

PlaceholderOutcome buildRequestPath(std::string& requestPath, const std::string& value, std::string& error) {
    std::size_t pathCount = 0, queryCount = 0;
    // These two calls only count; their results are dropped, so the value is checked and encoded
    // just for the parts that need it.
    replacePathPlaceholders(requestPath, std::string(), &pathCount);
    replaceQueryPlaceholders(requestPath, std::string(), &queryCount);
    if (pathCount == 0 && queryCount == 0) return PlaceholderOutcome::None;
    if (value.empty()) return PlaceholderOutcome::EmptyValue;
    std::string pathText, queryText;
    // Both encodings are finished before requestPath is touched, so a refusal leaves it as it was.
    // A value of ".." is refused for a path segment but accepted if only the query uses it.
    if (pathCount > 0 && !percentEncode(value, pathText, error, true)) return PlaceholderOutcome::Refused;
    if (queryCount > 0 && !percentEncode(value, queryText, error, false)) return PlaceholderOutcome::Refused;
    // The encoded text holds no '?', '#' or '@', so the first replacement can neither move the
    // start of the query nor create a new placeholder for the second: the value "@value" goes in
    // as "%40value".
    if (pathCount > 0) requestPath = replacePathPlaceholders(requestPath, pathText);
    if (queryCount > 0) requestPath = replaceQueryPlaceholders(requestPath, queryText);
    return PlaceholderOutcome::Substituted;
}

bool sanitizeRequestPath(const std::string& requestPath, std::string& output, std::string& error) {
    // In the empty case the reference binds to a temporary, whose life it extends to the end of
    // the function.
    const std::string& path = requestPath.empty() ? std::string("/") : requestPath;
    output.clear();
    output.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (isControl(byte)) {
            error = controlCharacterText(byte, i);
            return false;
        }
        // Only blanks are escaped. A '%' passes through, so a path already holding "%2F" isn't
        // encoded twice.
        if (byte == ' ')
            output += "%20";
        else
            output.push_back(static_cast<char>(byte));
    }
    return true;
}

// After the prefix comes an optional method: "/put/light/@value" with the value "on" becomes a PUT
// of "/light/on" without a body. "/light" names no known method, so it is sent as a POST to
// "/light" with the value as its body. The result tells whether the set succeeded, not merely
// whether a reply came.
bool runHttpSet(const std::string& setPath, const std::string& value, const std::string& prefix,
                const std::string& tag, Poco::Logger& logger, const HttpExecutor& executor) {
    // A set path equal to the prefix is refused too, as it leaves no target.
    if (setPath.size() <= prefix.size() || setPath.compare(0, prefix.size(), prefix) != 0) {
        logger.warning(tag + " set: bad path '" + setPath + "'");
        return false;
    }
    const std::string remainder = setPath.substr(prefix.size());
    std::string method = "POST";
    std::string requestPath = remainder;
    if (remainder.size() > 1) {
        // The search starts at 1 to step over the leading slash. With no second slash the whole
        // rest is the candidate, so "/get" means a GET of "/".
        const std::size_t slash = remainder.find('/', 1);
        const std::string candidate =
            upperAscii(remainder.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
        if (candidate == "GET" || candidate == "POST" || candidate == "PUT" || candidate == "DELETE") {
            method = candidate;
            requestPath = slash == std::string::npos ? std::string("/") : remainder.substr(slash);
        }
    }
    if (requestPath.empty() || requestPath[0] != '/') requestPath.insert(0, "/");
    std::string body = value;

    // With the placeholder as the entire path, the value is used unencoded, so "a/b?x=1" keeps its
    // slash and query and becomes "/a/b?x=1". The general branch below would escape them.
    if (requestPath == "/" + kPlaceholder) {
        if (value.empty()) {
            if (logger.information()) logger.information(tag + " @value: leerer Wert — keine Anfrage");
            return true;
        }
        // The value names the whole path; it may not navigate with dot segments either.
        const std::string path = value[0] == '/' ? value : "/" + value;
        const std::string pathPart = path.substr(0, pathPartEnd(path));
        std::size_t start = 0;
        // The bound includes the size so that an empty last segment is looked at; start then moves
        // past the end and the loop stops. "a/../b" is refused, while dots behind a '?' lie
        // outside pathPart.
        while (start <= pathPart.size()) {
            std::size_t end = pathPart.find('/', start);
            if (end == std::string::npos) end = pathPart.size();
            const std::string segment = pathPart.substr(start, end - start);
            if (segment == "." || segment == "..") {
                logger.warning(tag + " " + method +
                               " refused: a dot segment ('.' or '..') is navigation, not a name (@value '" +
                               printablePreview(value, 120, false) + "')");
                return false;
            }
            start = end + 1;
        }
        requestPath = path;
        body.clear();
    } else {
        std::string error;
        switch (buildRequestPath(requestPath, value, error)) {
        case PlaceholderOutcome::None:
            // Without a placeholder the value stays in the body.
            break;
        case PlaceholderOutcome::Substituted:
            body.clear();
            break;
        case PlaceholderOutcome::EmptyValue:
            if (logger.information()) logger.information(tag + " @value: leerer Wert — keine Anfrage");
            // An empty value counts as success although the executor isn't called.
            return true;
        case PlaceholderOutcome::Refused:
            logger.warning(tag + " " + method + " refused: " + error + " (@value '" +
                           printablePreview(value, 120, false) + "')");
            return false;
        }
    }

    int32_t status = 0;
    // A false from the executor means there is no status to judge, so nothing is logged here.
    if (!executor(method, requestPath, body, status)) return false;
    if (logger.information())
        logger.information(tag + " " + method + " " + requestPath + " → " + std::to_string(status));
    // Redirects count as success: 204 and 302 give true, 404 and 500 give false.
    return status >= 200 && status <= 399;
}

} // namespace tvq::nodes
