// One element of a provider's message, of any shape, between two good ones: when the element
// is one whole TLV the message is read, the element is left out or kept, and the two good
// elements around it always arrive with their values (in the tree and in the value walk).
#include "nodes/console/EmberTreeJson.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace tvq::nodes::ember;

std::vector<uint8_t> item(const std::vector<uint8_t>& element) {
    BerWriter w;
    w.constructed(contextTag(0), element);
    return w.take();
}

std::vector<uint8_t> parameter(int32_t number, int64_t value) {
    GlowElement p;
    p.type = glow::Parameter;
    p.number = number;
    p.identifier = "Good";
    p.value = GlowValue::ofInteger(value);
    BerWriter w;
    encodeGlowElement(w, p);
    return w.take();
}

// Nesting depth and TLV count of a decoded value, so that the message around it stays within
// the reader's own bounds.
void measure(const BerValue& v, int depth, int& deepest, std::size_t& count) {
    ++count;
    if (depth > deepest) deepest = depth;
    for (const BerValue& c : v.children) measure(c, depth + 1, deepest, count);
}

bool holdsPair(const std::vector<std::pair<std::string, std::string>>& values, const std::string& path,
               const std::string& value) {
    for (const auto& [p, v] : values)
        if (p == path && v == value) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> element(data, data + size);
    BerValue probe;
    bool wholeTlv = false;
    try {
        wholeTlv = size > 0 && decodeBer(data, size, probe) == size;
    } catch (const BerError&) {
    }
    if (wholeTlv) {
        int deepest = 0;
        std::size_t count = 0;
        measure(probe, 0, deepest, count);
        wholeTlv = deepest + 8 < kMaxBerDepth && count + 64 < kMaxBerValues;
    }

    std::vector<uint8_t> items = item(parameter(1000001, 7));
    const std::vector<uint8_t> middle = item(element);
    items.insert(items.end(), middle.begin(), middle.end());
    const std::vector<uint8_t> last = item(parameter(1000002, 8));
    items.insert(items.end(), last.begin(), last.end());
    BerWriter collection;
    collection.constructed(applicationTag(glow::RootElementCollection), items);
    BerWriter root;
    root.constructed(applicationTag(glow::Root), collection.bytes());
    const std::vector<uint8_t> message = root.take();

    int roots = 0;
    GlowReader reader([&](GlowElement&& r) {
        ++roots;
        std::vector<std::pair<std::string, std::string>> values;
        collectParameterValues(r, {}, values);
        Poco::JSON::Array::Ptr array = new Poco::JSON::Array;
        tvq::nodes::appendChildNodes(array, &r, {});
        if (!holdsPair(values, "/1000001", "7") || !holdsPair(values, "/1000002", "8")) std::abort();
        if (array->size() < 2) std::abort();
        tvq::nodes::EntryBudget budget{20};
        Poco::JSON::Array::Ptr capped = new Poco::JSON::Array;
        tvq::nodes::appendChildNodes(capped, &r, {}, &budget);
        if (capped->size() > 20) std::abort();
    });
    try {
        reader.feed(message.data(), message.size());
    } catch (const BerError&) {
        if (wholeTlv) std::abort();  // one good TLV cannot spoil the message around it
        return 0;
    }
    if (wholeTlv && roots != 1) std::abort();
    return 0;
}
