/*
 * Splits a path in one pass: a slash or the end closes the segment collected so far, so "/a//b/"
 * gives "a" and "b".
 */
#include "nodes/common/SplitPath.h"

namespace tvq {

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> segments;
    std::string current;
    for (const char c : path) {
        if (c != '/') {
            current += c;
        } else if (!current.empty()) {
            segments.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        segments.push_back(std::move(current));
    return segments;
}

} // namespace tvq
