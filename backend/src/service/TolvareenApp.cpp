#include "service/TolvareenApp.h"

#include "api/SharedExport.h"
#include "api/VersionCheck.h"
#include "automation/RuleEngine.h"
#include "automation/Scheduler.h"
#include "automation/SubscriptionManager.h"
#include "core/DeviceExchanges.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/ValueStore.h"
#include "facility/DanteController.h"
#include "facility/DiscoveryService.h"
#include "facility/LivewireController.h"
#include "facility/MonitorService.h"
#include "facility/SyslogServer.h"
#include "nodes/file/FileImpl.h"
#include "nodes/message/MailImpl.h"
#include "nodes/file/FilesFolder.h"
#include "nodes/NodeFactory.h"
#include "nodes/console/EmberPlusImpl.h"
#include "core/ServiceKey.h"
#include "service/AppPaths.h"
#include "service/ConfigFiles.h"
#include "service/live/LiveBridges.h"
#include "service/logging/LogFeed.h"
#include "service/logging/Logging.h"
#include "service/sessions/AuthReplies.h"
#include "service/front/HttpFront.h"
#include "service/front/HttpFrontCallers.h"
#include "service/front/WorkerUser.h"
#include "service/ProcessLimits.h"
#include "service/RequestHandlerFactory.h"
#include "service/sessions/PasswordCheckPool.h"
#include "service/sessions/Roles.h"
#include "service/sessions/SessionAuth.h"
#include "service/RefusedByHead.h"
#include "service/StartupSettings.h"
#include "service/UpdateCheck.h"
#include "service/live/WsRegistry.h"
#include "storage/DataPointPersistence.h"
#include "storage/Database.h"
#include "storage/ImportCutoff.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Util/HelpFormatter.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionCallback.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace tvq {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSoftware = 70;
// The stop ends within 10 s of its signal at any load, each part within its share, counted
// from the signal: requests in progress finish and their replies go out within kStopGrace; an
// import under way may store as long, past which it is rolled back (which takes about as long as
// it stored, on a starved machine) and answered; at kDrainUntil whatever is still unanswered is
// cut, and the rest of the stop (the threads joined, the devices closed, the objects freed) has
// what is left.
constexpr auto kStopGrace = std::chrono::milliseconds(2500);
constexpr auto kImportStoresUntil = kStopGrace;
constexpr auto kDrainUntil = std::chrono::milliseconds(8000);

// Every object the running service consists of, released in reverse order of creation.
struct Services {
    std::shared_ptr<Database> database;
    std::shared_ptr<GlobalVars> globalVars;
    std::shared_ptr<ValueStore> valueStore;
    std::shared_ptr<NodeManager> nodeManager;
    std::shared_ptr<RuleEngine> ruleEngine;
    std::unique_ptr<SubscriptionManager> subscriptions;
    std::unique_ptr<DiscoveryService> discovery;
    std::unique_ptr<DanteController> dante;
    std::unique_ptr<LivewireController> livewire;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<SyslogServer> syslog;
    std::shared_ptr<WsRegistry> wsRegistry;
    std::unique_ptr<MonitorService> monitor;
    std::unique_ptr<DevicePoller> devicePoller;
    std::thread rehydrate;

    // A start-up step that throws must not leave a running thread to std::terminate.
    ~Services() { joinThreads(); }

    void joinThreads() {
        if (rehydrate.joinable()) rehydrate.join();
    }

    void release() {
        LogFeed::process().stop();
        if (devicePoller) devicePoller->stop();
        joinThreads();
        SessionAuth::onSessionsEnded(nullptr);
        if (wsRegistry) wsRegistry->stop();
        monitor.reset();
        wsRegistry.reset();
        if (subscriptions) subscriptions->setSyslog(nullptr);
        if (scheduler) scheduler->setSyslog(nullptr);
        syslog.reset();
        scheduler.reset();
        livewire.reset();
        dante.reset();
        discovery.reset();
        subscriptions.reset();
        ruleEngine.reset();
        nodeManager.reset();
        valueStore.reset();
        globalVars.reset();
        database.reset();
    }
};

