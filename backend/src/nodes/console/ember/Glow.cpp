/*
 * Converts between BerValue trees and GlowElement trees, in both directions. Decoding starts at
 * decodeGlowElement, which picks a path by application tag and recurses through decodeChildren and
 * decodeCollection; the field helpers check shapes and throw BerError, which decodeCollection
 * catches so that one bad element costs only its own subtree. Encoding starts at encodeGlowRoot or
 * encodeGlowElement and builds bytes from the inside out, because a definite length can be written
 * only once the contents are known. No state is kept between calls.
 */
#include "nodes/console/ember/Glow.h"

#include <limits>

namespace tvq::nodes::ember {

namespace {

bool isUniversal(const BerValue& v, uint32_t number) {
    return v.tag.cls == BerClass::Universal && v.tag.number == number;
}

// The one value inside an EXPLICIT context field.
const BerValue& inner(const BerValue& field) {
    if (!field.tag.constructed || field.children.size() != 1)
        throw BerError("Glow field [" + std::to_string(field.tag.number) + "] does not hold one value");
    return field.children.front();
}

int64_t integerField(const BerValue& field) {
    const BerValue& v = inner(field);
    if (!isUniversal(v, universal::Integer) || v.tag.constructed) throw BerError("Glow field is not an INTEGER");
    return berToInteger(v.bytes);
}

int32_t int32Field(const BerValue& field) {
    const int64_t v = integerField(field);
    // The range is checked before the narrowing cast: 2147483648 is refused rather than turned
    // into a negative number, which would address another element.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw BerError("Glow element number out of range");
    return static_cast<int32_t>(v);
}

std::string stringField(const BerValue& field) {
    const BerValue& v = inner(field);
    if (v.tag.constructed) throw BerError("Glow text field is not a string");
    return std::string(v.bytes.begin(), v.bytes.end());
}

GlowValue decodeValue(const BerValue& v) {
    // A value of another class or a constructed one gives kind None, which encodeGlowElement
    // leaves out; malformed contents of a known type throw instead, from the berTo functions.
    if (v.tag.cls != BerClass::Universal || v.tag.constructed) return {};
    switch (v.tag.number) {
    case universal::Integer: return GlowValue::ofInteger(berToInteger(v.bytes));
    case universal::Real: return GlowValue::ofReal(berToReal(v.bytes));
    case universal::Utf8String: return GlowValue::ofString(std::string(v.bytes.begin(), v.bytes.end()));
    case universal::Boolean: return GlowValue::ofBoolean(berToBoolean(v.bytes));
    case universal::OctetString: return GlowValue::ofOctets(std::string(v.bytes.begin(), v.bytes.end()));
    case universal::Null: return GlowValue::ofNull();
    default: return {};
    }
}

// Fields may come in any order and unknown ones are skipped; if a field is repeated, the last one
// wins. e.type must be set before the call, since it decides whether value and access are read at
// all.
void decodeContents(const BerValue& field, GlowElement& e) {
    const BerValue& set = inner(field);
    if (!set.tag.constructed) throw BerError("Glow contents are not a SET");
    for (const BerValue& f : set.children) {
        if (f.tag.cls != BerClass::Context) continue;
        switch (f.tag.number) {
        case 0: e.identifier = stringField(f); break;
        case 1: e.description = stringField(f); break;
        case 2:
            // A value that cannot be read leaves the parameter without one; the parameter stays.
            if (e.type == glow::Parameter || e.type == glow::QualifiedParameter) {
                try {
                    e.value = decodeValue(inner(f));
                } catch (const BerError&) {
                    e.value = {};
                }
            }
            break;
        case 5:
            if (e.type == glow::Parameter || e.type == glow::QualifiedParameter) e.access = integerField(f);
            break;
        default: break;
        }
    }
}

// An element that does not follow the schema (no number, a number out of range, a field of
// the wrong shape) is left out with its subtree; its siblings and the rest of the message stay.
void decodeCollection(const BerValue& collection, std::vector<GlowElement>& out, int depth) {
    for (const BerValue& item : collection.children) {
        if (item.tag.cls != BerClass::Context || item.tag.number != 0) continue;
        try {
            // decodeGlowElement returns a finished element or throws, so out never receives a
            // half-filled one. Its depth error is caught here too: a branch nested too deep is
            // dropped and the rest stays.
            out.push_back(decodeGlowElement(inner(item), depth + 1));
        } catch (const BerError&) {
        }
    }
}

void decodeChildren(const BerValue& field, GlowElement& e, int depth) {
    const BerValue& collection = inner(field);
    if (!collection.tag.constructed) throw BerError("Glow children are not a collection");
    // Set even when the collection is empty, so that an empty collection can be told from none and
    // encodeGlowElement writes it back.
    e.hasChildren = true;
    decodeCollection(collection, e.children, depth);
}

// Types that share one layout: field 0 is the number or path, 1 the contents, 2 the children. Both
// the decoder and the encoder rely on it, so a type added here changes both.
bool isElementWithFields(int type) {
    switch (type) {
    case glow::Parameter: case glow::Node: case glow::Matrix: case glow::Function:
    case glow::QualifiedParameter: case glow::QualifiedNode: case glow::QualifiedMatrix:
    case glow::QualifiedFunction:
        return true;
    default:
        return false;
    }
}

bool isQualified(int type) {
    return type == glow::QualifiedParameter || type == glow::QualifiedNode || type == glow::QualifiedMatrix ||
           type == glow::QualifiedFunction;
}

} // namespace

GlowElement decodeGlowElement(const BerValue& value, int depth) {
    // Each nested element is decoded with depth + 1, so this check bounds the recursion whatever
    // the input.
    if (depth > kMaxBerDepth) throw BerError("Glow nesting too deep");
    GlowElement e;
    e.tag = value.tag;
    // Without an application tag the type stays -1; the element is still returned, with its tag,
    // rather than refused.
    if (value.tag.cls != BerClass::Application) return e;
    e.type = static_cast<int>(value.tag.number);
    if (!value.tag.constructed) return e;

    if (e.type == glow::Root) {
        // An empty Root becomes an empty root collection, so the caller gets a container with no
        // children instead of an error.
        if (value.children.empty()) {
            e.type = glow::RootElementCollection;
            e.tag = applicationTag(glow::RootElementCollection);
            return e;
        }
        return decodeGlowElement(value.children.front(), depth + 1);
    }
    if (e.type == glow::RootElementCollection || e.type == glow::ElementCollection) {
        decodeCollection(value, e.children, depth);
        return e;
    }
    if (e.type == glow::Command) {
        // Command has its own field layout: field 1 is the mask here, not contents, so it must not
        // reach the general loop below.
        for (const BerValue& f : value.children) {
            if (f.tag.cls != BerClass::Context) continue;
            if (f.tag.number == 0) e.number = int32Field(f);
            else if (f.tag.number == 1) e.dirFieldMask = integerField(f);
        }
        return e;
    }
    if (!isElementWithFields(e.type)) return e;  // stream collections, invocation results, ... are skipped

    for (const BerValue& f : value.children) {
        if (f.tag.cls != BerClass::Context) continue;
        switch (f.tag.number) {
        case 0:
            if (isQualified(e.type)) {
                const BerValue& oid = inner(f);
                if (!isUniversal(oid, universal::RelativeOid) || oid.tag.constructed)
                    throw BerError("Glow path is not a RELATIVE-OID");
                e.path = berToRelativeOid(oid.bytes);
            } else {
                e.number = int32Field(f);
            }
            break;
        case 1: decodeContents(f, e); break;
        case 2: decodeChildren(f, e, depth); break;
        default: break;
        }
    }
    // Only unqualified elements need a number, as their place is the parent's path plus this
    // number. The test follows the loop because field 0 may come after the others.
    if (!isQualified(e.type) && !e.number) throw BerError("Glow element without a number");
    return e;
}

namespace {

// Wraps encoded bytes in one EXPLICIT context tag. INTEGER 5 is 02 01 05, and in field 0 it
// becomes A0 03 02 01 05.
std::vector<uint8_t> explicitField(uint32_t n, const std::vector<uint8_t>& inside) {
    BerWriter w;
    w.constructed(contextTag(n), inside);
    return w.take();
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

std::vector<uint8_t> encodeValue(const GlowValue& v) {
    BerWriter w;
    switch (v.kind) {
    case GlowValue::Integer: w.integer(v.integer); break;
    case GlowValue::Real: w.real(v.real); break;
    case GlowValue::String: w.utf8(v.text); break;
    case GlowValue::Boolean: w.boolean(v.boolean); break;
    case GlowValue::Octets: w.octets(v.text); break;
    case GlowValue::Null: w.null(); break;
    // None writes nothing, and a field with nothing inside would fail the check in inner, so the
    // caller tests for None first.
    case GlowValue::None: break;
    }
    return w.take();
}

std::vector<uint8_t> encodeCollectionItems(const std::vector<GlowElement>& children) {
    std::vector<uint8_t> items;
    for (const GlowElement& child : children) {
        BerWriter w;
        encodeGlowElement(w, child);
        append(items, explicitField(0, w.bytes()));
    }
    return items;
}

} // namespace

void encodeGlowElement(BerWriter& out, const GlowElement& e) {
    // A negative type has no application number to cast, so only the tag kept in e.tag is written,
    // with empty contents.
    if (e.type < 0) {
        out.primitive(e.tag, nullptr, 0);
        return;
    }
    const BerTag tag = applicationTag(static_cast<uint32_t>(e.type));
    std::vector<uint8_t> body;
    if (e.type == glow::RootElementCollection || e.type == glow::ElementCollection) {
        body = encodeCollectionItems(e.children);
    } else if (e.type == glow::Command) {
        BerWriter n;
        n.integer(e.number.value_or(0));
        append(body, explicitField(0, n.bytes()));
        if (e.dirFieldMask) {
            BerWriter m;
            m.integer(*e.dirFieldMask);
            append(body, explicitField(1, m.bytes()));
        }
    } else if (isElementWithFields(e.type)) {
        BerWriter head;
        if (isQualified(e.type)) head.relativeOid(e.path);
        else head.integer(e.number.value_or(0));
        append(body, explicitField(0, head.bytes()));

        std::vector<uint8_t> fields;
        auto text = [&](uint32_t n, const std::string& s) {
            BerWriter w;
            w.utf8(s);
            append(fields, explicitField(n, w.bytes()));
        };
        if (!e.identifier.empty()) text(0, e.identifier);
        if (!e.description.empty()) text(1, e.description);
        if (e.value.kind != GlowValue::None) append(fields, explicitField(2, encodeValue(e.value)));
        if (e.access) {
            BerWriter w;
            w.integer(*e.access);
            append(fields, explicitField(5, w.bytes()));
        }
        // With no fields the contents are left out altogether, rather than sent as an empty SET.
        if (!fields.empty()) {
            BerWriter set;
            set.constructed({BerClass::Universal, true, universal::Set}, fields);
            append(body, explicitField(1, set.bytes()));
        }
        // hasChildren decides, not the size of children: elements added without setting it are not
        // written, and an empty list with it set gives an empty collection.
        if (e.hasChildren) {
            BerWriter collection;
            collection.constructed(applicationTag(glow::ElementCollection), encodeCollectionItems(e.children));
            append(body, explicitField(2, collection.bytes()));
        }
    }
    out.constructed(tag, body);
}

std::vector<uint8_t> encodeGlowRoot(const GlowElement& rootCollection) {
    BerWriter inside;
    encodeGlowElement(inside, rootCollection);
    BerWriter root;
    root.constructed(applicationTag(glow::Root), inside.bytes());
    return root.take();
}

} // namespace tvq::nodes::ember
