#pragma once
// Checks of the frames a browser sends to the hub (RFC 6455 sections 5 and 8): what the
// frame layer hands over as received is refused here when it breaks the protocol. No
// socket: the connection loop feeds it each frame header it received.

#include <cstddef>
#include <string_view>

namespace tvq {

class WsClientFrames {
public:
    static constexpr int kOk = 0;
    static constexpr int kProtocolError = 1002;
    static constexpr int kInvalidPayload = 1007;

    // Checks one frame header in arrival order; kOk or the close code to end with. Also
    // tracks whether a fragmented message is open and whether it is text.
    int check(int flags, bool masked, std::size_t payloadLength);

    // The data frame just checked belongs to a text message (not binary).
    bool inText() const { return text_; }

    // The close code to answer a client's Close frame with (RFC 6455 5.5.1, 7.4): its own code
    // back, 0 for a Close without one (answered likewise), kProtocolError for a one-byte payload
    // or a code no endpoint may send, kInvalidPayload for a reason that is not UTF-8.
    static int closeAnswer(std::string_view payload);

    // Complete text messages must be valid UTF-8.
    static bool validUtf8(std::string_view text);

private:
    bool open_ = false; // a fragmented message waits for its continuation frames
    bool text_ = false;
};

} // namespace tvq
