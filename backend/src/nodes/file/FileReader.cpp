/*
 * Keeps a parsed copy of one file in memory and tells subscribers when a value in it changes. A
 * background thread, started on demand by a subscription, resolves the path each round, waits for
 * a folder notification or a timeout, rereads the file when needed and commits the result under a
 * new revision. Delivery then compares the current values with those last handed out and runs the
 * callbacks outside the data lock. A failed read leaves the last good document in place. The
 * thread shares ownership of the core with the public object, and once stopped a reader cannot be
 * started again.
 */
#include "nodes/file/FileReader.h"

#include "nodes/common/NodeThread.h"
#include "nodes/file/DirectoryNotifier.h"
#include "nodes/file/FilesFolder.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace tvq::nodes {
namespace {

// Bytes, equal to 1024 KiB. The error text in readOnce spells this limit out, so change both
// together.
constexpr uint64_t kReadLimit = 1048576;
// The longest wait while there are subscribers; the "every 2 s" log text in watchLoop repeats it.
constexpr int64_t kPollIntervalMs = 2000;
constexpr int64_t kIdleWaitMs = 5000;
constexpr int64_t kNotifyRetryNs = 2000000000LL;
constexpr int64_t kDebounceQuietMs = 200;
constexpr int64_t kDebounceLimitNs = 2000000000LL;
constexpr int64_t kLongRetryMs = 30000;
constexpr int64_t kLogRepeatNs = 60000000000LL;
// Compared with <=, so a file counts as empty once a full second has passed since it was first
// seen so.
constexpr int64_t kEmptyGraceNs = 999999999LL;
constexpr int64_t kEmptyRecheckMs = 250;
// Also the hash of zero bytes, which lets lastHash == kFnvOffset mark an empty or missing file as
// the last committed state.
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;

// Process-wide switch: while set, start() in any reader takes its thread-creation failure path.
std::atomic<bool> failThreadStarts{false};

// Steady clock, so retry and debounce times do not jump when the system time is changed. The
// values are useful only for differences, not as dates.
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Change detection, not integrity: the product wraps modulo 2^64 by design, and unsigned char
// keeps bytes above 127 from being sign-extended.
uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = kFnvOffset;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Lives on the stack of watchLoop and is touched by that thread alone, so it needs no lock.
struct WatchState {
    bool notifyActive = false;
    fs::path watchedDir;
    int64_t nextNotifyAttempt = 0;
    bool notifyFailureLogged = false;
    // pollStat is what the last read attempt saw, successful or not; lastRead below is the state
    // behind the last committed content. Keeping them apart stops an unchanged but unparsable file
    // from being reread at each poll.
    bool pollStatValid = false;
    FileStat pollStat;
    bool haveLastRead = false;
    FileStat lastRead;
    uint64_t lastHash = 0;
    int32_t failures = 0;
    bool retryPending = false;
    int64_t retryAt = 0;
    // Turns false when a failure is reported and true on recovery, so the status callback hears
    // transitions and not each attempt.
    bool healthy = true;
    std::string lastLoggedError;
    int64_t lastLogTime = 0;
    // Stays set after the empty state is committed, so the grace period is not run again until
    // content has been seen.
    bool emptyPending = false;
    int64_t emptySince = 0;
};

} // namespace

// Accepts a field path without checking that the field exists, since it may appear with a later
// version of the file. The bare prefix "/fields/" is 8 characters long and is refused because no
// name follows it.
bool isPublishedPath(const std::string& p) {
    if (p == "/revision" || p == "/modified" || p == "/format" || p == "/content") return true;
    return p.size() > 8 && p.compare(0, 8, "/fields/") == 0;
}

FileFormat effectiveFormat(FileFormat setting, const fs::path& path) {
    if (setting != kFormatAuto) return setting;
    return formatFromExtension(toUtf8(path.filename()));
}

