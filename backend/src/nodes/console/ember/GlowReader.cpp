#include "nodes/console/ember/GlowReader.h"

namespace tvq::nodes::ember {

void GlowReader::reset() {
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void GlowReader::rootReady(GlowElement&& root) {
    if (onRoot_) onRoot_(std::move(root));
}

void GlowReader::feed(const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    if (buffer_.size() + size > kMaxBerLength + 16) {
        reset();
        throw BerError("Glow message above the size limit");
    }
    buffer_.insert(buffer_.end(), data, data + size);
    std::size_t pos = 0;
    try {
        while (pos < buffer_.size()) {
            const std::size_t extent = berExtent(buffer_.data() + pos, buffer_.size() - pos);
            if (extent == 0) break;
            BerValue value;
            decodeBer(buffer_.data() + pos, extent, value);
            pos += extent;
            rootReady(decodeGlowElement(value));
        }
    } catch (...) {
        reset();
        throw;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
}

} // namespace tvq::nodes::ember
