/*
 * Charges a send budget for message texts while queues hold them. The first queue to take a text
 * pays for its bytes, later ones pay only the fixed overhead, and the last to let go gets the
 * bytes refunded.
 */
#include "service/live/WsSharedText.h"

#include <utility>

namespace tvq {

WsQueuedText::WsQueuedText(WsText text, WsSendBudget* budget) : text_(std::move(text)), budget_(budget)
{
    if (!text_ || !budget_)
        return;
    const bool first = text_->queues.fetch_add(1) == 0;
    budget_->charge(WsSendBudget::kItemOverhead + (first ? text_->text.size() : 0));
}

WsQueuedText::WsQueuedText(WsQueuedText&& other) noexcept
    : text_(std::move(other.text_)), budget_(std::exchange(other.budget_, nullptr))
{
}

WsQueuedText& WsQueuedText::operator=(WsQueuedText&& other) noexcept
{
    if (this != &other) {
        // The old text must be refunded before it is replaced, or its charge would stay in the
        // budget.
        release();
        text_ = std::move(other.text_);
        budget_ = std::exchange(other.budget_, nullptr);
    }
    return *this;
}

const std::string& WsQueuedText::text() const
{
    static const std::string empty;
    return text_ ? text_->text : empty;
}

void WsQueuedText::release() noexcept
{
    if (text_ && budget_) {
        // fetch_sub returns the count before the decrement, so 1 means no other queue holds it.
        const bool last = text_->queues.fetch_sub(1) == 1;
        budget_->refund(WsSendBudget::kItemOverhead + (last ? text_->text.size() : 0));
    }
    text_.reset();
    budget_ = nullptr;
}

} // namespace tvq