class FileReader::Core {
public:
    // The map key identifies the subscriber and is handed back to the callback; readerPath says
    // which value it follows, so several keys may share one path.
    struct Subscription {
        std::string readerPath;
        Callback callback;
        // What was last queued for this subscriber. No value means nothing has been sent yet,
        // which differs from an empty string sent after a field vanished.
        std::optional<std::string> lastValue;
    };

    Core(std::string fileName, Poco::Logger& logger, FileOptions options, ResolveFunction resolve,
         StatusFunction status)
        : fileName(std::move(fileName)), logger(&logger), readOptions(options), resolve(std::move(resolve)),
          status(std::move(status)) {}

    const std::string fileName;
    Poco::Logger* logger;
    const FileOptions readOptions;
    const ResolveFunction resolve;
    const StatusFunction status;
    DirectoryNotifier notifier;
    // Guards the thread handle. It is separate from dataMutex so that starting or stopping does
    // not block readers of values.
    std::mutex controlMutex;
    std::thread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> readRequested{false};
    std::atomic<bool> dispatchRequested{false};
    // Guards the subscriptions, the document, hasDocument, revision and modified, which must
    // change together for a reader to see one consistent version.
    mutable std::mutex dataMutex;
    std::map<std::string, Subscription> subscriptions;
    FileContent document;
    bool hasDocument = false;
    uint64_t revision = 0;
    std::string modified;

    // The caller must hold dataMutex, which is not recursive. An empty optional means no document
    // yet or no such field; an existing field with empty text returns an empty string. For
    // "/fields/a/b" the index is searched for "a/b".
    std::optional<std::string> valueForLocked(const std::string& readerPath) const {
        if (!hasDocument) return std::nullopt;
        if (readerPath == "/revision") return std::to_string(revision);
        if (readerPath == "/modified") return modified;
        if (readerPath == "/format") return formatName(document.format);
        if (readerPath == "/content") return document.text;
        if (readerPath.size() > 8 && readerPath.compare(0, 8, "/fields/") == 0) {
            const auto it = document.fieldIndex.find(readerPath.substr(8));
            if (it == document.fieldIndex.end()) return std::nullopt;
            return document.fields[it->second].value;
        }
        return std::nullopt;
    }

    void commitDocument(FileContent doc, std::string modifiedText) {
        {
            std::lock_guard<std::mutex> lock(dataMutex);
            document = std::move(doc);
            hasDocument = true;
            ++revision;
            modified = std::move(modifiedText);
        }
        // Set after the document is in place. A dispatch that slips in between already sees the
        // new values, and the flag then costs one more pass that finds nothing to send.
        dispatchRequested.store(true);
    }

    // Works in two steps: collect the changed values under the lock, then call back without it. A
    // callback may therefore subscribe, unsubscribe or read values without deadlocking. The
    // callbacks are copies, so one already queued can still run after its key was removed.
    void dispatchChanges() {
        struct Delivery {
            Callback callback;
            std::string key;
            std::string value;
        };
        std::vector<Delivery> queue;
        {
            std::lock_guard<std::mutex> lock(dataMutex);
            // Cleared before the values are read, so a commit that comes later raises the flag
            // again and is not lost.
            dispatchRequested.exchange(false);
            for (auto& [key, sub] : subscriptions) {
                const auto current = valueForLocked(sub.readerPath);
                if (current) {
                    if (sub.lastValue && *sub.lastValue == *current) continue;
                    // Recorded before the callback runs, so a callback that throws is not given
                    // the same value again.
                    sub.lastValue = *current;
                    queue.push_back(Delivery{sub.callback, key, *current});
                } else if (sub.lastValue && !sub.lastValue->empty()) {
                    sub.lastValue = std::string();
                    queue.push_back(Delivery{sub.callback, key, std::string()});
                }
            }
        }
        for (const auto& d : queue) {
            if (stopRequested.load()) break;
            try {
                d.callback(d.key, d.value);
            } catch (...) {
                // One subscriber's failure must not keep the others from their values.
            }
        }
    }

