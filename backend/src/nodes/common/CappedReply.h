#pragma once
#include <Poco/Net/HTTPClientSession.h>

#include <cstddef>
#include <istream>
#include <string>

namespace tvq::nodes {

// One reply body of at most `cap` bytes. `cut` says there was more; what was beyond the cap
// is not read.
struct CappedReply {
    std::string bytes;
    bool cut = false;
};

// Reads the body `in` of `session`'s reply up to `cap` bytes. A receive failure (the
// deadline, a broken connection) is thrown, not taken for the end of the body.
CappedReply readCappedBody(Poco::Net::HTTPClientSession& session, std::istream& in, std::size_t cap);

// "reply larger than N bytes": the text for a reply cut at its cap.
std::string replyTooLargeText(std::size_t cap);

} // namespace tvq::nodes
