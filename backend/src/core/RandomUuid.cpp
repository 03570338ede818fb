/*
 * Fills sixteen bytes from getrandom, turning to Poco's generator when that fails, then stamps the
 * version and variant bits over them.
 */
#include "core/RandomUuid.h"

#include <Poco/UUIDGenerator.h>

#include <cerrno>
#include <sys/random.h>

namespace tvq {

Poco::UUID randomUuid() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Poco::UUIDGenerator::defaultGenerator().createRandom();
        }
        // A call may return fewer bytes than asked for, so the next one carries on from here.
        got += static_cast<std::size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    Poco::UUID id;
    id.copyFrom(reinterpret_cast<const char*>(bytes));
    return id;
}

} // namespace tvq
