#pragma once

namespace tvq {

// Throws the exception POCO's socket classes throw for a socket error code (errno), so a
// system call made directly on a POCO socket's descriptor fails the way POCO's own
// wrapper of that call would.
[[noreturn]] void throwSocketError(int code);

} // namespace tvq
