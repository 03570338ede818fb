#pragma once
// Raw frame bytes and a connected socket pair for the frame layer tests.
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tvq::wstest {

// Encodes one frame; `lengthForm` forces 7, 16 or 64-bit length encoding (0: shortest).
inline std::string frame(int flags, const std::string& payload, bool mask = false, int lengthForm = 0,
                         uint32_t key = 0x11223344)
{
    std::string out(1, char(flags));
    const uint8_t maskBit = mask ? 0x80 : 0;
    const uint64_t n = payload.size();
    int form = lengthForm ? lengthForm : (n < 126 ? 7 : n < 65536 ? 16 : 64);
    if (form == 7) {
        out += char(maskBit | n);
    } else if (form == 16) {
        out += char(maskBit | 126);
        out += char(n >> 8);
        out += char(n);
    } else {
        out += char(maskBit | 127);
        for (int i = 7; i >= 0; --i)
            out += char(n >> (8 * i));
    }
    if (mask) {
        const char k[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
        out.append(k, 4);
        for (std::size_t i = 0; i < n; ++i)
            out += char(payload[i] ^ k[i % 4]);
    } else {
        out += payload;
    }
    return out;
}

// A stream socket connected to a raw file descriptor that the test writes and reads.
struct SocketPair {
    Poco::Net::StreamSocket socket;
    int peer = -1;

    SocketPair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        socket = Poco::Net::StreamSocket(new Poco::Net::StreamSocketImpl(fds[0]));
        peer = fds[1];
    }
    ~SocketPair() { closePeer(); }

    // A stream socket on the peer's descriptor, which it then owns.
    static Poco::Net::StreamSocket wrap(int& fd)
    {
        Poco::Net::StreamSocket s(new Poco::Net::StreamSocketImpl(fd));
        fd = -1;
        return s;
    }

    void write(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(peer, bytes.data() + done, bytes.size() - done);
            if (w <= 0)
                throw std::runtime_error("write");
            done += std::size_t(w);
        }
    }
    std::string read(std::size_t n) const
    {
        std::string out(n, '\0');
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::read(peer, out.data() + done, n - done);
            if (r <= 0)
                throw std::runtime_error("read");
            done += std::size_t(r);
        }
        return out;
    }
    void closePeer()
    {
        if (peer >= 0)
            ::close(peer);
        peer = -1;
    }
};

} // namespace tvq::wstest
