#pragma once
#include "core/DeviceCallGate.h"
#include "core/INode.h"

#include <Poco/Logger.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace tvq {

// Base of every node kind: the settings given at creation, the state cell with its
// change callback, and the logger. Every operation has a harmless default; a kind
// overrides what its protocol needs and provides type, displayName and transport.
class StubNode : public INode {
public:
    StubNode(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);
    ~StubNode() override = default;

    std::string id() const override { return id_; }
    std::string host() const override { return host_; }
    uint16_t port() const override { return port_; }
    NodeDirection direction() const override { return InOut; }
    void setOptions(const std::string&) override {}
    std::string options() const override { return {}; }
    bool connect() override;
    void disconnect() override;
    void markFailed(const std::string& reason) override;
    NodeState state() const override { return static_cast<NodeState>(state_.load()); }
    void setStateCallback(StateCallback callback) override;
    Poco::JSON::Object::Ptr toStatusJson() const override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;
    DeviceCallGate* callGate() override { return &callGate_; }

    std::string name() const;

protected:
    // Publishes a state change; an unchanged state costs one atomic exchange and calls nobody.
    void setState(NodeState next);

    const std::string& password() const { return password_; }
    Poco::Logger& logger() const { return *logger_; }

    const std::string id_;

private:
    mutable std::mutex nameMutex_;
    const std::string name_;
    const std::string host_;
    const uint16_t port_;
    const std::string password_;
    std::atomic<int32_t> state_{Disconnected};
    mutable std::mutex callbackMutex_;
    std::shared_ptr<const StateCallback> stateCallback_;
    Poco::Logger* logger_;
    DeviceCallGate callGate_;
};

} // namespace tvq
