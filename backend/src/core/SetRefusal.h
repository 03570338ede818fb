#pragma once
// Why a node's set just refused a value, in the node's own words: the first warning or error it
// logged on the calling thread during the call ("UDP-Generic set: bad path '/light'", "HTTP-REST
// POST /scene: sent, no answer within 5 s"). Node kinds tell their reasons only in the log; the
// root log channel shows every line to the listener of its thread, so whoever wrote the value
// can say why it did not go through, not only that it did not.

#include <Poco/Message.h>

#include <string>

namespace tvq {

class SetRefusal {
public:
    // Listens on this thread until the object goes (restores an outer listener).
    SetRefusal();
    ~SetRefusal();
    SetRefusal(const SetRefusal&) = delete;
    SetRefusal& operator=(const SetRefusal&) = delete;

    // The first warning or error logged on this thread since the object was made; empty when none.
    const std::string& reason() const { return reason_; }

    // Called by the root log channel for every line; does nothing when nobody listens on this thread.
    static void noteLogged(Poco::Message::Priority priority, const std::string& text);

    // A reason is kept up to this many bytes (cut on a character boundary).
    static constexpr std::size_t kMaxBytes = 500;

private:
    SetRefusal* outer_;
    std::string reason_;
};

} // namespace tvq
