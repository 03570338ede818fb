// Templates typed by users: the scan must stay inside the text and agree with itself.
#include "core/PrintablePreview.h"
#include "core/TemplatePlaceholder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint64_t previousEnd = 0;
    for (const auto& ph : tvq::parseTemplate(text)) {
        if (ph.start < previousEnd || ph.end > text.size() || ph.start + 4 > ph.end) std::abort();
        if (text.compare(ph.start, 2, "${") != 0 || text[ph.end - 1] != '}') std::abort();
        tvq::TemplatePlaceholder again;
        if (!tvq::parsePlaceholder(text, ph.start, again) || again.end != ph.end || again.name != ph.name) std::abort();
        previousEnd = ph.end;
    }
    tvq::collectTemplateVariables(text);

    // Device payloads in log lines: bounded output whatever the bytes.
    const std::size_t limit = size ? data[0] : 0;
    const std::string preview = tvq::printablePreview(text, limit, true);
    if (preview.size() > limit + 3 + 3 + 32) std::abort();
    for (unsigned char c : preview) {
        if (c < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
}
