#pragma once
// Texts a device or a caller can put into a listed entry: plain, needing escapes, and bytes
// that are not UTF-8. Listing tests write each both ways and compare the bytes.
#include <string>
#include <vector>

namespace tvq::test {

inline const std::vector<std::string>& listTexts() {
    static const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" backslash \\ slash / path/to/x",
        "line\nbreak\ttab\rreturn\bback\fform",
        std::string("nul\0inside", 10),
        "\x01\x07\x0B\x1B\x1F\x7F",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x9A",
        "bad \xFF byte",
        "cut \xE2\x82",
        "overlong \xC0\xAF",
        "surrogate \xED\xA0\x80",
        "above \xF4\x90\x80\x80",
        "</script><script>alert(1)</script>",
        "\\u0041 stays text",
        std::string(70000, 'x') + "\n",
    };
    return texts;
}

} // namespace tvq::test
