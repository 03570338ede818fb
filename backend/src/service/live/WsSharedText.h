#pragma once
#include "service/live/WsSendBudget.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace tvq {

// One message text, built once and handed to every subscriber's queue that should get it
// (a broadcast, a snapshot of one version) instead of a copy per browser. It knows how many
// queues hold it, so the send budget counts its bytes once. A message that carries the whole
// latest state of one thing has that thing's key, which the queues index without a copy.
struct WsSharedText {
    explicit WsSharedText(std::string t, std::string k = {}) : text(std::move(t)), key(std::move(k)) {}
    const std::string text;
    const std::string key; // empty: not replaceable by a later one
    std::atomic<std::size_t> queues{0};
};
using WsText = std::shared_ptr<WsSharedText>;

inline WsText makeWsText(std::string text, std::string key = {})
{
    return std::make_shared<WsSharedText>(std::move(text), std::move(key));
}

// A shared text while it waits in one subscriber's queue (or is being written out): counted
// in the budget from construction to destruction. Moves carry the count along.
class WsQueuedText {
public:
    WsQueuedText() = default;
    WsQueuedText(WsText text, WsSendBudget* budget);
    WsQueuedText(WsQueuedText&& other) noexcept;
    WsQueuedText& operator=(WsQueuedText&& other) noexcept;
    WsQueuedText(const WsQueuedText&) = delete;
    WsQueuedText& operator=(const WsQueuedText&) = delete;
    ~WsQueuedText() { release(); }

    const std::string& text() const;
    // What the holding subscriber is charged for it.
    std::size_t cost() const { return text_ ? WsSendBudget::kItemOverhead + text_->text.size() : 0; }

private:
    void release() noexcept;

    WsText text_;
    WsSendBudget* budget_ = nullptr;
};

} // namespace tvq
