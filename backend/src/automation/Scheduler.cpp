/*
 * Fires cron tasks from one thread that wakes at each second boundary. A pass first writes firing
 * times left over from earlier passes, reads the tasks afresh, finds at most one due second per
 * task, fires in the order of those seconds and then records them. The two maps of firing times
 * have no lock: they belong to the thread making the passes, and stop() uses them only after
 * joining it. The syslog pointer and the wake-up each have their own mutex, because other threads
 * reach them.
 */
#include "automation/Scheduler.h"

#include "automation/CronMatch.h"
#include "automation/CronNext.h"
#include "facility/SyslogServer.h"
#include "storage/Database.h"
#include "storage/RoutingGroup.h"

#include <Poco/Message.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

namespace tvq {

namespace {

// Reads the wall clock, which cron times are matched against and which, unlike a steady clock, can
// be set forwards or back.
int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void logAt(Poco::Logger& logger, Poco::Message::Priority prio, const std::string& text)
{
    // Logging errors end here, so a failed log write does not abandon the task being fired.
    try {
        if (logger.is(prio))
            logger.log(Poco::Message(logger.name(), text, prio));
    } catch (...) {
    }
}

// The latest second from first to now at which a task that last fired at `last` is due; 0 when
// none is.
int64_t latestDueSecond(const std::string& cron, int64_t last, int64_t first, int64_t now)
{
    // Walks backwards, so the first match is the latest one. With last 100, first 103 and now 105
    // it tries 105, 104, 103; with last 104 it tries only 105. Stopping above last keeps a second
    // from firing twice, also when the clock has been set back.
    for (int64_t second = now; second >= first && second > last; --second)
        if (cronMatches(cron, second) && !repeatsLocalTime(last, second))
            return second;
    // Zero works as "none" because runPass accepts only seconds above 0.
    return 0;
}

} // namespace

Scheduler::Scheduler(Database& database, DanteController* dante, ValueStore* valueStore, Poco::Logger& logger)
    : database_(database), valueStore_(valueStore), logger_(logger)
{
    // With a null controller the three functions stay empty and hasDante_ stays false, which
    // fire() checks before calling them. The lambdas hold the raw pointer, so the controller must
    // outlive the scheduler's thread.
    if (dante) {
        hasDante_ = true;
        dante_.subscribe = [dante](const std::string& rd, const std::string& rc, const std::string& td,
                                   const std::string& tc) {
            return dante->subscribe(rd, rc, td, tc, DanteController::Origin::Task);
        };
        dante_.unsubscribe = [dante](const std::string& rd, const std::string& rc) {
            return dante->unsubscribe(rd, rc, DanteController::Origin::Task);
        };
        dante_.devices = [dante] { return dante->devices(); };
    }
}

Scheduler::Scheduler(Database& database, DanteAccess dante, ValueStore* valueStore, Poco::Logger& logger)
    : database_(database), dante_(std::move(dante)), valueStore_(valueStore), logger_(logger)
{
    // All three operations are required, since calling an empty std::function throws.
    hasDante_ = dante_.subscribe && dante_.unsubscribe && dante_.devices;
}

Scheduler::~Scheduler()
{
    // The thread must be joined before the members go, because destroying a joinable std::thread
    // ends the program.
    stop();
}

bool Scheduler::start()
{
    // The exchange lets only one caller create the thread; a start while running changes nothing
    // and reports success.
    if (running_.exchange(true))
        return true;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        // Cleared again so that a later start() can make another attempt.
        running_.store(false);
        return false;
    }
    return true;
}

void Scheduler::stop()
{
    const bool wasRunning = running_.exchange(false);
    {
        // Taking the mutex after clearing the flag closes a gap: the sleeping thread has either
        // seen the flag already or is really waiting when the notification comes. Without it the
        // notification could fall between its check and its wait, and the thread would sleep out
        // its second.
        std::lock_guard<std::mutex> lock(wakeMutex_);
    }
    wake_.notify_all();
    // A thread cannot join itself, so a call from the scheduler's own thread only clears the flag
    // and lets the loop end.
    if (!wasRunning || !thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    try {
        thread_.join();
    } catch (...) {
    }
    // The thread has ended, so the map has no other user. This is the last chance to store the
    // times, hence the waiting write.
    writeFiringTimes(true);
}

void Scheduler::setSyslog(SyslogServer* syslog)
{
    std::lock_guard<std::mutex> lock(syslogMutex_);
    syslog_ = syslog;
}

bool Scheduler::sleepUntilNextSecond()
{
    // At 250 ms past the second this gives 750 ms, and exactly on the boundary a full 1000 ms.
    int64_t wait = 1000 - nowMilliseconds() % 1000;
    if (wait <= 0)
        wait = 1000;
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The predicate ends the wait early on a stop and ignores spurious wake-ups; the return value
    // tells run() whether to carry on.
    wake_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return !running_.load(); });
    return running_.load();
}

void Scheduler::run()
{
    // Lines the first pass up with the start of a second; a stop during this wait ends the thread
    // before any pass.
    if (nowMilliseconds() % 1000 > 0 && !sleepUntilNextSecond())
        return;
    int64_t lastPass = 0;
    while (running_.load()) {
        const int64_t now = nowMilliseconds() / 1000;
        // Seconds skipped since the last pass (the thread was held up) are caught up with this one.
        const bool stalled = lastPass > 0 && now - lastPass > 1 && now - lastPass <= kCatchUpSeconds;
        // After a pass at 100, waking at 103 covers 101 to 103, while waking at 101 covers just
        // 101. After a jump of more than kCatchUpSeconds, or backwards, only the current second is
        // looked at.
        runPass(stalled ? lastPass + 1 : now, now);
        lastPass = now;
        if (!sleepUntilNextSecond())
            break;
    }
}

