#pragma once
#include "core/StubNode.h"
#include "nodes/common/HttpExchange.h"

#include <map>
#include <mutex>

namespace tvq::nodes {

// JSON-aware HTTP client, a target of rules: the HTTP node's request language below
// "/REST-JSON", asking for JSON, keeping the whole last answer and showing the top-level
// members of a JSON object answer as fields in the tree.
class RestJsonImpl : public StubNode {
public:
    RestJsonImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger);
    ~RestJsonImpl() override = default;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override;
    std::string displayName() const override;
    NodeTransport transport() const override;
    NodeDirection direction() const override;

    bool connect() override;
    // The connect check, quietly: any HTTP status counts.
    bool probeAnswers() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool set(const std::string& path, const std::string& value) override;

    // Sends one request; true when an answer arrived, whatever its status.
    bool performRequest(const std::string& method, const std::string& requestPath, const std::string& body,
                        int32_t& status);

    static constexpr std::size_t kMaxFields = 256;

private:
    HttpExchange exchange() const;
    void updateFields(const std::string& body);

    std::mutex recordMutex_;
    int32_t lastStatus_ = 0;
    std::string lastResponse_;
    std::string lastMethod_;
    std::string lastUrlPath_;
    std::map<std::string, std::string> fields_;
    std::string jsonError_;
};

} // namespace tvq::nodes
