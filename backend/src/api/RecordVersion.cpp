#include "api/RecordVersion.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace tvq {

namespace {

const std::array<unsigned char, 32>& runKey() {
    static const std::array<unsigned char, 32> key = [] {
        std::array<unsigned char, 32> k{};
        if (RAND_bytes(k.data(), static_cast<int>(k.size())) != 1)
            throw std::runtime_error("record version key: no random bytes");
        return k;
    }();
    return key;
}

}  // namespace

RecordVersion& RecordVersion::text(std::string_view field) {
    const uint64_t size = field.size();
    for (int shift = 56; shift >= 0; shift -= 8) fields_.push_back(static_cast<char>((size >> shift) & 0xff));
    fields_.append(field);
    return *this;
}

RecordVersion& RecordVersion::number(int64_t field) { return text(std::to_string(field)); }

RecordVersion& RecordVersion::flag(bool field) { return text(field ? "1" : "0"); }

std::string RecordVersion::digest() const {
    const auto& key = runKey();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(fields_.data()), fields_.size(), mac, &length))
        throw std::runtime_error("record version: digest failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < 16 && i < length; ++i) {
        out.push_back(hex[mac[i] >> 4]);
        out.push_back(hex[mac[i] & 0xf]);
    }
    return out;
}

}  // namespace tvq