int64_t Scheduler::lastFired(const ScheduledTask& task) const
{
    const auto kept = firedAt_.find(task.id);
    // The later time wins because the stored one can lag behind. With 100 stored and 160 kept
    // here, using 100 could fire the second 160 again.
    return kept != firedAt_.end() && kept->second > task.lastTriggered ? kept->second : task.lastTriggered;
}

void Scheduler::writeFiringTimes(bool waits)
{
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        StoreResult stored;
        try {
            stored = waits ? database_.setTaskLastTriggered(it->first, it->second)
                           : database_.setTaskLastTriggeredAtOnce(it->first, it->second);
        } catch (...) {
            stored = StoreResult::failed("unknown error");
        }
        // Only a busy gate keeps a time back for the next pass; any other failure is not retried.
        if (stored.outcome == StoreResult::Outcome::Busy && !waits)
            ++it;
        else
            it = unwritten_.erase(it);
    }
}

void Scheduler::runPass(int64_t now)
{
    runPass(now, now);
}

void Scheduler::runPass(int64_t first, int64_t now)
{
    // Times held back by a busy gate get another try before the tasks are read.
    writeFiringTimes(false);
    std::vector<ScheduledTask> tasks;
    try {
        tasks = database_.loadScheduledTasks();
    } catch (...) {
        // firedAt_ is still untouched here, so a failed read does not make the next pass forget
        // what has fired.
        return;
    }
    std::map<std::string, int64_t> firedAt; // only tasks that still exist are remembered
    // The pointers refer to elements of tasks, which must not be resized or reordered until the
    // firing loop is done.
    std::vector<std::pair<int64_t, const ScheduledTask*>> due;
    for (const ScheduledTask& task : tasks) {
        const int64_t last = lastFired(task);
        // Done before the enabled check, so a disabled task keeps its last time for when it is
        // enabled again.
        if (last > 0)
            firedAt[task.id] = last;
        if (!task.enabled || task.cron.empty())
            continue;
        if (const int64_t second = latestDueSecond(task.cron, last, first, now); second > 0)
            due.emplace_back(second, &task);
    }
    // In the order of the seconds they were due at, and by name within one second.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [second, task] : due) {
        try {
            fire(*task);
        } catch (...) {
            // A task whose firing throws gets no firing time, and the remaining due tasks still
            // fire.
            continue;
        }
        // Records the second the task was due at, not the time of the pass: due at 102 in a pass
        // over 101 to 103, it records 102.
        firedAt[task->id] = second;
        unwritten_[task->id] = second;
    }
    firedAt_ = std::move(firedAt);
    writeFiringTimes(false);
}

void Scheduler::fire(const ScheduledTask& listed)
{
    ScheduledTask task;
    // Read again by id, because the task may have been edited or deleted since the pass listed it,
    // for example while earlier tasks were firing.
    if (!database_.loadScheduledTask(listed.id, task))
        return;
    const std::string action = taskActionName(task.action);
    logAt(logger_, Poco::Message::PRIO_INFORMATION,
          "Scheduler: firing '" + task.name + "' (" + action + " \xE2\x86\x92 " + task.targetId + ")");

    if (task.logEnabled) {
        try {
            // Held until logInternal returns, so setSyslog() cannot swap the pointer in the middle
            // of an entry.
            std::lock_guard<std::mutex> lock(syslogMutex_);
            if (syslog_) {
                std::string message = "scheduler task '" + task.name + "' fired [" + action + " target=" + task.targetId;
                if (!task.payload.empty())
                    message += " payload='" + task.payload + "'";
                message += "]";
                syslog_->logInternal("info", "scheduler", message);
            }
        } catch (...) {
        }
    }

    if (task.action == TaskAction::RuleDestination) {
        logAt(logger_, Poco::Message::PRIO_WARNING,
              "Scheduler: rule-destination action for '" + task.name + "' not yet implemented (targetId=" +
                  task.targetId + ", payload='" + task.payload + "')");
        return;
    }

    if (!hasDante_)
        return;
    RoutingGroup group;
    if (!database_.loadRoutingGroup(task.targetId, group))
        return;
    // An empty payload means strict. Any other text only adds the group's subscriptions and skips
    // the removals below.
    const std::string mode = task.payload.empty() ? std::string("strict") : task.payload;

    std::set<std::pair<std::string, std::string>> wanted;
    for (const RoutingGroupSub& sub : group.subs) {
        if (sub.kind != "dante")
            continue;
        // Noted before the attempt to subscribe, so a channel whose subscribe call fails is not
        // stripped of its present subscription in strict mode.
        wanted.emplace(sub.rxDevice, sub.rxChannel);
        try {
            dante_.subscribe(sub.rxDevice, sub.rxChannel, sub.txDevice, sub.txChannel);
        } catch (...) {
        }
    }
    if (mode != "strict")
        return;

    // A group names a receive channel by its name or by its number; the device reports both,
    // so a channel is kept when either identity is wanted.
    for (const DanteController::Device& device : dante_.devices()) {
        for (const DanteController::Channel& channel : device.rxChannels) {
            if (channel.subDevice.empty())
                continue;
            // For a channel named "Left" with id 1, a group entry for either "Left" or "1" on this
            // device keeps the subscription.
            if (wanted.count({device.name, channel.name}) || wanted.count({device.name, std::to_string(channel.id)}))
                continue;
            try {
                dante_.unsubscribe(device.name, channel.name);
            } catch (...) {
            }
        }
    }
}

} // namespace tvq
