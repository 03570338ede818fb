#include "service/RequestHead.h"

namespace tvq::RequestHead {

bool complete(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    // An empty line is a line feed followed, after an optional carriage return, by another.
    for (std::size_t lf = bytes.find('\n', at); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
        std::size_t next = lf + 1;
        if (next < bytes.size() && bytes[next] == '\r')
            ++next;
        if (next < bytes.size() && bytes[next] == '\n')
            return true;
    }
    return false;
}

} // namespace tvq::RequestHead
