#include "EmbeddedReply.h"

#include "core/LastingBytes.h"

#include <Poco/Net/HTTPServerResponse.h>

namespace tvq::embedded {

void writeEmbedded(Poco::Net::HTTPServerResponse& response, const unsigned char* data, std::size_t length,
                   const char* contentType, const char* cacheControl) {
    response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
    response.setContentType(contentType);
    // Replaces whatever a wrapping handler set before.
    response.set("Cache-Control", cacheControl);
    // sendBuffer announces the length and writes straight from the static data; what a slow
    // reader has no room for yet waits as a reference to it, not as a copy.
    const LastingBytes lasting(data, length);
    response.sendBuffer(data, length);
}

}  // namespace tvq::embedded
