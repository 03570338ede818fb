#pragma once
#include <Poco/UUID.h>

namespace tvq {

// A version 4 (random) UUID from the kernel's random source. Cheaper than the library's
// generator, which opens a device file for every id: a large import makes one id per
// derived entry, and a process short of file descriptors still gets random ids.
Poco::UUID randomUuid();

} // namespace tvq
