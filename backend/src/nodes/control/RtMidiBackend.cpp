/*
 * Implements the MIDI backend on RtMidi: RtBackend lists the ports and opens them by index, and
 * hands out port objects that each own an RtMidi client. Errors reach a port through
 * recordError(), which sets its failed_ flag; open() and send() turn that flag into their result.
 */
#include "nodes/control/MidiBackend.h"

#include <rtmidi/RtMidi.h>

#include <atomic>

namespace tvq::nodes::midi {

namespace {

// RtMidi reports through a callback once one is set (else it prints and throws); the
// ports keep the last error so that an open or a send can tell it failed.
void recordError(RtMidiError::Type type, const std::string&, void* userData) {
    // Warnings leave the port usable, so they do not count as a failed open or send.
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    static_cast<std::atomic<bool>*>(userData)->store(true);
}

// Incoming messages go to the handler from RtMidi's callback. The destructor closes the port
// first, because handler_ is declared after midi_ and is therefore destroyed before it.
class RtInputPort : public InputPort {
public:
    RtInputPort(const std::string& clientName, Backend::MessageHandler handler)
        : midi_(RtMidi::UNSPECIFIED, clientName), handler_(std::move(handler)) {
        midi_.setErrorCallback(&recordError, &failed_);
    }
    ~RtInputPort() override { RtInputPort::close(); }

    bool open(unsigned index) {
        // Drops SysEx, timing and active sensing messages, so the handler does not see them.
        midi_.ignoreTypes(true, true, true);
        // Set before the port opens, so that the first message already finds the callback.
        midi_.setCallback(&RtInputPort::onMessage, this);
        midi_.openPort(index, "in");
        return !failed_ && midi_.isPortOpen();
    }
    void close() override {
        try {
            midi_.closePort();
            midi_.cancelCallback();
        } catch (...) {
        }
    }

private:
    static void onMessage(double, std::vector<unsigned char>* message, void* self) {
        if (message) static_cast<RtInputPort*>(self)->handler_(*message);
    }

    // Declared before midi_ so that it outlives it: RtMidi keeps a pointer to this flag for its
    // error callback.
    std::atomic<bool> failed_{false};
    RtMidiIn midi_;
    Backend::MessageHandler handler_;
};

class RtOutputPort : public OutputPort {
public:
    explicit RtOutputPort(const std::string& clientName) : midi_(RtMidi::UNSPECIFIED, clientName) {
        midi_.setErrorCallback(&recordError, &failed_);
    }
    ~RtOutputPort() override { RtOutputPort::close(); }

    bool open(unsigned index) {
        midi_.openPort(index, "out");
        return !failed_ && midi_.isPortOpen();
    }
    bool isOpen() const override { return midi_.isPortOpen(); }
    bool send(const Bytes& message) override {
        // Cleared for each message, so that an earlier error does not make a later send look
        // failed.
        failed_ = false;
        try {
            midi_.sendMessage(message.data(), message.size());
        } catch (...) {
            return false;
        }
        return !failed_;
    }
    void close() override {
        try {
            midi_.closePort();
        } catch (...) {
        }
    }

private:
    std::atomic<bool> failed_{false};
    RtMidiOut midi_;
};

class RtBackend : public Backend {
public:
    // The position in each list is the index that openInput() and openOutput() expect. It holds
    // only while the system's ports stay the same, since plugging a device in or out can renumber
    // them.
    PortList listPorts() override {
        PortList list;
        RtMidiIn in(RtMidi::UNSPECIFIED, "Tolvareen-list");
        for (unsigned i = 0, n = in.getPortCount(); i < n; ++i) list.inputs.push_back(in.getPortName(i));
        RtMidiOut out(RtMidi::UNSPECIFIED, "Tolvareen-list");
        for (unsigned i = 0, n = out.getPortCount(); i < n; ++i) list.outputs.push_back(out.getPortName(i));
        return list;
    }
    std::unique_ptr<InputPort> openInput(unsigned index, const std::string& clientName,
                                         MessageHandler handler) override {
        auto port = std::make_unique<RtInputPort>(clientName, std::move(handler));
        // Returning null destroys the port object, whose destructor closes whatever was opened.
        if (!port->open(index)) return nullptr;
        return port;
    }
    std::unique_ptr<OutputPort> openOutput(unsigned index, const std::string& clientName) override {
        auto port = std::make_unique<RtOutputPort>(clientName);
        if (!port->open(index)) return nullptr;
        return port;
    }
};

} // namespace

std::shared_ptr<Backend> systemBackend() {
    // One backend for the whole process, created on first use; the static initialisation is
    // thread-safe.
    static const std::shared_ptr<Backend> backend = std::make_shared<RtBackend>();
    return backend;
}

} // namespace tvq::nodes::midi
