#pragma once
#include "nodes/control/MidiCodec.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvq::nodes::midi {

// The machine's MIDI ports as the node sees them: names by position. Behind an interface
// so that the node runs without sound hardware (tests inject input and capture output).
struct PortList {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// An open input port; closing (or destroying) it stops the message callbacks.
class InputPort {
public:
    virtual ~InputPort() = default;
    virtual void close() = 0;
};

class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual bool isOpen() const = 0;
    // False when the library reports an error.
    virtual bool send(const Bytes& message) = 0;
    virtual void close() = 0;
};

class Backend {
public:
    // Called on the library's input thread, once per message.
    using MessageHandler = std::function<void(const Bytes&)>;

    virtual ~Backend() = default;
    // Throws std::exception when the MIDI system cannot be reached.
    virtual PortList listPorts() = 0;
    // Null when the port cannot be opened; throws std::exception when the MIDI system fails.
    // System-exclusive, timing-clock and active-sensing messages never reach the handler.
    virtual std::unique_ptr<InputPort> openInput(unsigned index, const std::string& clientName,
                                                 MessageHandler handler) = 0;
    virtual std::unique_ptr<OutputPort> openOutput(unsigned index, const std::string& clientName) = 0;
};

// The system's MIDI ports through RtMidi (ALSA sequencer on Linux).
std::shared_ptr<Backend> systemBackend();

} // namespace tvq::nodes::midi
