#pragma once
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Net/RemoteSyslogListener.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {

class PocoJsonText;

// Collects syslog messages from the facility's devices over UDP and keeps the newest in
// memory; the service adds its own entries (rule firings, scheduled tasks) to the same list.
class SyslogServer {
public:
    struct Entry {
        int64_t ts = 0; // seconds since the Unix epoch
        std::string source; // the sender's real address (the name it claims is host)
        std::string app;
        std::string facility;
        std::string severity;
        std::string message;
        std::string host; // the host name the message claims; may be empty
    };
    using Listener = std::function<void(const Entry&)>;

    SyslogServer(int port, size_t maxEntries, Poco::Logger& logger);
    ~SyslogServer();
    SyslogServer(const SyslogServer&) = delete;
    SyslogServer& operator=(const SyslogServer&) = delete;

    // Never throws; isRunning() tells whether the port could be bound.
    void start();
    void stop();
    bool isRunning() const;
    int port() const { return port_; }

    uint64_t addListener(Listener listener);
    void logInternal(const std::string& severity, const std::string& app, const std::string& message);
    Poco::JSON::Array::Ptr entriesJson() const; // newest first
    static Poco::JSON::Object::Ptr entryToJson(const Entry& entry);
    // The same object as text, with the bytes entryToJson's object prints.
    static void writeEntry(const Entry& entry, PocoJsonText& out);

    // A long listing a page at a time, newest first, so it never holds a copy of the whole
    // list nor keeps receiving waiting: up to `count` entries older than `cursor`, which
    // starts at kNewest and is moved past the entries copied. Entries that arrive after the
    // first page are not listed; those trimmed meanwhile (the oldest) end the list early.
    static constexpr uint64_t kNewest = UINT64_MAX;
    std::vector<Entry> entriesBefore(uint64_t& cursor, std::size_t count) const;

    // Entries added so far: a listing stays current while this has not moved.
    uint64_t added() const;
    // Alive as long as this server: what keeps a listing of it apart from another server's.
    std::shared_ptr<const void> lifetime() const { return alive_; }

    // Called by the capture channel on the listener's threads.
    void ingest(const Poco::Message& message);

private:
    void append(Entry entry);

    const int port_;
    const size_t maxEntries_;
    Poco::Logger& logger_;

    mutable std::mutex lifecycleMutex_;
    Poco::AutoPtr<Poco::Net::RemoteSyslogListener> listener_;

    mutable std::mutex entriesMutex_;
    std::deque<Entry> entries_;
    uint64_t firstSeq_ = 0; // running number of entries_.front(); one per entry ever added

    const std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);

    mutable std::mutex listenersMutex_;
    std::map<uint64_t, Listener> listeners_;
    uint64_t nextListenerId_ = 1;
};

} // namespace tvq
