#include "core/ServiceKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tvq {

namespace {

struct KeyState {
    std::mutex mutex;
    ServiceKey::Bytes key{};
    bool made = false;
    std::map<std::string, ServiceKey::Bytes, std::less<>> purposes;
};

KeyState& state()
{
    static KeyState s;
    return s;
}

ServiceKey::Bytes randomKey()
{
    ServiceKey::Bytes key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        throw std::runtime_error("service key: no random bytes");
    return key;
}

ServiceKey::Bytes hmac(const ServiceKey::Bytes& key, std::string_view data)
{
    ServiceKey::Bytes out{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), out.data(), &length) ||
        length != out.size())
        throw std::runtime_error("service key: digest failed");
    return out;
}

bool readKey(const std::string& path, ServiceKey::Bytes& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char buffer[sizeof(ServiceKey::Bytes) + 1];
    std::size_t got = 0;
    while (got < sizeof(buffer)) {
        const ssize_t n = ::read(fd, buffer + got, sizeof(buffer) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != key.size())
        return false; // short, long or unreadable: not a key of ours
    std::memcpy(key.data(), buffer, key.size());
    return true;
}

// Written beside its place under a name of its own, then linked into place where none is: of two
// services started at once on one data root, the later takes the key the first kept (with one
// temporary name they wrote into the same file, and each ran with a key of its own). A file there
// that is no key is replaced by a rename, so a crash leaves the old file or the new key.
bool keepKey(const std::string& path, ServiceKey::Bytes& key, std::string& error)
{
    std::string temp = path + ".new-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ".new: " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    bool kept = written && ::link(temp.c_str(), path.c_str()) == 0;
    if (!kept && written && errno == EEXIST) {
        ServiceKey::Bytes theirs{};
        if (readKey(path, theirs)) {
            key = theirs;
            OPENSSL_cleanse(theirs.data(), theirs.size());
            kept = true;
        } else {
            kept = ::rename(temp.c_str(), path.c_str()) == 0;
        }
    }
    if (!kept)
        error = "cannot keep " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return kept;
}

const ServiceKey::Bytes& keyLocked(KeyState& s)
{
    if (!s.made) {
        s.key = randomKey();
        s.made = true;
    }
    return s.key;
}

} // namespace

bool ServiceKey::load(const std::string& path, std::string& error)
{
    Bytes key{};
    bool kept = readKey(path, key);
    if (!kept) {
        key = randomKey();
        kept = keepKey(path, key, error);
    } else {
        ::chmod(path.c_str(), 0600);
    }
    KeyState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    OPENSSL_cleanse(s.key.data(), s.key.size());
    s.key = key;
    s.made = true;
    s.purposes.clear();
    OPENSSL_cleanse(key.data(), key.size());
    return kept;
}

ServiceKey::Bytes ServiceKey::derived(std::string_view purpose)
{
    KeyState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (const auto found = s.purposes.find(purpose); found != s.purposes.end())
        return found->second;
    const Bytes key = hmac(keyLocked(s), purpose);
    s.purposes.emplace(std::string(purpose), key);
    return key;
}

ServiceKey::Bytes ServiceKey::mac(std::string_view purpose, std::string_view data)
{
    return hmac(derived(purpose), data);
}

} // namespace tvq