void logQuietly(Poco::Logger& logger, Poco::Message::Priority prio, const std::string& text) {
    try {
        logger.log(Poco::Message(logger.name(), text, prio));
    } catch (...) {
    }
}

// Steps of the start-up after the database: each failure is logged and the step skipped.
void buildServices(Services& s, Poco::Util::LayeredConfiguration& cfg, Poco::Logger& log) {
    s.globalVars = std::make_shared<GlobalVars>();
    s.valueStore = std::make_shared<ValueStore>();
    s.nodeManager = std::make_shared<NodeManager>(log, nodes::nodeKinds());
    s.ruleEngine = std::make_shared<RuleEngine>(s.globalVars, s.nodeManager, log);

    try {
        s.nodeManager->setRetrySeconds(cfg.getInt("nodes.retry_seconds", 30));
    } catch (const Poco::Exception& e) {
        log.warning("Read nodes.retry_seconds failed (default 30 s): " + e.displayText());
    }

    // MF-key names of Ember+ consoles, before any node is loaded.
    try {
        const std::string pfl = cfg.getString("ember.lawo_pfl", "MF4");
        const std::string on = cfg.getString("ember.lawo_on", "MF3");
        nodes::EmberPlusImpl::setMfKeyNames(on, pfl);
    } catch (const Poco::Exception& e) {
        log.warning("Read ember.lawo_* failed: " + e.displayText());
    }

    s.subscriptions = std::make_unique<SubscriptionManager>(s.nodeManager, s.valueStore, s.globalVars, log);
    try {
        unsigned delay = cfg.getUInt("rules.template_delay_ms", 150);
        s.subscriptions->setTemplateDelayMs(static_cast<int>(std::min(delay, 5000u)));
    } catch (const Poco::Exception& e) {
        log.warning("Read rules.template_delay_ms failed (default 150 ms): " + e.displayText());
    }

    // Changes made through the API and the import are written to the database; values that
    // arrive from devices are not.
    s.valueStore->setPersistCallback(persistDataPointsTo(s.database));
    try {
        s.database->loadGlobalVars(*s.globalVars);
        s.database->loadNodes(*s.nodeManager);
        s.database->loadRules(*s.ruleEngine);
        s.database->loadDataPoints(*s.valueStore);
    } catch (const Poco::Exception& e) {
        log.error("DB hydrate failed: " + e.displayText());
    } catch (...) {
        log.error("DB hydrate failed (unknown).");
    }

    SubscriptionManager* subs = s.subscriptions.get();
    s.rehydrate = std::thread([subs, &log] {
        try {
            subs->rehydrate();
        } catch (const Poco::Exception& e) {
            logQuietly(log, Poco::Message::PRIO_ERROR, "subMgr rehydrate failed: " + e.displayText());
        } catch (...) {
        }
    });

    s.discovery = std::make_unique<DiscoveryService>(log);
    try {
        restoreDiscoveryListener(*s.database, "sap", [&s](bool on) { s.discovery->setSapEnabled(on); });
        restoreDiscoveryListener(*s.database, "livewire", [&s](bool on) { s.discovery->setLivewireEnabled(on); });
    } catch (const Poco::Exception& e) {
        log.error("Discovery restore failed: " + e.displayText());
    } catch (const std::exception& e) {
        log.error(std::string("Discovery restore failed: ") + e.what());
    } catch (...) {
        log.error("Discovery restore failed (unknown).");
    }

    s.dante = std::make_unique<DanteController>(log);
    try {
        std::string iface = cfg.getString("dante.interface", "");
        std::string ravenna = cfg.getString("ravenna.interface", "");
        const std::string shared = s.database->getSetting("discovery.interface", "");
        if (!shared.empty()) {
            iface = shared;
            ravenna.clear();
        }
        if (!iface.empty()) s.dante->setInterface(iface);
        if (!ravenna.empty()) s.dante->setRavennaInterface(ravenna);
    } catch (...) {
    }
    try {
        if (!s.dante->start()) log.warning("DanteController::start failed");
    } catch (const std::exception& e) {
        log.error(std::string("DanteController::start exception: ") + e.what());
    } catch (...) {
        log.error("DanteController::start exception (unknown)");
    }

    s.livewire = std::make_unique<LivewireController>(log);
    try {
        std::string iface = cfg.getString("livewire.interface", "");
        if (iface.empty()) iface = cfg.getString("dante.interface", "");
        const std::string shared = s.database->getSetting("discovery.interface", "");
        if (!shared.empty()) iface = shared;
        if (!iface.empty()) s.livewire->setInterface(iface);
        s.livewire->setPassword(cfg.getString("livewire.password", ""));
        if (!s.livewire->start()) log.warning("LivewireController::start failed");
    } catch (const std::exception& e) {
        log.error(std::string("LivewireController::start exception: ") + e.what());
    } catch (...) {
        log.error("LivewireController::start exception (unknown)");
    }

    try {
        s.scheduler = std::make_unique<Scheduler>(*s.database, s.dante.get(), s.valueStore.get(), log);
        if (!s.scheduler->start()) log.warning("Scheduler::start failed");
    } catch (...) {
        log.error("Scheduler::start exception");
    }

    try {
        const Poco::UInt16 port = static_cast<Poco::UInt16>(cfg.getUInt("syslog.port", 514) & 0xFFFFu);
        const unsigned maxEntries = cfg.getUInt("syslog.maxEntries", 10000);
        s.syslog = std::make_unique<SyslogServer>(port, maxEntries, log);
        bool on = false;
        const std::string stored = s.database->getSetting("syslog.enabled", "");
        if (!stored.empty()) {
            on = stored == "1";
        } else {
            on = cfg.getBool("syslog.enabled", false);
            s.database->setSetting("syslog.enabled", on ? "1" : "0");
        }
        if (on) s.syslog->start();
        log.information(std::string("SyslogServer: Empfaenger ") + (on ? "aktiv" : "aus"));
    } catch (const Poco::Exception& e) {
        log.error("SyslogServer setup failed: " + e.displayText());
    } catch (...) {
        log.error("SyslogServer setup failed (unknown).");
    }
    s.subscriptions->setSyslog(s.syslog.get());
    if (s.scheduler) s.scheduler->setSyslog(s.syslog.get());

    s.wsRegistry = std::make_shared<WsRegistry>(
        log, WsSendBudget::kDefaultBytes,
        BrowserBound::create(BrowserBound::kMaxBrowsers, {},
                             BrowserBound::Shares{readLiveConnectionsPerUser(cfg, log), BrowserBound::kAdminReserve,
                                                  readLiveConnectionsPerClient(cfg, log)}));
    s.monitor = std::make_unique<MonitorService>(log);
    s.monitor->setConfig(cfg.getString("audio.stun", ""), cfg.getString("audio.interface", ""));
    installLiveBridges(s.wsRegistry, *s.valueStore, *s.nodeManager, s.syslog.get(), s.dante.get());
    installDiscoveryBridge(s.wsRegistry, *s.discovery);
    LogFeed::process().startPublishing([hub = std::weak_ptr<WsRegistry>(s.wsRegistry)](std::string text) {
        if (auto registry = hub.lock()) registry->broadcast(text);
    });
    // A login that ends (logout, password change) ends the browser connections it opened.
    SessionAuth::onSessionsEnded([hub = std::weak_ptr<WsRegistry>(s.wsRegistry)](const std::string& token,
                                                                                const std::string& why) {
        if (auto registry = hub.lock()) registry->endLogins(token, why);
    });
    s.devicePoller = std::make_unique<DevicePoller>(s.wsRegistry, s.dante.get(), s.livewire.get());
    s.devicePoller->start();
}

}  // namespace

