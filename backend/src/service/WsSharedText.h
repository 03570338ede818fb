#pragma once
#include "service/WsSendBudget.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace tvq {

// One message text, built once and handed to every subscriber's queue that should get it
// (a broadcast, a snapshot of one version) instead of a copy per browser. It knows how many
// queues hold it, so the send budget counts its bytes once.
struct WsSharedText {
    explicit WsSharedText(std::string t) : text(std::move(t)) {}
    const std::string text;
    std::atomic<std::size_t> queues{0};
};
using WsText = std::shared_ptr<WsSharedText>;

inline WsText makeWsText(std::string text)
{
    return std::make_shared<WsSharedText>(std::move(text));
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
