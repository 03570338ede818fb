#pragma once
#include "nodes/console/ember/Ber.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes::ember {

// The Glow schema of Ember+ as far as a consumer needs it: elements are application-tagged
// (IMPLICIT) sequences whose fields are EXPLICIT context tags; contents are SETs.
namespace glow {
constexpr int Root = 0, Parameter = 1, Command = 2, Node = 3, ElementCollection = 4, StreamEntry = 5,
              StreamCollection = 6, QualifiedParameter = 9, QualifiedNode = 10, RootElementCollection = 11,
              Matrix = 13, Function = 19, QualifiedFunction = 20, QualifiedMatrix = 17, InvocationResult = 23;
constexpr int GetDirectory = 32, Subscribe = 30, Unsubscribe = 31;
}

struct GlowValue {
    enum Kind { None, Integer, Real, String, Boolean, Octets, Null };
    Kind kind = None;
    int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::string text;  // String and Octets

    static GlowValue ofInteger(int64_t v) { GlowValue g; g.kind = Integer; g.integer = v; return g; }
    static GlowValue ofReal(double v) { GlowValue g; g.kind = Real; g.real = v; return g; }
    static GlowValue ofString(std::string v) { GlowValue g; g.kind = String; g.text = std::move(v); return g; }
    static GlowValue ofBoolean(bool v) { GlowValue g; g.kind = Boolean; g.boolean = v; return g; }
    static GlowValue ofOctets(std::string v) { GlowValue g; g.kind = Octets; g.text = std::move(v); return g; }
    static GlowValue ofNull() { GlowValue g; g.kind = Null; return g; }
};

// One decoded Glow element. `type` is the number of its application tag (glow::...), -1 for
// a tag of another class; `tag` keeps the tag itself, so an element of an unknown kind is
// still reported by its number. Containers (root and element collections) hold their
// elements in `children`.
struct GlowElement {
    int type = -1;
    BerTag tag;
    std::optional<int32_t> number;          // Parameter, Node, Matrix, Function, Command
    std::vector<uint32_t> path;             // qualified elements
    std::string identifier;
    std::string description;
    GlowValue value;                        // Parameter
    std::optional<int64_t> access;          // Parameter
    std::optional<int64_t> dirFieldMask;    // Command
    bool hasChildren = false;               // the element carried a children collection
    std::vector<GlowElement> children;

    bool isContainer() const {
        return type == glow::RootElementCollection || type == glow::ElementCollection ||
               type == glow::StreamCollection || type == glow::Root;
    }
};

// Decodes one Glow element (a Root gives its inner collection). Throws BerError on input
// that does not follow the schema where the fields are known; unknown fields are skipped.
GlowElement decodeGlowElement(const BerValue& value, int depth = 0);

// Encodes a root collection (type RootElementCollection, or StreamCollection) inside the
// Glow Root, or any single element on its own.
std::vector<uint8_t> encodeGlowRoot(const GlowElement& rootCollection);
void encodeGlowElement(BerWriter& out, const GlowElement& element);

} // namespace tvq::nodes::ember
