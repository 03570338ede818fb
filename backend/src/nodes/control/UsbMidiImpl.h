#pragma once
#include "core/StubNode.h"
#include "nodes/common/SubscriberMap.h"
#include "nodes/control/MidiBackend.h"

#include <Poco/JSON/Object.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tvq::nodes {

// One local MIDI input and output port, found by (part of) the name in the host field, or
// by the index in the port field when the name is empty. Received channel messages become
// short texts ("1 60 100") for subscribers; text commands written through set become MIDI
// messages. The MIDI library's thread delivers input; everything else runs on callers' threads.
class UsbMidiImpl : public StubNode {
public:
    UsbMidiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                Poco::Logger* logger);
    // With a backend of the caller's choice (tests run without sound hardware).
    UsbMidiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                Poco::Logger* logger, std::shared_ptr<midi::Backend> backend);
    ~UsbMidiImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;

    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    // A path ending in a kind name receives that kind's value texts; any other path every
    // message as hex.
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;
    // Writes a local USB device, no network exchange: concurrent writers are not turned away.
    DeviceCallGate* callGate() override { return nullptr; }

private:
    void onMessage(const midi::Bytes& message);
    void notifySubscribers(const std::string& hex, const std::string& kind, const std::string& text);

    const std::shared_ptr<midi::Backend> backend_;

    std::mutex connectMutex_;
    std::unique_ptr<midi::InputPort> input_;
    std::mutex sendMutex_;
    std::unique_ptr<midi::OutputPort> output_;

    mutable std::mutex statusMutex_;
    std::string portIn_;
    std::string portOut_;
    std::string lastIn_;
    std::map<std::string, std::string> kindValues_;
    uint64_t received_ = 0;
    uint64_t sent_ = 0;

    SubscriberMap subscribers_;
};

// {"ok", "inputs": [{"index", "name"}], "outputs": [...]} for the port picker.
Poco::JSON::Object::Ptr listMidiPorts();
Poco::JSON::Object::Ptr listMidiPorts(midi::Backend& backend);

} // namespace tvq::nodes
