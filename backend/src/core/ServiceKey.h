#pragma once
// The service's own secret: 32 random bytes made once and kept in the data root, readable by the
// service's user alone. What must read the same after a restart (record versions) or what a
// browser carries from one login to the next (the device cookie) is keyed with it, through a key
// derived per purpose, so no use can stand in for another and none reveals the secret.
// Before load() (unit tests, tools) a key made for this run stands in. Any thread.

#include <array>
#include <string>
#include <string_view>

namespace tvq {

class ServiceKey {
public:
    using Bytes = std::array<unsigned char, 32>;

    // Reads the key kept at `path`, making it (owner-only) when there is none or it is not a key.
    // False, with why in `error`, when it can be neither read nor kept: a key for this run then
    // stands in, so keyed things still work but do not outlast the run.
    static bool load(const std::string& path, std::string& error);

    // The key for one purpose ("record version", "device cookie"): HMAC-SHA-256 of the purpose
    // under the service key.
    static Bytes derived(std::string_view purpose);

    // HMAC-SHA-256 of `data` under the key for `purpose`.
    static Bytes mac(std::string_view purpose, std::string_view data);
};

} // namespace tvq
