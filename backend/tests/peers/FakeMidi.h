#pragma once
#include "nodes/control/MidiBackend.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvq::test {

// MIDI ports without sound hardware: the test names the ports, plays input into the open
// input port and reads what was sent to the output port.
class FakeMidi : public nodes::midi::Backend {
public:
    struct Open {
        std::string direction;  // "in" or "out"
        unsigned index;
        std::string clientName;
    };

    FakeMidi(std::vector<std::string> inputs, std::vector<std::string> outputs);

    // Test controls.
    void setPorts(std::vector<std::string> inputs, std::vector<std::string> outputs);
    void failListing(bool fail);   // listPorts throws, as RtMidi does without a MIDI system
    void refuseInput(bool refuse);  // the input port is held by another program
    void refuseOutput(bool refuse);
    void failSends(bool fail);
    // Plays one message into the open input port; false when none is open.
    bool play(const nodes::midi::Bytes& message);
    std::vector<nodes::midi::Bytes> sent() const;
    std::vector<Open> opens() const;
    bool inputOpen() const;
    bool outputOpen() const;

    nodes::midi::PortList listPorts() override;
    std::unique_ptr<nodes::midi::InputPort> openInput(unsigned index, const std::string& clientName,
                                                      MessageHandler handler) override;
    std::unique_ptr<nodes::midi::OutputPort> openOutput(unsigned index, const std::string& clientName) override;

private:
    class Input;
    class Output;
    friend class Input;
    friend class Output;

    mutable std::mutex mutex_;
    nodes::midi::PortList ports_;
    bool failListing_ = false;
    bool refuseInput_ = false;
    bool refuseOutput_ = false;
    bool failSends_ = false;
    MessageHandler handler_;
    bool outputOpen_ = false;
    std::vector<nodes::midi::Bytes> sent_;
    std::vector<Open> opens_;
};

} // namespace tvq::test
