#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvq::nodes::ember {

// BER (X.690) as Ember+ uses it: multi-byte tags, definite and indefinite lengths, and the
// primitive types of the Glow schema. No sockets here; every reader throws BerError on
// malformed bytes and never trusts a length field beyond the caps below.

struct BerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Largest single TLV (and so largest Glow message) accepted: a hostile length field is
// refused before anything is allocated for it.
constexpr std::size_t kMaxBerLength = 8u * 1024u * 1024u;
// Most TLVs decoded from one message (a tree of 10,000 parameters takes about 150,000), so
// a message of tiny values cannot make the decoder allocate without bound.
constexpr std::size_t kMaxBerValues = 1000000;
// Deepest nesting accepted; Glow trees of real consoles stay far below this.
constexpr int kMaxBerDepth = 96;

enum class BerClass : uint8_t { Universal = 0, Application = 1, Context = 2, Private = 3 };

struct BerTag {
    BerClass cls = BerClass::Universal;
    bool constructed = false;
    uint32_t number = 0;
    bool operator==(const BerTag& o) const {
        return cls == o.cls && constructed == o.constructed && number == o.number;
    }
};

namespace universal {
constexpr uint32_t Boolean = 1, Integer = 2, OctetString = 4, Null = 5, Real = 9, Utf8String = 12,
                   RelativeOid = 13, Sequence = 16, Set = 17;
}

inline BerTag contextTag(uint32_t n) { return {BerClass::Context, true, n}; }
inline BerTag applicationTag(uint32_t n) { return {BerClass::Application, true, n}; }

// One decoded TLV: primitive contents in `bytes`, the nested TLVs of a constructed one in
// `children`.
struct BerValue {
    BerTag tag;
    std::vector<uint8_t> bytes;
    std::vector<BerValue> children;
};

// Header of the TLV at the start of a buffer.
struct BerHeader {
    BerTag tag;
    bool indefinite = false;
    std::size_t length = 0;   // contents length (definite form)
    std::size_t headerSize = 0;
};

// Reads a header; false when the buffer ends inside it. Throws on malformed or capped values.
bool readBerHeader(const uint8_t* data, std::size_t size, BerHeader& out);

// Total size of the complete TLV at the start of the buffer, or 0 while bytes are missing.
// Throws on malformed input. Indefinite lengths are followed to their end-of-contents.
std::size_t berExtent(const uint8_t* data, std::size_t size, int depth = 0);

// Decodes the complete TLV at the start of the buffer; returns the bytes it used.
// Throws when the buffer does not hold one whole, well-formed TLV, or it holds more than
// maxValues TLVs.
std::size_t decodeBer(const uint8_t* data, std::size_t size, BerValue& out, std::size_t maxValues = kMaxBerValues);

// Primitive contents decoders; each throws BerError for contents of the wrong shape.
int64_t berToInteger(const std::vector<uint8_t>& bytes);
bool berToBoolean(const std::vector<uint8_t>& bytes);
double berToReal(const std::vector<uint8_t>& bytes);
std::vector<uint32_t> berToRelativeOid(const std::vector<uint8_t>& bytes);

// Builds BER with definite lengths (shortest forms).
class BerWriter {
public:
    void tag(const BerTag& tag);
    void length(std::size_t n);
    // A constructed TLV whose contents are already encoded.
    void constructed(const BerTag& tag, const std::vector<uint8_t>& contents);
    void primitive(const BerTag& tag, const uint8_t* contents, std::size_t n);

    void integer(int64_t v);
    void boolean(bool v);
    void real(double v);
    void utf8(const std::string& v);
    void octets(const std::string& v);
    void null();
    void relativeOid(const std::vector<uint32_t>& ids);

    const std::vector<uint8_t>& bytes() const { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

std::vector<uint8_t> integerContents(int64_t v);
std::vector<uint8_t> realContents(double v);

} // namespace tvq::nodes::ember
