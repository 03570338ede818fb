#pragma once
#include "core/StubNode.h"
#include "nodes/common/NodeWorker.h"
#include "nodes/video/NmosModel.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace tvq::nodes {

// NMOS facility: reads the IS-04 Query API of a registry (or the Node API of one node) at
// the configured host and port every 10 seconds into a model of nodes, devices, senders and
// receivers, and writes IS-05 staged parameters (master_enable, sender_id) with PATCH.
// The node's password, when set, is the bearer token of the configured endpoint.
// Created by the factory but not offered in the kind list.
class NmosImpl : public StubNode {
public:
    // The pause between two reads; `pollPause` other than kPollPause only in tests.
    static constexpr std::chrono::milliseconds kPollPause{10000};

    NmosImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger, std::chrono::milliseconds pollPause = kPollPause);
    ~NmosImpl() override;

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // The poll's first step: an IS-04 API lists its versions.
    bool probeAnswers() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool set(const std::string& path, const std::string& value) override;

    static constexpr std::size_t kBodyLimit = 1048576;

private:
    enum Mode : int { None = 0, Registry = 1, Node = 2 };

    void pollLoop();
    bool refresh();
    bool probeEndpoint(int& mode, std::string& version);
    // One GET of the configured endpoint; true when an answer came, whatever its status.
    bool sendGet(const std::string& path, int& status, std::string& body);
    // One PATCH of an IS-05 URL; true when an answer came, whatever its status.
    bool sendPatch(const std::string& url, const std::string& body, int& status, std::string& responseBody);
    // GETs `path`: true for a 2xx answer whose body is JSON of the pointer's kind.
    template <typename Ptr>
    bool getJson(const std::string& path, Ptr& value, int& status);
    bool getJsonArray(const std::string& path, Poco::JSON::Array::Ptr& array, int& status);
    bool getJsonObject(const std::string& path, Poco::JSON::Object::Ptr& object, int& status);
    // PATCHes `body` to the staged endpoint of kind/id; true for a 2xx answer.
    bool patchStaged(const std::string& connectionApi, const std::string& kind, const std::string& id,
                     const std::string& body);
    void clearModel();

    NodeWorker worker_{id_}; // its thread logs for this node
    const std::chrono::milliseconds pollPause_;
    std::mutex waitMutex_;
    std::condition_variable wakeup_;

    mutable std::mutex dataMutex_;
    int mode_ = None;
    std::string version_;
    std::string lastError_;
    nmos::NodeMap nodes_;
    nmos::DeviceMap devices_;
    nmos::SenderMap senders_;
    nmos::ReceiverMap receivers_;
    std::map<std::string, bool> senderMasterEnable_;
    std::map<std::string, bool> receiverMasterEnable_;
    std::map<std::string, std::string> receiverSenderId_;
};

} // namespace tvq::nodes
