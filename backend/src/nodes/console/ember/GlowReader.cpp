/*
 * Buffers incoming bytes and cuts them into whole messages. feed appends a chunk, scanMessage
 * looks for the end of the first message, and each complete one is decoded, removed from the
 * buffer and passed to rootReady. scanPos_ and openContainers_ describe the message at the
 * buffer's start, so they must be cleared whenever it is removed.
 */
#include "nodes/console/ember/GlowReader.h"

#include <algorithm>

namespace tvq::nodes::ember {

void GlowReader::reset() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    scanPos_ = 0;
    openContainers_ = 0;
}

void GlowReader::setMessageLimits(std::size_t maxBytes, std::size_t maxValues) {
    maxBytes_ = std::min(maxBytes, kMaxBerLength);
    maxValues_ = std::min(maxValues, kMaxBerValues);
}

void GlowReader::rootReady(GlowElement&& root) {
    if (onRoot_) onRoot_(std::move(root));
}

bool GlowReader::scanMessage() {
    const uint8_t* data = buffer_.data();
    const std::size_t size = buffer_.size();
    while (scanPos_ < size) {
        // Two zero bytes close a container only while an indefinite one is open. For 60 80 30 80
        // 00 00 00 00 the count goes 1, 2, 1, 0 and scanPos_ ends at 8.
        if (openContainers_ > 0 && data[scanPos_] == 0) {
            if (size - scanPos_ < 2) return false;
            if (data[scanPos_ + 1] != 0) throw BerError("BER end-of-contents malformed");
            scanPos_ += 2;
            if (--openContainers_ == 0) return true;
            continue;
        }
        BerHeader h;
        if (!readBerHeader(data + scanPos_, size - scanPos_, h)) return false;
        if (h.indefinite) {
            if (++openContainers_ > kMaxBerDepth) throw BerError("BER nesting too deep");
            scanPos_ += h.headerSize;
            continue;
        }
        if (size - scanPos_ < h.headerSize + h.length) return false;
        scanPos_ += h.headerSize + h.length;
        if (openContainers_ == 0) return true;
        if (scanPos_ > maxBytes_) throw BerError("Glow message above the size limit");
    }
    return false;
}

void GlowReader::feed(const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    if (buffer_.size() + size > maxBytes_ + 16) {
        reset();
        throw BerError("Glow message above the size limit");
    }
    buffer_.insert(buffer_.end(), data, data + size);
    try {
        while (!buffer_.empty() && scanMessage()) {
            const std::size_t extent = scanPos_;
            BerValue value;
            if (extent > maxBytes_) throw BerError("Glow message above the size limit");
            decodeBer(buffer_.data(), extent, value, maxValues_);
            // The message is removed and the scan state cleared before rootReady runs, so a
            // callback that calls reset leaves nothing stale behind.
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(extent));
            scanPos_ = 0;
            openContainers_ = 0;
            rootReady(decodeGlowElement(value));
        }
    } catch (...) {
        // Exceptions from the callback land here as well, and also discard the bytes of later
        // messages.
        reset();
        throw;
    }
}

} // namespace tvq::nodes::ember
