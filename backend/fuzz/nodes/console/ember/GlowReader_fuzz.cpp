// EmBER payload bytes from a provider: the reader either delivers Glow roots or throws
// BerError, and after a reset accepts a good message again; the value walk and the tree
// conversion of what it delivers never crash.
#include "nodes/console/EmberTreeJson.h"
#include "nodes/console/ember/GlowReader.h"
#include "nodes/console/ember/GlowRequests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvq::nodes::ember;
    int roots = 0;
    GlowReader reader([&](GlowElement&& root) {
        ++roots;
        std::vector<std::pair<std::string, std::string>> values;
        collectParameterValues(root, {}, values);
        Poco::JSON::Array::Ptr array = new Poco::JSON::Array;
        tvq::nodes::appendChildNodes(array, &root, {});
    });
    const size_t split = size > 0 ? data[0] % (size + 1) : 0;
    try {
        reader.feed(data, split);
        reader.feed(data + split, size - split);
    } catch (const BerError&) {
        reader.reset();
    }
    reader.reset();
    roots = 0;
    GlowElement root;
    root.type = glow::RootElementCollection;
    const std::vector<uint8_t> good = encodeGlow(root);
    reader.feed(good.data(), good.size());
    if (roots != 1) std::abort();
    return 0;
}
