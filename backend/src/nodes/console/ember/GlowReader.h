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
// then resets the reader. At most kMaxBerLength bytes wait for one message.
class GlowReader {
public:
    using RootCallback = std::function<void(GlowElement&& root)>;

    explicit GlowReader(RootCallback onRoot = {}) : onRoot_(std::move(onRoot)) {}
    virtual ~GlowReader() = default;

    void feed(const uint8_t* data, std::size_t size);
    void reset();
    std::size_t buffered() const { return buffer_.size(); }

protected:
    virtual void rootReady(GlowElement&& root);

private:
    RootCallback onRoot_;
    std::vector<uint8_t> buffer_;
};

} // namespace tvq::nodes::ember
