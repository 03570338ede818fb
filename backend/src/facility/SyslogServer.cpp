/*
 * Keeps the latest log entries in memory, both those received as syslog over UDP and the program's
 * own. The Poco listener decodes a datagram and hands it through the capture channel to ingest,
 * which fills an Entry; logInternal fills one directly. Both end in append, which stores the
 * entry, drops the oldest beyond the limit and then calls the listeners. Lifecycle, entries and
 * listeners each have their own mutex, and append holds none of them while listeners run.
 */
#include "facility/SyslogServer.h"

#include "core/PocoJsonText.h"

#include <Poco/Channel.h>
#include <Poco/Timestamp.h>

#include <algorithm>

namespace tvq {

namespace {

// Hands every message the syslog listener decodes to the server.
class CaptureChannel : public Poco::Channel {
public:
    explicit CaptureChannel(SyslogServer* server) : server_(server) {}
    void log(const Poco::Message& msg) override {
        try {
            server_->ingest(msg);
        } catch (...) {
            // One bad message must not stop receiving.
        }
    }
    void open() override {}
    void close() override {}

private:
    // Not owned. The server's destructor calls stop, which closes the listener that feeds this
    // channel.
    SyslogServer* server_;
};

std::string severityText(Poco::Message::Priority priority) {
    switch (priority) {
    case Poco::Message::PRIO_FATAL: return "emerg";
    case Poco::Message::PRIO_CRITICAL: return "crit";
    case Poco::Message::PRIO_ERROR: return "error";
    case Poco::Message::PRIO_WARNING: return "warning";
    case Poco::Message::PRIO_NOTICE: return "notice";
    case Poco::Message::PRIO_DEBUG: return "debug";
    case Poco::Message::PRIO_TRACE: return "trace";
    // Covers PRIO_INFORMATION and any value without a case of its own.
    default: return "info";
    }
}

std::string propertyOr(const Poco::Message& msg, const std::string& name) {
    // get throws for a missing property, so has must be asked first.
    return msg.has(name) ? msg.get(name) : std::string();
}

} // namespace

SyslogServer::SyslogServer(int port, size_t maxEntries, Poco::Logger& logger)
    : port_(port), maxEntries_(maxEntries), logger_(logger) {}

SyslogServer::~SyslogServer() { stop(); }

void SyslogServer::start() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (listener_) return;
    Poco::AutoPtr<Poco::Net::RemoteSyslogListener> listener;
    try {
        // The listener parses messages on two threads of its own; ingest and the callbacks it
        // leads to run there, not on the thread that called start.
        listener = new Poco::Net::RemoteSyslogListener(port_, 2);
        Poco::AutoPtr<Poco::Channel> capture(new CaptureChannel(this));
        listener->addChannel(capture);
        listener->open();
        // Stored only after open succeeded, so isRunning never reports a listener that failed to
        // bind.
        listener_ = listener;
        logger_.information("SyslogServer (RemoteSyslogListener) lauscht auf UDP/" + std::to_string(port_));
        return;
    } catch (const Poco::Exception& e) {
        logger_.error("SyslogServer start failed: " + e.displayText());
    } catch (...) {
    }
    // open() made its parser before the bind failed; only close() gives it back.
    if (listener) {
        try {
            listener->close();
        } catch (...) {
        }
    }
    // Matters when the log call above throws after listener_ was set: the server then counts as
    // stopped and can be started again.
    listener_.reset();
}

void SyslogServer::stop() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (!listener_) return;
    try {
        listener_->close();
    } catch (...) {
    }
    listener_.reset();
    logger_.information("SyslogServer: UDP-Empfaenger gestoppt");
}

bool SyslogServer::isRunning() const {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    return !listener_.isNull();
}

uint64_t SyslogServer::addListener(Listener listener) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    // Ids count upwards and are not handed out twice. A new listener gets only entries appended
    // from now on, not the stored ones.
    const uint64_t id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void SyslogServer::ingest(const Poco::Message& msg) {
    Entry entry;
    // Microseconds become whole seconds; the fraction is dropped.
    entry.ts = msg.getTime().epochMicroseconds() / 1000000;
    entry.message = msg.getText();
    entry.severity = severityText(msg.getPriority());
    // Any sender can claim any host name: the source is the address the datagram came from,
    // the claimed name is kept beside it. The parser gives an RFC 5424 message's host name as a
    // property and a BSD (RFC 3164) message's as the message's source.
    entry.host = msg.has("host") ? msg.get("host") : msg.getSource();
    entry.source = propertyOr(msg, "addr");
    entry.app = propertyOr(msg, "app");
    entry.facility = propertyOr(msg, "facility");
    // The claimed host stands in when the datagram's address is missing. The message source after
    // it only helps when a host property exists but is empty, since without one host already holds
    // that source.
    if (entry.source.empty()) entry.source = entry.host;
    if (entry.source.empty()) entry.source = msg.getSource();
    append(std::move(entry));
}