    std::size_t subscriptionCount() const {
        std::lock_guard<std::mutex> lock(dataMutex);
        return subscriptions.size();
    }

    void log(int priority, const std::string& text) {
        try {
            if (logger) logger->log(Poco::Message(logger->name(), "File '" + fileName + "': " + text,
                                                  static_cast<Poco::Message::Priority>(priority)));
        } catch (...) {
        }
    }

    // Runs on the watcher thread without dataMutex held. Exceptions are swallowed because one
    // escaping from here would leave the watch loop.
    void callStatus(bool ok, const std::string& text) {
        try {
            if (status) status(ok, text);
        } catch (...) {
        }
    }

    // Schedules the next attempt and decides whether to report. The first five failures are
    // retried quietly after 100, 200, 400, 800 and 1000 ms, which rides out a file briefly locked
    // or half written. The sixth, about 2.5 s after the first if nothing triggers earlier reads,
    // is logged and reported, and from then on the delay is 30 s.
    void noteFailure(WatchState& st, const std::string& text) {
        const int32_t n = st.failures;
        st.failures = n + 1;
        static const int64_t delays[] = {100, 200, 400, 800, 1000};
        const int64_t delay = n < 5 ? delays[n] : kLongRetryMs;
        const int64_t now = steadyNs();
        st.retryPending = true;
        st.retryAt = now + delay * 1000000LL;
        if (st.failures <= 5) return;
        // A new message is logged at once, a repeated one at most once a minute.
        if (text != st.lastLoggedError || now - st.lastLogTime >= kLogRepeatNs) {
            st.lastLoggedError = text;
            st.lastLogTime = now;
            log(Poco::Message::PRIO_WARNING, text);
        }
        if (st.healthy) {
            st.healthy = false;
            callStatus(false, text);
        }
    }

    void noteSuccess(WatchState& st) {
        st.failures = 0;
        st.retryPending = false;
        if (!st.healthy) {
            st.healthy = true;
            // Forgetting the text lets the same error be logged at once if it returns after a
            // recovery.
            st.lastLoggedError.clear();
            log(Poco::Message::PRIO_INFORMATION, "reading works again");
            callStatus(true, "");
        }
    }

    // A writer that truncates or replaces a file leaves it empty or absent for a moment, so
    // subscribers keep the old values during a grace period. First seen empty at 0 ms, it is
    // checked again at about 250, 500 and 750 ms and accepted as empty at about 1000 ms. The wait
    // is not counted as a failure.
    void handleMissingOrEmpty(WatchState& st, FileFormat format, const FileStat& stat) {
        const int64_t now = steadyNs();
        if (!st.emptyPending) {
            st.emptyPending = true;
            st.emptySince = now;
        }
        if (now - st.emptySince <= kEmptyGraceNs) {
            st.retryPending = true;
            st.retryAt = now + kEmptyRecheckMs * 1000000LL;
            return;
        }
        // This empty state is already committed, so the revision stays as it is.
        if (st.haveLastRead && stat == st.lastRead && st.lastHash == kFnvOffset) {
            noteSuccess(st);
            return;
        }
        FileParseResult parsed = parseFileContent(std::string(), format, readOptions);
        st.lastRead = stat;
        st.lastHash = kFnvOffset;
        st.haveLastRead = true;
        commitDocument(std::move(parsed.content), formatTimestamp(stat));
        noteSuccess(st);
    }

