#include "nodes/common/SocketError.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketImpl.h>

namespace tvq {

namespace {

// POCO keeps its errno-to-exception table in a protected member; this only opens it up.
struct SocketErrorTable : Poco::Net::SocketImpl {
    using Poco::Net::SocketImpl::error;
};

} // namespace

void throwSocketError(int code) {
    SocketErrorTable::error(code);
    throw Poco::IOException("socket error", code); // not reached: error() always throws
}

} // namespace tvq
