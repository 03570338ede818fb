/*
 * Implements a MIDI backend in memory, with ports that are just lists of names. Opening an input
 * stores the caller's handler, which play then calls; opening an output sets a flag, and messages
 * sent there are collected for the test. The port objects keep no state of their own and work on
 * their FakeMidi under its mutex, so they must not outlive it. One handler and one output flag
 * serve the whole object, not one per port.
 */
#include "peers/FakeMidi.h"

namespace tvq::test {

// The input counts as open while the owner holds a handler, so closing clears it and a second
// close changes nothing.
class FakeMidi::Input : public nodes::midi::InputPort {
public:
    explicit Input(FakeMidi& owner) : owner_(owner) {}
    // A virtual call from a destructor would not reach a derived class anyway; the qualified name
    // makes that plain.
    ~Input() override { Input::close(); }
    void close() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        owner_.handler_ = nullptr;
    }

private:
    FakeMidi& owner_;
};

class FakeMidi::Output : public nodes::midi::OutputPort {
public:
    explicit Output(FakeMidi& owner) : owner_(owner) {}
    ~Output() override { Output::close(); }
    bool isOpen() const override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        return owner_.outputOpen_;
    }
    bool send(const nodes::midi::Bytes& message) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        // A failed send is not recorded, so sent() lists just the accepted messages.
        if (owner_.failSends_) return false;
        owner_.sent_.push_back(message);
        return true;
    }
    void close() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        owner_.outputOpen_ = false;
    }

private:
    FakeMidi& owner_;
};

FakeMidi::FakeMidi(std::vector<std::string> inputs, std::vector<std::string> outputs) {
    setPorts(std::move(inputs), std::move(outputs));
}

// Changes what later listings and opens see; ports already open stay open.
void FakeMidi::setPorts(std::vector<std::string> inputs, std::vector<std::string> outputs) {
    std::lock_guard<std::mutex> lock(mutex_);
    ports_.inputs = std::move(inputs);
    ports_.outputs = std::move(outputs);
}

void FakeMidi::failListing(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failListing_ = fail;
}

void FakeMidi::refuseInput(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseInput_ = refuse;
}

void FakeMidi::refuseOutput(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseOutput_ = refuse;
}

void FakeMidi::failSends(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failSends_ = fail;
}

bool FakeMidi::play(const nodes::midi::Bytes& message) {
    MessageHandler handler;
    {
        // The handler is copied here and called after the lock is released, because it may call
        // back into this object and the mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
    }
    if (!handler) return false;
    handler(message);
    return true;
}

std::vector<nodes::midi::Bytes> FakeMidi::sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
}

std::vector<FakeMidi::Open> FakeMidi::opens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

bool FakeMidi::inputOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(handler_);
}

bool FakeMidi::outputOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputOpen_;
}

nodes::midi::PortList FakeMidi::listPorts() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failListing_) throw std::runtime_error("MidiInAlsa::initialize: error creating ALSA sequencer client object.");
    return ports_;
}

std::unique_ptr<nodes::midi::InputPort> FakeMidi::openInput(unsigned index, const std::string& clientName,
                                                            MessageHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the checks, so opens() includes refused attempts and bad indexes.
    opens_.push_back({"in", index, clientName});
    // With two inputs, indexes 0 and 1 are accepted and 2 gives nullptr. A refusal leaves a
    // handler stored earlier in place.
    if (refuseInput_ || index >= ports_.inputs.size()) return nullptr;
    handler_ = std::move(handler);
    return std::make_unique<Input>(*this);
}

std::unique_ptr<nodes::midi::OutputPort> FakeMidi::openOutput(unsigned index, const std::string& clientName) {
    std::lock_guard<std::mutex> lock(mutex_);
    opens_.push_back({"out", index, clientName});
    if (refuseOutput_ || index >= ports_.outputs.size()) return nullptr;
    // Output::isOpen and outputOpen both report this flag, and Output::close clears it.
    outputOpen_ = true;
    return std::make_unique<Output>(*this);
}

} // namespace tvq::test