void SyslogServer::logInternal(const std::string& severity, const std::string& app, const std::string& message) {
    Entry entry;
    entry.ts = Poco::Timestamp().epochMicroseconds() / 1000000;
    entry.source = "tolvareen";
    entry.app = app;
    entry.facility = "local0";
    entry.severity = severity.empty() ? "info" : severity;
    entry.message = message;
    append(std::move(entry));
}

void SyslogServer::append(Entry entry) {
    {
        std::lock_guard<std::mutex> lock(entriesMutex_);
        // Copied, not moved, because the listeners below still need the entry.
        entries_.push_back(entry);
        // firstSeq_ is the number of the oldest entry kept and must rise with every drop, or the
        // cursors of entriesBefore would point at the wrong entries. Counting from 0 with room for
        // 3, five appends leave entries 2 to 4 and firstSeq_ at 2. A limit of 0 stores nothing,
        // yet listeners are still called.
        while (entries_.size() > maxEntries_) {
            entries_.pop_front();
            ++firstSeq_;
        }
    }
    // The calls are made on copies, outside the lock, so a listener may itself add a listener or
    // read entries without a deadlock. In return, two threads appending at once may reach the
    // listeners in another order than the stored one.
    std::vector<Listener> copies;
    {
        std::lock_guard<std::mutex> lock(listenersMutex_);
        copies.reserve(listeners_.size());
        for (const auto& [id, listener] : listeners_) copies.push_back(listener);
    }
    for (const auto& listener : copies) {
        try {
            if (listener) listener(entry);
        } catch (...) {
            // One failing listener must not keep the entry from the others.
        }
    }
}

Poco::JSON::Object::Ptr SyslogServer::entryToJson(const Entry& entry) {
    Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
    json->set("ts", static_cast<Poco::Int64>(entry.ts));
    json->set("source", entry.source);
    json->set("app", entry.app);
    json->set("facility", entry.facility);
    if (!entry.host.empty()) json->set("host", entry.host);
    json->set("severity", entry.severity);
    json->set("message", entry.message);
    return json;
}

// Streams the same members as entryToJson without building an object first, so a change to the
// members of one has to be made in the other.
void SyslogServer::writeEntry(const Entry& entry, PocoJsonText& out) {
    out.startObject();  // members in ascending order of name, as the object prints them
    out.key("app");
    out.text(entry.app);
    out.key("facility");
    out.text(entry.facility);
    if (!entry.host.empty()) {
        out.key("host");
        out.text(entry.host);
    }
    out.key("message");
    out.text(entry.message);
    out.key("severity");
    out.text(entry.severity);
    out.key("source");
    out.text(entry.source);
    out.key("ts");
    out.integer(entry.ts);
    out.endObject();
}

uint64_t SyslogServer::added() const {
    std::lock_guard<std::mutex> lock(entriesMutex_);
    // Dropped entries still count, so the sum never falls and equals the number the next entry
    // will get.
    return firstSeq_ + entries_.size();
}

std::vector<SyslogServer::Entry> SyslogServer::entriesBefore(uint64_t& cursor, std::size_t count) const {
    std::vector<Entry> page;
    std::lock_guard<std::mutex> lock(entriesMutex_);
    // With entries 10 to 14 stored, a cursor of 100 is cut to 15; a count of 2 returns 14 and 13
    // and leaves the cursor at 13 for the next call. Any value from added() upwards therefore
    // starts at the newest entry.
    uint64_t seq = std::min<uint64_t>(cursor, firstSeq_ + entries_.size());
    // A cursor older than firstSeq_ points at dropped entries. The comparison keeps the unsigned
    // subtraction from wrapping, and the page stays empty.
    page.reserve(std::min<uint64_t>(count, seq > firstSeq_ ? seq - firstSeq_ : 0));
    while (seq > firstSeq_ && page.size() < count) {
        --seq;
        page.push_back(entries_[seq - firstSeq_]);
    }
    cursor = seq;
    return page;
}

Poco::JSON::Array::Ptr SyslogServer::entriesJson() const {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    // Held while the whole array is built, so append waits and the list is one consistent state,
    // newest entry first.
    std::lock_guard<std::mutex> lock(entriesMutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) list->add(entryToJson(*it));
    return list;
}

} // namespace tvq