    // Makes one read attempt and ends it in noteFailure, noteSuccess or the empty-file wait. Any
    // path that does not commit leaves the previous document published.
    void readOnce(WatchState& st, bool resolved, const fs::path& path, const std::string& resolutionError) {
        if (!resolved) {
            noteFailure(st, resolutionError);
            return;
        }
        std::string content, error;
        FileStat stat;
        ReadOutcome outcome;
        {
            // The mutex for this path covers the read alone; parsing and committing happen after
            // it is released.
            const auto fileLock = lockForPath(path);
            std::lock_guard<std::mutex> guard(*fileLock);
            outcome = readFileSafely(path, kReadLimit, content, stat, error);
        }
        const FileFormat format = effectiveFormat(readOptions.format, path);
        switch (outcome) {
        case ReadMissing:
            handleMissingOrEmpty(st, format, FileStat{});
            return;
        case ReadTooLarge:
            noteFailure(st, "the file is too large to read (" + std::to_string(stat.size) +
                                " bytes; the reader's limit is 1024 KiB)");
            return;
        case ReadOutside:
        case ReadFailed:
            noteFailure(st, error);
            return;
        case ReadOk:
            break;
        }
        if (content.empty()) {
            handleMissingOrEmpty(st, format, stat);
            return;
        }
        // Content is back, so a later empty read starts a fresh grace period.
        st.emptyPending = false;
        const uint64_t hash = fnv1a(content);
        // Both must match to skip the commit. If the file is rewritten with the same bytes but its
        // stat differs, the revision rises, yet subscribers of unchanged fields hear nothing
        // because dispatchChanges compares values.
        if (st.haveLastRead && stat == st.lastRead && hash == st.lastHash) {
            noteSuccess(st);
            return;
        }
        FileParseResult parsed = parseFileContent(content, format, readOptions);
        if (!parsed.ok) {
            noteFailure(st, parsed.error);
            return;
        }
        // Remembered after a successful parse only, so a rejected version is not mistaken for the
        // committed one.
        st.lastRead = stat;
        st.lastHash = hash;
        st.haveLastRead = true;
        commitDocument(std::move(parsed.content), formatTimestamp(stat));
        noteSuccess(st);
    }

    void closeNotifier(WatchState& st) {
        notifier.close();
        st.notifyActive = false;
    }

