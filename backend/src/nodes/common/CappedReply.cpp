#include "nodes/common/CappedReply.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace tvq::nodes {

CappedReply readCappedBody(Poco::Net::HTTPClientSession& session, std::istream& in, std::size_t cap) {
    CappedReply reply;
    char chunk[8192];
    // One byte past the cap tells a cut reply from one that just fills it.
    while (!in.fail() && !in.bad() && reply.bytes.size() <= cap) {
        in.read(chunk, static_cast<std::streamsize>(std::min(sizeof(chunk), cap + 1 - reply.bytes.size())));
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        reply.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    if (reply.bytes.size() > cap) {
        reply.bytes.resize(cap);
        reply.cut = true;
        return reply;
    }
    // The stream swallows receive failures; the session keeps them.
    if (const Poco::Exception* failure = session.networkException()) failure->rethrow();
    return reply;
}

std::string replyTooLargeText(std::size_t cap) { return "reply larger than " + std::to_string(cap) + " bytes"; }

} // namespace tvq::nodes
