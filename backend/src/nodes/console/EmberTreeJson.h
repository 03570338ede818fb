#pragma once
#include "nodes/console/ember/Glow.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tvq::nodes {

// Conversion of decoded Glow elements into the node's JSON parameter tree, and the path
// helpers of the Ember+ node. No sockets here.

// "/1/3/2"; the empty path gives "/".
std::string formatTreePath(const std::vector<int32_t>& path);

// How many more tree entries one conversion may make; once none are left, further elements
// are left out and `spent` tells that something was.
struct EntryBudget {
    std::size_t left = 0;
    bool spent = false;
    bool take() {
        if (left == 0) {
            spent = true;
            return false;
        }
        --left;
        return true;
    }
};

// The tree entry of one element, numbered below parentPath; null for nothing to show. With a
// budget, the entry and each descendant take one from it.
Poco::JSON::Object::Ptr elementToJson(const ember::GlowElement& element, const std::vector<int32_t>& parentPath,
                                      EntryBudget* budget = nullptr);
Poco::JSON::Object::Ptr qualifiedNodeToJson(const ember::GlowElement& element, EntryBudget* budget = nullptr);
Poco::JSON::Object::Ptr qualifiedParameterToJson(const ember::GlowElement& element);
// Appends the entries of the container's elements; an element that fails to convert is left
// out, and so is every element once the budget (when given) is used up.
void appendChildNodes(Poco::JSON::Array::Ptr array, const ember::GlowElement* container,
                      const std::vector<int32_t>& parentPath, EntryBudget* budget = nullptr);
// {"name": "tag(num=N)", "type": "unknown"}
Poco::JSON::Object::Ptr unknownElementJson(const ember::BerTag& tag);
// "integer", "real", "string", "boolean", "octets" by the value the device sent, else "param".
std::string parameterTypeName(const ember::GlowValue& value);

// The decimal numbers between "/" separators; segments that are no int are skipped.
std::vector<int32_t> parseNumericPath(const std::string& text);
// Blanks, "-" and "_" removed, ASCII letters lower-cased ("MF-Keys" -> "mfkeys").
std::string normalizeKeyName(const std::string& name);
// A relative path .../MfKeys/<name>/Key (at least three segments).
bool isMfKeyPath(const std::string& relPath);
// The rest after a leading "/Ember+"; "" when the path does not start so or nothing follows.
std::string stripEmberPrefix(const std::string& path);
// A tree entry name as a path segment: each run of blanks, tabs, CR and LF becomes one "-".
std::string nameSegment(const std::string& name);

} // namespace tvq::nodes