void TolvareenApp::loadConfigFile(const std::string& path) {
    tvq::loadConfigFile(config(), path, std::cerr);
}

void TolvareenApp::defineOptions(Poco::Util::OptionSet& options) {
    try {
        config().setString("application.baseName", "norvelcom-tolvareen");
    } catch (const Poco::Exception& e) {
        std::cerr << "application.baseName konnte nicht gesetzt werden: " << e.displayText() << '\n';
    } catch (...) {
    }
    try {
        ServerApplication::defineOptions(options);
    } catch (const Poco::Exception& e) {
        std::cerr << "ServerApplication::defineOptions failed: " << e.displayText() << '\n';
    } catch (...) {
    }
    try {
        options.addOption(Poco::Util::Option("help", "h", "Hilfe anzeigen")
                              .required(false)
                              .repeatable(false)
                              .callback(Poco::Util::OptionCallback<TolvareenApp>(this, &TolvareenApp::handleHelp)));
        options.addOption(Poco::Util::Option("config", "c", "Pfad zur Config-Datei")
                              .required(false)
                              .repeatable(false)
                              .argument("FILE", true)
                              .callback(Poco::Util::OptionCallback<TolvareenApp>(this, &TolvareenApp::handleConfig)));
    } catch (const Poco::Exception& e) {
        std::cerr << "OptionSet::addOption failed: " << e.displayText() << '\n';
    } catch (...) {
    }
}