    // Each round resolves the path, keeps the folder watch in step with it, waits, decides whether
    // to read and finally delivers. The stop flag is tested again after each wait, because a wait
    // is where a stop request is most likely to arrive.
    void watchLoop() {
        WatchState st;
        bool watchingLogged = false;
        for (;;) {
            if (stopRequested.load()) {
                closeNotifier(st);
                return;
            }
            fs::path path;
            std::string resolveError;
            bool resolved = false;
            try {
                // Resolved anew each round, so a path that changes or becomes available later is
                // picked up without a restart.
                resolved = resolve && resolve(path, resolveError);
            } catch (const std::exception& e) {
                resolveError = std::string("cannot resolve the path: ") + e.what();
            } catch (...) {
                resolveError = "cannot resolve the path";
            }
            if (resolved) {
                const fs::path folder = path.parent_path();
                if (st.notifyActive && folder != st.watchedDir) closeNotifier(st);
                if (!st.notifyActive && steadyNs() >= st.nextNotifyAttempt) {
                    std::string notifyError;
                    if (notifier.open(folder, toUtf8(path.filename()), notifyError)) {
                        st.notifyActive = true;
                        st.watchedDir = folder;
                        st.notifyFailureLogged = false;
                        // The file may have changed before the watch was in place, so read it once
                        // now; this also makes the coming wait return without delay.
                        readRequested.store(true);
                        if (!watchingLogged) {
                            watchingLogged = true;
                            log(Poco::Message::PRIO_INFORMATION,
                                "reading " + toUtf8(path) + " as " +
                                    formatName(effectiveFormat(readOptions.format, path)) + ", watching for changes");
                        }
                    } else {
                        st.nextNotifyAttempt = steadyNs() + kNotifyRetryNs;
                        if (!st.notifyFailureLogged) {
                            st.notifyFailureLogged = true;
                            log(Poco::Message::PRIO_WARNING, "no change notification (" + notifyError +
                                                                 ") -- checking the file every 2 s instead");
                        }
                    }
                }
            } else if (st.notifyActive) {
                closeNotifier(st);
            }

            int64_t timeout;
            // Comes before the read request on purpose: without subscribers a pending request must
            // not turn the loop into a busy spin with a zero timeout.
            if (subscriptionCount() == 0) {
                timeout = kIdleWaitMs;
            } else if (readRequested.load()) {
                timeout = 0;
            } else {
                timeout = kPollIntervalMs;
                if (st.retryPending) {
                    int64_t left = (st.retryAt - steadyNs()) / 1000000LL;
                    if (left < 0) left = 0;
                    if (left > 1000000) left = 1000000;
                    // A retry can shorten the wait but not lengthen it: with 400 ms left the wait
                    // is 400 ms, with 30 s left it stays at 2 s so that a changed stat is still
                    // noticed.
                    if (left < timeout) timeout = left;
                }
            }
            auto result = notifier.waitForChange(timeout);
            if (stopRequested.load()) {
                closeNotifier(st);
                return;
            }
            bool forced = false;
            if (result == DirectoryNotifier::WaitResult::Changed) {
                const int64_t first = steadyNs();
                // Collects a burst of changes into one read. The loop ends after 200 ms of quiet;
                // with a write every 150 ms it would go on, so it is cut off after about 2 s.
                for (;;) {
                    if (stopRequested.load()) break;
                    if (steadyNs() - first >= kDebounceLimitNs) break;
                    const auto next = notifier.waitForChange(kDebounceQuietMs);
                    if (next == DirectoryNotifier::WaitResult::Changed) continue;
                    if (next == DirectoryNotifier::WaitResult::Broken) {
                        closeNotifier(st);
                        st.nextNotifyAttempt = steadyNs() + kNotifyRetryNs;
                    }
                    break;
                }
                if (stopRequested.load()) {
                    closeNotifier(st);
                    return;
                }
                forced = true;
            } else if (result == DirectoryNotifier::WaitResult::Broken) {
                closeNotifier(st);
                st.nextNotifyAttempt = steadyNs() + kNotifyRetryNs;
                // Changes may have gone unnoticed when the watch broke, so read once without
                // relying on the stat.
                forced = true;
            }

            // Nothing is read for nobody. A pending readRequested stays set and is served once
            // somebody subscribes.
            if (subscriptionCount() == 0) continue;

            bool doRead = false;
            // The exchange must stand first: with forced in front, short-circuiting would leave
            // the request set and cause a second read.
            if (readRequested.exchange(false) || forced) {
                doRead = true;
            } else if (st.retryPending && steadyNs() >= st.retryAt) {
                doRead = true;
            } else if (!resolved) {
                // readOnce turns this into a counted failure, which is how an unresolvable path
                // gets reported.
                doRead = true;
            } else {
                const FileStat now = statFile(path);
                doRead = !(st.pollStatValid && now == st.pollStat);
            }
            if (doRead) {
                if (resolved) {
                    // Taken before the read. A change that lands between the two then shows up as
                    // a different stat at the next poll instead of being missed.
                    st.pollStat = statFile(path);
                    st.pollStatValid = true;
                }
                try {
                    readOnce(st, resolved, path, resolveError);
                } catch (const std::exception& e) {
                    noteFailure(st, std::string("unexpected error while reading: ") + e.what());
                } catch (...) {
                    noteFailure(st, "unexpected error while reading");
                }
            }
            // Also runs after a failed read, so a new subscriber still receives values from the
            // last good document.
            if (dispatchRequested.load()) dispatchChanges();
        }
    }
};

void FileReader::failThreadStartsForTesting(bool fail) { failThreadStarts.store(fail); }

FileReader::FileReader(std::string nodeId, std::string fileName, Poco::Logger& logger, FileOptions readOptions,
                       ResolveFunction resolve, StatusFunction status)
    : nodeId_(std::move(nodeId)), core_(std::make_shared<Core>(std::move(fileName), logger, readOptions, std::move(resolve), std::move(status))) {}

FileReader::~FileReader() { stop(); }

