#include "service/RequestHead.h"

namespace tvq::RequestHead {

bool complete(std::string_view bytes)
{
    return Scan{}.end(bytes) != Scan::npos;
}

std::size_t Scan::end(std::string_view bytes)
{
    if (!started_) {
        while (at_ < bytes.size() && (bytes[at_] == '\r' || bytes[at_] == '\n'))
            ++at_;
        if (at_ >= bytes.size())
            return npos;
        started_ = true;
    }
    // An empty line is a line feed followed, after an optional carriage return, by another. A line
    // feed whose next bytes have not come yet is looked at again from itself.
    std::size_t resume = bytes.size();
    for (std::size_t lf = bytes.find('\n', at_); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
        std::size_t next = lf + 1;
        if (next < bytes.size() && bytes[next] == '\r')
            ++next;
        if (next >= bytes.size()) {
            resume = lf;
            break;
        }
        if (bytes[next] == '\n')
            return next + 1;
    }
    at_ = resume;
    return npos;
}

} // namespace tvq::RequestHead
