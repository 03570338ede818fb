#pragma once
// A request body read through a meter: after each piece the meter hears how many bytes have
// arrived so far and may throw to end the reading (a chunked body that found no room in the
// large-body budget). The exception reaches the handler's read, where a plain stream would
// swallow it and leave a body cut short that looks whole.

#include <cstdint>
#include <functional>
#include <istream>
#include <streambuf>
#include <vector>

namespace tvq {

class MeteredBody : public std::istream {
public:
    using Meter = std::function<void(std::uint64_t bytesSoFar)>;

    MeteredBody(std::istream& body, Meter meter);

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(std::istream& body, Meter meter);

    protected:
        int_type underflow() override;

    private:
        std::istream& body_;
        Meter meter_;
        std::vector<char> piece_;
        std::uint64_t read_ = 0;
    };
    Buffer buffer_;
};

} // namespace tvq
