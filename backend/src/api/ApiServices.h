#pragma once
// The service objects that REST routes work on. Shared pointers keep their objects alive for the
// life of one request; plain pointers are owned by the application and may be null when that
// service is absent.

#include <Poco/Logger.h>

#include <memory>

namespace tvq {

class Database;
class GlobalVars;
class NodeManager;
class RuleEngine;
class SyslogServer;
class ValueStore;
class DiscoveryService;
class DanteController;
class LivewireController;

struct ApiServices {
    std::shared_ptr<Database> database;
    std::shared_ptr<GlobalVars> globalVars;
    std::shared_ptr<NodeManager> nodeManager;
    std::shared_ptr<RuleEngine> ruleEngine;
    SyslogServer* syslogServer = nullptr;
    std::shared_ptr<ValueStore> valueStore;
    DiscoveryService* discoveryService = nullptr;
    DanteController* danteController = nullptr;
    LivewireController* livewireController = nullptr;
    Poco::Logger* logger = nullptr;
};

}  // namespace tvq
