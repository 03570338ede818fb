#pragma once
// The REST API over real HTTP on an ephemeral loopback port, with real service objects behind
// it: a SQLite database in a folder of the test's, global variables, a node registry of fake
// kinds (plus the real "file" options rules), script rules and the value store. A second
// environment on the same folder loads what the first one stored, as a restart would.

#include "../service/FrontTestServer.h"
#include "support/FakeNode.h"
#include "support/LogCapture.h"

#include "api/ApiHandler.h"
#include "automation/RuleEngine.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/WorkerPlace.h"
#include "core/ValueStore.h"
#include "nodes/NodeFactory.h"
#include "service/AppPaths.h"
#include "service/sessions/Roles.h"
#include "storage/DataPointPersistence.h"
#include "storage/Database.h"

#include <Poco/Net/HTTPServer.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/File.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Path.h>
#include <Poco/UUIDGenerator.h>
#include <gtest/gtest.h>

#include <atomic>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvq::test {

// A fresh folder below the system's temporary folder, removed with the object.
class ApiTempDir {
public:
    ApiTempDir()
        : path_(Poco::Path::temp() + "tvq-api-" +
                Poco::UUIDGenerator::defaultGenerator().createRandom().toString() + "/") {
        Poco::File(path_).createDirectories();
    }
    ~ApiTempDir() {
        try {
            Poco::File(path_).remove(true);
        } catch (...) {
        }
    }
    const std::string& path() const { return path_; }  // ends in '/'

private:
    std::string path_;
};

struct ApiExtras {
    SyslogServer* syslog = nullptr;
    DanteController* dante = nullptr;
    DiscoveryService* discovery = nullptr;
    LivewireController* livewire = nullptr;
};

class ApiEnv {
public:
    explicit ApiEnv(const std::string& folder, ApiExtras extras = {}) : extras_(extras) {
        dataRoot = folder;
        setStandaloneAdmin(true);
        database = std::make_shared<Database>(folder + "tolvareen.db", log.logger());
        database->open();
        globalVars = std::make_shared<GlobalVars>();
        nodeManager = std::make_shared<NodeManager>(log.logger(), fakes.kinds(nodes::nodeKinds()));
        ruleEngine = std::make_shared<RuleEngine>(globalVars, nodeManager, log.logger());
        valueStore = std::make_shared<ValueStore>();
        valueStore->setPersistCallback(persistDataPointsTo(database));
        database->loadGlobalVars(*globalVars);
        database->loadNodes(*nodeManager);
        database->loadRules(*ruleEngine);
        database->loadDataPoints(*valueStore);

        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setMaxThreads(4);
        server_ = std::make_unique<Poco::Net::HTTPServer>(new Factory(*this), socket_, params);
        server_->start();
    }
    ~ApiEnv() {
        server_->stopAll(true);
        nodeManager->disconnectAll();
    }

    Reply call(const std::string& method, const std::string& uri, const std::string& body = "",
               const std::map<std::string, std::string>& headers = {}) {
        return request("127.0.0.1", socket_.address().port(), method, uri, body, headers);
    }
    Poco::UInt16 port() const { return socket_.address().port(); }

    // Raw SQL on the same file, for tests that make the database refuse a write.
    void execSql(const std::string& sql) {
        Poco::Data::SQLite::Connector::registerConnector();
        Poco::Data::Session session("SQLite", database->path());
        session << sql, Poco::Data::Keywords::now;
    }

    LogCapture log;
    FakeNodeKinds fakes;
    // When set, requests are served as by the service's HTTP workers: on a thread holding this place.
    std::atomic<WorkerPlace*> workerPlace{nullptr};
    std::shared_ptr<Database> database;
    std::shared_ptr<GlobalVars> globalVars;
    std::shared_ptr<NodeManager> nodeManager;
    std::shared_ptr<RuleEngine> ruleEngine;
    std::shared_ptr<ValueStore> valueStore;

private:
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(ApiEnv& env) : env_(env) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
            Poco::Net::HTTPRequestHandler* handler = new ApiHandler(env_.database, env_.globalVars, env_.nodeManager, env_.ruleEngine,
                                  env_.extras_.syslog, env_.valueStore, env_.extras_.discovery, env_.extras_.dante,
                                  env_.extras_.livewire,
                                  env_.log.logger());
            WorkerPlace* place = env_.workerPlace.load();
            return place ? new OnAWorker(handler, *place) : handler;
        }

    private:
        ApiEnv& env_;
    };
    class OnAWorker : public Poco::Net::HTTPRequestHandler {
    public:
        OnAWorker(Poco::Net::HTTPRequestHandler* inner, WorkerPlace& place) : inner_(inner), place_(place) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
            const WorkerPlace::Scope scope(place_);
            inner_->handleRequest(request, response);
        }

    private:
        std::unique_ptr<Poco::Net::HTTPRequestHandler> inner_;
        WorkerPlace& place_;
    };

    ApiExtras extras_;
    Poco::Net::ServerSocket socket_{Poco::Net::SocketAddress("127.0.0.1", 0)};
    std::unique_ptr<Poco::Net::HTTPServer> server_;
};

// Parses a reply body that is a JSON object or array.
inline Poco::Dynamic::Var parseJson(const std::string& text) {
    Poco::JSON::Parser parser;
    return parser.parse(text);
}
inline Poco::JSON::Object::Ptr jsonObject(const std::string& text) {
    return parseJson(text).extract<Poco::JSON::Object::Ptr>();
}
inline Poco::JSON::Array::Ptr jsonArray(const std::string& text) {
    return parseJson(text).extract<Poco::JSON::Array::Ptr>();
}

// One request and the answer the API must give; a null reply checks the status only.
// The JSON text with every record version member (`,"version":"` and 32 hexadecimal characters)
// taken out, for comparing a listing with a whole printed without versions; count gets how
// many were taken out. Raw quotes never occur inside a JSON string, so none is cut from a value.
inline std::string withoutVersions(const std::string& text, std::size_t* count = nullptr) {
    static const std::string member = R"(,"version":")";
    constexpr std::size_t kDigits = 32;
    std::string out;
    std::size_t from = 0, taken = 0;
    for (std::size_t at = text.find(member); at != std::string::npos; at = text.find(member, from)) {
        const std::size_t end = at + member.size() + kDigits;
        if (end >= text.size() || text[end] != '"' ||
            text.find_first_not_of("0123456789abcdef", at + member.size()) != end) {
            out.append(text, from, at + 1 - from);
            from = at + 1;
            continue;
        }
        out.append(text, from, at - from);
        from = end + 1;
        ++taken;
    }
    out.append(text, from, std::string::npos);
    if (count) *count = taken;
    return out;
}

struct RouteCase {
    const char* method;
    std::string uri;
    const char* body;
    int status;
    const char* reply;
};

inline void expectRoutes(ApiEnv& env, const std::vector<RouteCase>& cases) {
    for (const auto& c : cases) {
        auto r = env.call(c.method, c.uri, c.body);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.uri;
        if (c.reply) EXPECT_EQ(r.body, c.reply) << c.method << " " << c.uri;
    }
}

}  // namespace tvq::test