void TolvareenApp::handleHelp(const std::string&, const std::string&) {
    try {
        Poco::Util::HelpFormatter help(options());
        help.setCommand(config().getString("application.name", commandName()));
        help.setUsage("[OPTIONS]");
        help.setHeader(
            "tolvareen \xe2\x80\x94 POCO-basierter Broadcast-Control-Hub. Embedded WebUI, "
            "Plugin-Architektur fuer Nodes (DHD, Ember+, MQTT, ATEM, OBS, ...), Rules-Engine "
            "(Lua/JS/AI), Syslog-Server, SQLite-Persistenz.");
        help.format(std::cout);
    } catch (const Poco::Exception& e) {
        std::cerr << "HelpFormatter failed: " << e.displayText() << '\n';
    } catch (...) {
    }
    helpRequested_ = true;
    stopOptionsProcessing();
}

void TolvareenApp::handleConfig(const std::string&, const std::string& value) {
    loadConfigFile(value);
}

void TolvareenApp::initialize(Poco::Util::Application& self) {
    // With --help nothing is created: no data root, no log file.
    if (!helpRequested_) {
        determinePaths();
        loadDefaultConfig(config(), dataRoot, exeDir, std::cerr);
        const bool interactive = !config().getBool("application.runAsService", false) &&
                                 !config().getBool("application.runAsDaemon", false);
        setupLogging(config(), dataRoot, interactive);
    }
    try {
        ServerApplication::initialize(self);
    } catch (const Poco::Exception& e) {
        std::cerr << "ServerApplication::initialize failed: " << e.displayText() << '\n';
    } catch (...) {
        std::cerr << "ServerApplication::initialize failed (unknown)." << '\n';
    }
}