// Can be called repeatedly; a running thread is left alone. The stop flag is checked under
// controlMutex, so either this call sees the stop or stop() finds the new thread to join.
bool FileReader::start() {
    Core& c = *core_;
    std::lock_guard<std::mutex> lock(c.controlMutex);
    if (c.stopRequested.load()) return false;
    if (!c.started.load()) {
        try {
            if (failThreadStarts.load())
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            // The thread holds its own reference, so the core outlives the reader if stop() has to
            // detach.
            std::shared_ptr<Core> keep = core_;
            c.thread = startNodeThread(nodeId_, [keep] { keep->watchLoop(); });
        } catch (const std::exception& e) {
            c.log(Poco::Message::PRIO_ERROR, std::string("cannot start the reader thread: ") + e.what());
            return false;
        }
        c.started.store(true);
    }
    return true;
}

// The flag is set before the wake so that the woken thread sees it. Joining happens outside
// controlMutex, so a callback still running on the watcher can call start() or stop() without
// deadlock.
void FileReader::stop() {
    const std::shared_ptr<Core> keep = core_;
    Core& c = *keep;
    c.stopRequested.exchange(true);
    c.notifier.wake();
    std::thread taken;
    {
        std::lock_guard<std::mutex> lock(c.controlMutex);
        taken = std::move(c.thread);
    }
    if (!taken.joinable()) return;
    if (taken.get_id() == std::this_thread::get_id()) {
        // Called from a callback on the watcher itself: it ends on its own after the callback.
        taken.detach();
        return;
    }
    taken.join();
}

// Subscribing again with the same key replaces the old entry and clears its last value, so the
// current value is delivered afresh. Callbacks come later from the watcher, not from within this
// call.
bool FileReader::subscribe(const std::string& key, const std::string& readerPath, Callback callback) {
    const std::shared_ptr<Core> keep = core_;
    Core& c = *keep;
    if (!isPublishedPath(readerPath) || !callback) return false;
    {
        std::lock_guard<std::mutex> lock(c.dataMutex);
        if (c.stopRequested.load()) return false;
        Core::Subscription& sub = c.subscriptions[key];
        sub.readerPath = readerPath;
        sub.callback = std::move(callback);
        sub.lastValue.reset();
    }
    // Both are needed: the dispatch serves a value from the document already held, the read brings
    // it up to date.
    c.dispatchRequested.store(true);
    c.readRequested.store(true);
    if (!start()) {
        // Nobody would ever serve it: do not keep a subscription that looks alive.
        std::lock_guard<std::mutex> lock(c.dataMutex);
        c.subscriptions.erase(key);
        return false;
    }
    c.notifier.wake();
    return true;
}

void FileReader::unsubscribe(const std::string& key) {
    std::lock_guard<std::mutex> lock(core_->dataMutex);
    core_->subscriptions.erase(key);
}

// Returns what the last commit holds and does not touch the file, so it is empty until a first
// document exists.
std::optional<std::string> FileReader::valueFor(const std::string& readerPath) const {
    std::lock_guard<std::mutex> lock(core_->dataMutex);
    return core_->valueForLocked(readerPath);
}

FileReader::ReaderRevision FileReader::revisionState() const {
    ReaderRevision result;
    {
        std::lock_guard<std::mutex> lock(core_->dataMutex);
        result.revision = core_->revision;
    }
    // True once the thread was started and no stop was requested; it does not tell whether folder
    // notification or polling is in use.
    result.watching = core_->started.load() && !core_->stopRequested.load();
    return result;
}

// Does not wake the watcher. The new values go out on its next round with subscribers, or at once
// if the caller follows with dispatchChanges, which runs the callbacks on the calling thread.
void FileReader::commitDocument(FileContent document, std::string modifiedText) {
    core_->commitDocument(std::move(document), std::move(modifiedText));
}

void FileReader::dispatchChanges() { core_->dispatchChanges(); }

} // namespace tvq::nodes
