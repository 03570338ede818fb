/*
 * Maps rixa status codes to fixed texts for C callers and for std::error_code alike. The
 * category's message() uses the same switch, so -3 reads "timeout" either way and an unlisted code
 * such as -10 reads "unknown".
 */
#include "facility/rixa/rixa.h"

#include <string>

extern "C" const char* rixa_strerror(int status) {
    switch (status) {
    case RIXA_OK: return "ok";
    case RIXA_EINVAL: return "invalid argument";
    case RIXA_ENOMEM: return "out of memory";
    case RIXA_ETIMEDOUT: return "timeout";
    case RIXA_ENETWORK: return "network error";
    case RIXA_ENOTFOUND: return "not found";
    case RIXA_EPROTO: return "protocol error";
    case RIXA_EREJECTED: return "device rejected request";
    case RIXA_EBUFFER: return "buffer too small";
    case RIXA_ENOTIMPL: return "not implemented";
    case RIXA_EINTERNAL: return "internal error";
    default: return "unknown";
    }
}

namespace rixa {

const char* error_category::name() const noexcept { return "dante"; }

std::string error_category::message(int code) const { return rixa_strerror(code); }

const error_category& dante_category() noexcept {
    // std::error_category compares by address, so every code has to refer to this one instance.
    static const error_category instance;
    return instance;
}

} // namespace rixa