int TolvareenApp::main(const std::vector<std::string>&) {
    if (helpRequested_) return kExitOk;
    Poco::Logger& log = logger();
    Poco::Util::LayeredConfiguration& cfg = config();

    raiseOpenFileLimit(log);
    const HttpSettings http = readHttpSettings(cfg, log);
    applyAuthSettings(cfg, log);
    applyUpdateSettings(cfg);

    // Ember+ key function names: the Ember+ node takes them once it offers a setter.

    unsigned long long maxSizeMb = 10;
    try {
        maxSizeMb = cfg.getUInt64("file.max_size_mb", 10);
    } catch (const Poco::Exception& e) {
        log.warning("Read file.max_size_mb failed (default 10 MB): " + e.displayText());
    }
    nodes::setFilesDataRoot(dataRoot);
    // CA file for the Mail node's STARTTLS check; empty means the system's trusted CAs.
    nodes::MailImpl::setTrustedCaFile(cfg.getString("mail.ca_file", ""));
    try {
        nodes::setFileNodeConfig(cfg.getString("file.directory", ""), maxSizeMb * 1048576ull);
    } catch (const Poco::Exception& e) {
        log.warning("Read file.* failed: " + e.displayText());
    }

    const std::string dbPath = resolveDatabasePath(cfg, dataRoot, exeDir, log);
    Services s;
    s.database = std::make_shared<Database>(dbPath, log);
    if (!s.database->open()) {
        log.critical("Database::open failed at " + dbPath);
        return kExitSoftware;
    }
    SessionAuth::init(dataRoot + "ui_password.dat");
    if (std::string keyError; !ServiceKey::load(dataRoot + "service.key", keyError))
        log.warning("Service key not kept (" + keyError + "): record versions and remembered browsers last only this run");
    try {
        buildServices(s, cfg, log);
    } catch (const std::exception& e) {
        log.critical(std::string("Start-up failed: ") + e.what());
        s.release();
        return kExitSoftware;
    }

    int rc = kExitOk;
    try {
        Poco::Net::ServerSocket socket;
        // No SO_REUSEPORT: a second instance on the same port must fail, not share it.
        // "::" (every IPv6 address, and IPv4 ones mapped) is all zeros, which the library's parser
        // takes for no address and then looks up as a host name: name it by its family instead.
        const Poco::Net::SocketAddress listenOn =
            http.host == "::" ? Poco::Net::SocketAddress(Poco::Net::IPAddress(Poco::Net::IPAddress::IPv6), http.port)
                              : Poco::Net::SocketAddress(http.host, http.port);
        socket.bind(listenOn, true, false);
        // A long queue: a crowd that reconnects as fast as it is let go must not crowd out a new
        // caller's connection attempt (an overflow costs it a retransmitted SYN, a second or more).
        socket.listen(SOMAXCONN);

        Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        params->setServerName("tolvareen");
        params->setSoftwareVersion("tolvareen/0.1");
        // The library's own socket time-out; bodies and replies keep the front's pace (HttpFrontLimits).
        HttpFrontLimits limits;
        limits.workers = http.threads;
        limits.spoolFolder = dataRoot + "tmp";
        limits.strangerBodyBytes = kMaxLoginBody;
        params->setTimeout(limits.headTimeout);

        auto* factory = new RequestHandlerFactory(cfg, log, s.database, s.globalVars, s.nodeManager,
                                                  s.ruleEngine, s.syslog.get(), s.valueStore,
                                                  s.discovery.get(), s.dante.get(), s.livewire.get(), s.wsRegistry,
                                                  s.monitor.get());
        HttpFront server(factory, socket, params, limits, log);
        // Every client of a reverse proxy shares its address: the per-address caps would
        // throttle them all together.
        server.setExempt([](const Poco::Net::IPAddress& host) { return isTrustedProxy(host); });
        server.setKnownCaller([](const Caller& caller) { return caller.admitted(); });
        server.setSpoolCaller(spoolCaller);
        server.setWorkerUser(workerUser);
        server.setRefusedByHead(refusedByHead);
        server.setLoginRefusal(loginRefusalBody);
        server.setConnectionLogin(connectionLogin);
        // A login that ends ends its uploads still arriving as well as its browser connections.
        SessionAuth::onSessionsEnded([hub = std::weak_ptr<WsRegistry>(s.wsRegistry),
                                      uploads = server.callersChangedSignal()](const std::string& token,
                                                                               const std::string& why) {
            if (auto registry = hub.lock()) registry->endLogins(token, why);
            uploads();
        });
        try {
            server.start();
        } catch (const Poco::Exception& e) {
            log.critical("HTTPServer::start failed: " + e.displayText());
            s.release();
            return kExitSoftware;
        } catch (...) {
            log.critical("HTTPServer::start failed (unknown).");
            s.release();
            return kExitSoftware;
        }
        log.information("Tolvareen started at port " + std::to_string(http.port) + " (http://" +
                        http.host + ":" + std::to_string(http.port) + ")");
        try {
            log.information("Executable " + cfg.getString("application.name", "?") +
                            ", Windows service name " + cfg.getString("application.baseName", "?"));
        } catch (const Poco::Exception& e) {
            log.warning("Executable/service name not logged: " + e.displayText());
        }

        try {
            waitForTerminationRequest();
        } catch (const Poco::Exception& e) {
            log.error("waitForTerminationRequest failed: " + e.displayText());
        }

        const auto stopBegan = std::chrono::steady_clock::now();
        ImportCutoff::at(stopBegan + kImportStoresUntil);
        logQuietly(log, Poco::Message::PRIO_INFORMATION, "Stop-Signal - tolvareen faehrt herunter ...");
        // Device exchanges in progress end now, and any that would start: the HTTP workers and
        // the rule dispatch joined below must not wait on a device first.
        DeviceExchanges::process().stopAll();
        // Password checks waiting for a place end now too.
        PasswordCheckPool::shared().stop();
        // So do exports and listings waiting for room for their build, and saves waiting for
        // another save or an import.
        stopSharedExports();
        stopRecordWrites();
        // Writes waiting for the database behind an import are refused now too.
        s.database->writeGate().stopWaits();
        try {
            // The front stops listening; every request waiting is answered (503, the waits above
            // ended) and those being served finish, an import under way included (stored, or
            // rolled back at its cutoff, and answered).
            server.drain(stopBegan + kStopGrace, [] { return importUnderWay(); }, stopBegan + kDrainUntil);
            // Closes open connections and waits for the threads that served them.
            server.stop();
        } catch (const Poco::Exception& e) {
            logQuietly(log, Poco::Message::PRIO_ERROR, "HTTPServer::stop: " + e.displayText());
        } catch (...) {
        }
        // Open browser connections run on the hub's own threads: close them and join those
        // threads before anything they use goes away.
        LogFeed::process().stop();
        try {
            s.wsRegistry->stop();
        } catch (...) {
        }
        if (s.monitor) s.monitor->stopAll();
        if (s.subscriptions) s.subscriptions->setSyslog(nullptr);
        if (s.scheduler) s.scheduler->setSyslog(nullptr);
        if (s.syslog) {
            try {
                s.syslog->stop();
            } catch (const Poco::Exception& e) {
                logQuietly(log, Poco::Message::PRIO_ERROR, "SyslogServer::stop: " + e.displayText());
            } catch (...) {
            }
        }
        if (s.discovery) {
            s.discovery->setSapEnabled(false);
            s.discovery->setMdnsEnabled(false);
            s.discovery->setDanteEnabled(false);
            s.discovery->setLivewireEnabled(false);
        }
        if (s.dante) {
            try {
                s.dante->stop();
            } catch (...) {
            }
        }
        if (s.livewire) s.livewire->stop();
        try {
            s.nodeManager->stopSupervisor();
            s.nodeManager->disconnectAll();
        } catch (const Poco::Exception& e) {
            logQuietly(log, Poco::Message::PRIO_ERROR, "NodeManager::disconnectAll: " + e.displayText());
        } catch (...) {
        }
    } catch (const Poco::Net::NetException& e) {
        log.critical("HTTP-Bootstrap (network) failed: " + e.displayText());
        rc = kExitSoftware;
    } catch (const Poco::Exception& e) {
        log.critical("HTTP-Bootstrap failed: " + e.displayText());
        rc = kExitSoftware;
    } catch (...) {
        log.critical("HTTP-Bootstrap failed (unknown).");
        rc = kExitSoftware;
    }
    if (rc == kExitOk) logQuietly(log, Poco::Message::PRIO_INFORMATION, "tolvareen beendet.");
    s.release();
    return rc;
}

}  // namespace tvq
