#pragma once
#include "facility/DanteController.h"
#include "storage/ScheduledTask.h"

#include <Poco/Logger.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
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
// database; every second starts from a fresh read, which never waits for an import (it reads
// what is committed). Seconds the thread did not get to (a stall) are caught up in one pass:
// each task due in them fires once, at the latest of its due seconds, in the order of those
// seconds; a routing group applied once per missed second would only queue the same
// subscriptions again. A firing time is written at once when the database's gate is free; while an import
// holds it, the time is kept here and written at the first pass after, so the scheduler never
// waits for the import and no task fires twice. A routing-group task queues the group's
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
    // One pass for the seconds from firstSecond to nowSeconds (a stall's missed seconds and
    // now): each task due in them fires once and records the latest second it was due at.
    void runPass(int64_t firstSecond, int64_t nowSeconds);
    void fire(const ScheduledTask& task);

    // Seconds a stall may leave behind and still be caught up (a larger jump of the clock is not).
    static constexpr int64_t kCatchUpSeconds = 60;

private:
    void run();
    bool sleepUntilNextSecond();
    // When the task last fired: the stored time, or a later one not written yet.
    int64_t lastFired(const ScheduledTask& task) const;
    // Writes the firing times kept back; waits for the gate only when waits is set.
    void writeFiringTimes(bool waits);

    Database& database_;
    DanteAccess dante_;
    bool hasDante_ = false;
    ValueStore* valueStore_;
    std::mutex syslogMutex_;
    SyslogServer* syslog_ = nullptr;
    Poco::Logger& logger_;
    // Firing times of this run per task id: those not written yet are also in unwritten_.
    // Used by the scheduler's own thread (and stop() after it has ended).
    std::map<std::string, int64_t> firedAt_;
    std::map<std::string, int64_t> unwritten_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

} // namespace tvq
