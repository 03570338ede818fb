#pragma once
#include "core/StubNode.h"
#include "nodes/common/HttpExchange.h"

#include <mutex>

namespace tvq::nodes {

// Generic HTTP client, a target of rules: every write below "/HTTP-REST" becomes one
// request (see HttpRequestPath.h). No connection is kept and no thread runs; connect only
// checks that the server answers. The tree shows a record of the last answered request.
class HttpRestImpl : public StubNode {
public:
    HttpRestImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                 Poco::Logger* logger);
    ~HttpRestImpl() override = default;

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

    static constexpr std::size_t kRecordedBody = 256;

private:
    HttpExchange exchange() const;
    std::mutex recordMutex_;
    int32_t lastStatus_ = 0;
    std::string lastServer_;
    std::string lastResponse_;
    std::string lastMethod_;
    std::string lastUrlPath_;
};

} // namespace tvq::nodes
