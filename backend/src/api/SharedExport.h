#pragma once
// Exports asked for at once share their building. Each export is built whole in memory under the
// import lock, one after the other; many callers at once (a page reloaded in many tabs, a script
// in a loop) each held their own copy and waited for every build before theirs. Now a caller
// whose export cannot start at once waits for the build after the running one and shares it:
// that build starts after the caller asked, so it holds every change made before, and its pieces
// are held once, however many callers send them.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tvq {

struct BuiltExport {
    std::shared_ptr<const std::deque<std::string>> pieces;  // null when the build failed
    std::size_t bytes = 0;
    std::string error;  // the reply's error text when it failed
};

// One per variant of the document (with or without the node passwords).
class SharedExport {
public:
    BuiltExport get(const std::function<BuiltExport()>& build);

private:
    struct Build;
    struct State;
    std::shared_ptr<State> state_ = makeState();
    static std::shared_ptr<State> makeState();
};

}  // namespace tvq
