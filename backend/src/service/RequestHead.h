#pragma once
// Whether the bytes a client has sent so far hold a whole HTTP request head, so that the
// connection can be given a worker without the worker waiting on the client. Only the
// blank line that ends the head is looked for; parsing stays with the HTTP library.

#include <cstddef>
#include <string_view>

namespace tvq::RequestHead {

// The head ends with an empty line: CRLF CRLF, or bare LF line ends as the HTTP library
// also accepts them. Leading empty lines before the request line are skipped first, as
// the library does.
bool complete(std::string_view bytes);

} // namespace tvq::RequestHead
