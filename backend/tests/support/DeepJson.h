#pragma once
// JSON texts nested far past the parsers' bound, as a peer that floods would send them.
#include <cstddef>
#include <string>
#include <vector>

namespace tvq::test {

// The depths every reader of outside JSON is tried with.
inline const std::vector<std::size_t> kFloodDepths = {1000, 10000, 100000, 1000000};

enum class Nesting { Objects, Arrays };

inline const char* nestingName(Nesting shape)
{
    return shape == Nesting::Objects ? "objects" : "arrays";
}

// depth levels around inner: {"a":{"a":...inner...}} or [[...inner...]].
inline std::string nestedJson(Nesting shape, std::size_t depth, const std::string& inner = "1")
{
    std::string text;
    const std::string open = shape == Nesting::Objects ? "{\"a\":" : "[";
    text.reserve(depth * (open.size() + 1) + inner.size());
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    text.append(depth, shape == Nesting::Objects ? '}' : ']');
    return text;
}

// Every shape at every flood depth.
struct DeepCase {
    Nesting shape;
    std::size_t depth;
};

inline std::vector<DeepCase> floodCases()
{
    std::vector<DeepCase> cases;
    for (const Nesting shape : {Nesting::Objects, Nesting::Arrays})
        for (const std::size_t depth : kFloodDepths)
            cases.push_back({shape, depth});
    return cases;
}

} // namespace tvq::test
