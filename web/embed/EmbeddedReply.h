#pragma once
// Shared reply of every embedded-file handler.

#include <cstddef>
#include <string>

namespace Poco::Net {
class HTTPRequestHandler;
class HTTPServerResponse;
}  // namespace Poco::Net

namespace tvq::embedded {

// Writes one compiled-in file: status 200, the given content type and cache policy, and the
// bytes framed by their Content-Length (no chunking). Every method gets the same answer; a
// HEAD request gets the headers only.
void writeEmbedded(Poco::Net::HTTPServerResponse& response, const unsigned char* data, std::size_t length,
                   const char* contentType, const char* cacheControl);

// The handler of the embedded file with exactly this path ("/" is the start page), or nullptr.
Poco::Net::HTTPRequestHandler* findHandler(const std::string& path);

// True when the last segment of the path contains a dot.
bool hasFileExtension(const std::string& path);

}  // namespace tvq::embedded
