#include "service/front/MeteredBody.h"

namespace tvq {

MeteredBody::Buffer::Buffer(std::istream& body, Meter meter)
    : body_(body), meter_(std::move(meter)), piece_(64 * 1024)
{
}

MeteredBody::Buffer::int_type MeteredBody::Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    body_.read(piece_.data(), std::streamsize(piece_.size()));
    const std::streamsize got = body_.gcount();
    if (got <= 0)
        return traits_type::eof();
    read_ += std::uint64_t(got);
    meter_(read_); // may throw: the caller's read fails with it
    setg(piece_.data(), piece_.data(), piece_.data() + got);
    return traits_type::to_int_type(*gptr());
}

MeteredBody::MeteredBody(std::istream& body, Meter meter)
    : std::istream(nullptr), buffer_(body, std::move(meter))
{
    rdbuf(&buffer_);
    exceptions(std::ios::badbit); // the meter's exception goes through to the reader
}

} // namespace tvq
