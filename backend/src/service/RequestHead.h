#pragma once
// Where a whole HTTP request head ends among the bytes a client has sent so far, so that the
// connection can be given a worker without the worker waiting on the client. Only the blank
// line that ends the head is looked for; parsing stays with the HTTP library.

#include <cstddef>
#include <string_view>

namespace tvq::RequestHead {

// The head ends with an empty line: CRLF CRLF, or bare LF line ends as the HTTP library
// also accepts them. Leading empty lines before the request line are skipped first, as
// the library does.
bool complete(std::string_view bytes);

// The same search over a head that arrives piece by piece: each call gets every byte so far
// (the earlier ones unchanged) and looks only at what it has not looked at yet, so a head sent
// a byte at a time costs its length once, not its length squared.
class Scan {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // Just past the empty line that ends the head, or npos while it has not come.
    std::size_t end(std::string_view bytes);
    void reset() { *this = Scan{}; }

private:
    std::size_t at_ = 0;     // where the next look starts
    bool started_ = false;   // the leading empty lines are behind
};

} // namespace tvq::RequestHead
