#pragma once
#include "support/HangDeadline.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>

#include <string>

namespace tvq::test {

// Sends every byte of `text` as one write.
inline void sendText(Poco::Net::StreamSocket& socket, const std::string& text) {
    socket.sendBytes(text.data(), int(text.size()));
}

// Everything the server sends until it closes; `reset` is set when it ended with a reset.
inline std::string readUntilClose(Poco::Net::StreamSocket& socket, bool& reset) {
    socket.setReceiveTimeout(Poco::Timespan(kHangDeadline.count(), 0));
    std::string text;
    char buf[65536];
    reset = false;
    try {
        for (int n; (n = socket.receiveBytes(buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    } catch (const Poco::Net::ConnectionResetException&) {
        reset = true;
    }
    return text;
}

} // namespace tvq::test
