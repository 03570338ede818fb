#pragma once
#include "nodes/console/ember/Glow.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tvq::nodes::ember {

// Incremental Glow reader: fed the EmBER payload bytes of one connection in arrival order
// (chunks may split a message anywhere, across frames and packets), it calls the root
// callback for every complete Glow message. Malformed bytes throw BerError; the caller
// then resets the reader. At most kMaxBerLength bytes (and kMaxBerValues TLVs) make one
// message, unless setMessageLimits asks for less.
class GlowReader {
public:
    using RootCallback = std::function<void(GlowElement&& root)>;

    explicit GlowReader(RootCallback onRoot = {}) : onRoot_(std::move(onRoot)) {}
    virtual ~GlowReader() = default;

    void feed(const uint8_t* data, std::size_t size);
    void reset();
    std::size_t buffered() const { return buffer_.size(); }
    // Lowers the size of one message (bytes, TLVs); values above the defaults are cut to them.
    void setMessageLimits(std::size_t maxBytes, std::size_t maxValues);

protected:
    virtual void rootReady(GlowElement&& root);

private:
    // Advances the structural scan of the message at the buffer's start over the bytes that
    // arrived; true once it is complete (its size is then scanPos_). Resumable, so a message
    // arriving in many packets is scanned once, not once per packet.
    bool scanMessage();

    RootCallback onRoot_;
    std::size_t maxBytes_ = kMaxBerLength;
    std::size_t maxValues_ = kMaxBerValues;
    std::vector<uint8_t> buffer_;
    std::size_t scanPos_ = 0;   // bytes of the current message known to be whole TLVs or headers
    int openContainers_ = 0;    // indefinite-length containers open at scanPos_
};

} // namespace tvq::nodes::ember
