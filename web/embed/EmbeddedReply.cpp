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
    if (LastingBytes::direct()) {
        // The front sends the file from where it is: what a slow reader has no room for yet
        // waits as a reference to it, not as a copy. The head goes first, through the library.
        response.setContentLength64(static_cast<Poco::Int64>(length));
        response.setChunkedTransferEncoding(false);
        response.send().flush();
        LastingBytes::send(data, length);
        return;
    }
    // sendBuffer announces the length and writes the static data.
    response.sendBuffer(data, length);
}

}  // namespace tvq::embedded
