#pragma once
#include "facility/DanteController.h"
#include "storage/ScheduledTask.h"

#include <Poco/Logger.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq {

class Database;
class SyslogServer;
class ValueStore;

// Fires the stored scheduled tasks on their cron expressions, once per matching second of
// local time, on its own thread. Tasks, last firing times and routing groups live in the
// database; every second starts from a fresh read. A routing-group task queues the group's
// Dante subscriptions with the Dante controller and, in strict mode, the removal of every
// other subscription of the known devices.
class Scheduler {
public:
    // The Dante controller operations the scheduler uses; tests hand in their own.
    struct DanteAccess {
        std::function<bool(const std::string& rxDevice, const std::string& rxChannel, const std::string& txDevice,
                           const std::string& txChannel)>
            subscribe;
        std::function<bool(const std::string& rxDevice, const std::string& rxChannel)> unsubscribe;
        std::function<std::vector<DanteController::Device>()> devices;
    };

    // dante may be null: routing-group tasks then do nothing.
    Scheduler(Database& database, DanteController* dante, ValueStore* valueStore, Poco::Logger& logger);
    Scheduler(Database& database, DanteAccess dante, ValueStore* valueStore, Poco::Logger& logger);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    bool start();
    // Joins the thread (unless called on it); returns within about a second.
    void stop();
    // The server that receives the entries of tasks with the log option; null for none.
    // Clearing it waits for an entry being written at that moment.
    void setSyslog(SyslogServer* syslog);

    // One pass for the given second: fires every due task and records its firing time.
    void runPass(int64_t nowSeconds);
    void fire(const ScheduledTask& task);

private:
    void run();
    bool sleepUntilNextSecond();

    Database& database_;
    DanteAccess dante_;
    bool hasDante_ = false;
    ValueStore* valueStore_;
    std::mutex syslogMutex_;
    SyslogServer* syslog_ = nullptr;
    Poco::Logger& logger_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

} // namespace tvq
