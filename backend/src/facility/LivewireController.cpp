/*
 * Keeps a table of Livewire devices and switches their destinations. The advd thread sends
 * queries, adds or refreshes devices from the advertisements it receives, and removes silent ones;
 * the lwrp thread visits each known device over TCP and adds its product data and destinations.
 * route runs on the caller's thread and looks up the device address in the same table. tableMutex_
 * guards the table and the password, and it is released before network traffic and before
 * listeners are told of a change. start and stop take turns through lifecycleMutex_.
 */
#include "facility/LivewireController.h"

#include "facility/AdvdCodec.h"
#include "facility/LwrpCodec.h"
#include "facility/MulticastMembership.h"
#include "core/JsonTextWriter.h"
#include "core/QuietLog.h"

#include <Poco/Exception.h>
#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetworkInterface.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tvq {

namespace {

const char* const kAdvdGroup = "239.192.255.3";
constexpr Poco::UInt16 kAdvdPort = 4001;
// Queries go to both ports, while the advd socket listens on the first only.
constexpr Poco::UInt16 kAdvdQueryPorts[] = {4001, 4000};
constexpr int64_t kExpiryCheckMs = 10000;
constexpr size_t kReceiveBuffer = 8192;
constexpr size_t kMaxReply = 65536;
// Bounds a device that sends its reply in tiny pieces: 64 reads end the query even if the size
// limit is far off. With full 4096 byte chunks the size limit is reached first, after 17 reads.
constexpr int kMaxReads = 64;

// One READ counter for the process; the advd thread is its only user.
std::atomic<uint32_t> readSequence{4096};

// A steady clock keeps expiry and query intervals right when the system time is changed. The
// values are not dates and mean nothing outside this process's comparisons.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t ipv4Number(const Poco::Net::IPAddress& address) {
    if (address.family() != Poco::Net::IPAddress::IPv4) return 0;
    const auto* b = static_cast<const uint8_t*>(address.addr());
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

Poco::Net::StreamSocket connectLwrp(const std::string& ip) {
    Poco::Net::StreamSocket socket;
    // Waits at most 1.5 seconds for the connection; after that each single read may wait 0.8
    // seconds.
    socket.connect(Poco::Net::SocketAddress(ip, LivewireController::kLwrpPort), Poco::Timespan(1, 500 * 1000));
    socket.setReceiveTimeout(Poco::Timespan(0, 800 * 1000));
    return socket;
}

// Also used inside catch blocks, where an exception from close would replace the one being
// handled.
void closeQuietly(Poco::Net::Socket& socket) {
    try {
        socket.close();
    } catch (...) {
    }
}

void sendQuery(Poco::Net::MulticastSocket& socket, const std::array<uint8_t, kAdvdReadQuerySize>& query) {
    for (Poco::UInt16 port : kAdvdQueryPorts) {
        // Caught per port, so a failed send to one port does not prevent the other.
        try {
            socket.sendTo(query.data(), static_cast<int>(query.size()),
                          Poco::Net::SocketAddress(kAdvdGroup, port));
        } catch (...) {
        }
    }
}

void sendThroughDefault(const std::array<uint8_t, kAdvdReadQuerySize>& query) {
    try {
        Poco::Net::MulticastSocket socket(Poco::Net::SocketAddress::IPv4);
        sendQuery(socket, query);
        closeQuietly(socket);
    } catch (...) {
    }
}

} // namespace

// An empty clock falls back to steadyMs. A supplied one must count milliseconds, because its
// differences are compared with the query and expiry intervals. When the limits are reached, the
// table drops the least recently used device.
LivewireController::LivewireController(Poco::Logger& logger, Clock clock, CapLimits limits)
    : logger_(logger), clock_(clock ? std::move(clock) : Clock(steadyMs)),
      table_("Livewire devices", limits, &logger_, CappedMap<uint32_t, Device>::Overflow::EvictLeastRecent,
             deviceWeight) {}

// Estimates a device's memory from the struct sizes and text lengths, without spare capacity. A
// new text or list in the records needs a term here, or the table's limits will not account for
// it.
std::size_t LivewireController::deviceWeight(const uint32_t&, const Device& device) {
    std::size_t weight = sizeof(Device) + device.name.size() + device.ip.size() + device.devName.size() +
                         device.product.size() + device.model.size();
    for (const Source& s : device.sources) weight += sizeof(Source) + s.name.size() + s.streamIp.size() + s.sxxx.size();
    for (const Destination& d : device.destinations)
        weight += sizeof(Destination) + d.name.size() + d.sourceUrl.size() + d.sourceIp.size();
    return weight;
}

// Both threads use this object, so they must end before its members do.
LivewireController::~LivewireController() { stop(); }

int64_t LivewireController::now() const { return clock_(); }

// sendAdvdRead reads the setting anew for each round, so a change takes effect with the next query
// and needs no restart.
void LivewireController::setInterface(const std::string& address) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    interface_ = address;
}

// Kept under the table's mutex so that route gets the password and the device address in one
// locked step.
void LivewireController::setPassword(const std::string& password) {
    std::lock_guard<std::mutex> lock(tableMutex_);
    password_ = password;
}

// True means the advd thread runs or was started; its socket is opened later on that thread, and a
// failure there clears running_ again. running_ is set before the threads exist because both loops
// end when they read false.
bool LivewireController::start() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (running_.exchange(true)) return true;
    // Assigning to a std::thread that is still joinable ends the process, so finished threads must
    // be joined before new ones are stored.
    joinThreads(); // threads that ended on their own
    try {
        advdThread_ = std::thread([this] { advdLoop(); });
    } catch (const std::system_error&) {
        running_ = false;
        logQuietly(logger_, Poco::Message::PRIO_ERROR, "LivewireController: advd thread start failed");
        return false;
    }
    try {
        lwrpThread_ = std::thread([this] { lwrpLoop(); });
    } catch (const std::system_error&) {
        // Advertisements alone still fill the table, so the start counts as successful; product
        // data and destinations then stay empty.
        logQuietly(logger_, Poco::Message::PRIO_WARNING, "LivewireController: lwrp thread start failed (advd only)");
    }
    return true;
}

// The advd loop notices the flag after its receive timeout of 0.4 seconds at most when idle. The
// lwrp loop checks it between devices, so a query in progress is finished first.
void LivewireController::stop() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    running_ = false;
    joinThreads();
}

void LivewireController::joinThreads() {
    for (std::thread* t : {&advdThread_, &lwrpThread_}) {
        // A thread cannot join itself. If a listener calls stop from one of these threads, that
        // thread stays joinable until a later call from elsewhere.
        if (!t->joinable() || t->get_id() == std::this_thread::get_id()) continue;
        try {
            t->join();
        } catch (...) {
        }
    }
}

uint64_t LivewireController::addListener(Listener listener) {
    std::lock_guard<std::mutex> lock(listenerMutex_);
    const uint64_t id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

// Call this without tableMutex_ held: listeners may well call devices, which locks it. Both
// threads come through here, so a listener can be running twice at the same time.
void LivewireController::notifyListeners() {
    std::vector<Listener> copies;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const auto& [id, listener] : listeners_) copies.push_back(listener);
    }
    for (const auto& listener : copies) {
        try {
            if (listener) listener();
        } catch (...) {
        }
    }
}

// Returns true when listeners should be told: a new device, a new name, or a type 1 advertisement
// with another version or source count. A repeat only refreshes the record: type 1 with version 7
// and four sources gives false the second time, and version 8 gives true.
bool LivewireController::parseAdvd(const uint8_t* data, size_t length, uint32_t sourceAddress) {
    const auto ad = readAdvd(data, length);
    // Anyone can send to the group: a device is only believed about its own address, so a
    // forged advertisement cannot point route commands (with the password) elsewhere.
    if (!ad || ad->address != sourceAddress) return false;
    const int64_t t = now();
    std::lock_guard<std::mutex> lock(tableMutex_);
    const Device* known = table_.find(ad->address);
    if (!known) {
        Device device;
        device.hwid = ad->hwid;
        device.ip = addressText(ad->address);
        // Without a name the device is listed under its address until an advertisement brings one;
        // a later empty name does not erase a known one.
        device.name = ad->name.empty() ? device.ip : ad->name;
        device.advVersion = ad->version;
        device.numSources = ad->numSources;
        device.lastSeen = t;
        // Only type 1 supplies the source list. If the first advertisement is of another type, the
        // list starts empty, and a type 1 with the same version and four sources still counts as a
        // change because 0 differs from 4.
        if (ad->type == 1) device.sources = ad->sources;
        table_.put(ad->address, std::move(device));
        return true;
    }
    // Replaced whole, so the table weighs the new sources.
    Device device = *known;
    bool changed = false;
    device.lastSeen = t;
    device.hwid = ad->hwid;
    if (!ad->name.empty() && ad->name != device.name) {
        device.name = ad->name;
        changed = true;
    }
    device.numSources = ad->numSources;
    if (ad->type == 1) {
        if (ad->version != device.advVersion || ad->sources.size() != device.sources.size()) changed = true;
        device.advVersion = ad->version;
        device.sources = ad->sources;
    }
    table_.put(ad->address, std::move(device));
    return changed;
}

// A device goes once its last advertisement is more than kExpiryMs old; at exactly that age it
// stays. LWRP answers do not extend its life, since only parseAdvd sets lastSeen.
void LivewireController::expireDevices() {
    const int64_t t = now();
    size_t removed = 0;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        removed = table_.eraseIf([t](uint32_t, const Device& device) { return t - device.lastSeen > kExpiryMs; });
    }
    if (removed) notifyListeners();
}

// Chooses the way out in three steps: a configured interface is used alone, with the system's
// default route as fallback if it cannot be set up; without a setting, the query goes out on each
// multicast interface; if none is found, the default route is used.
void LivewireController::sendAdvdRead() {
    std::string iface;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        iface = interface_;
    }
    // The counter is raised before use, so the first query carries 4097. All interfaces of one
    // round send the same query.
    const auto query = advdReadQuery(++readSequence);
    if (!iface.empty()) {
        try {
            const Poco::Net::IPAddress address(iface);
            Poco::Net::NetworkInterface::forAddress(address); // throws when no local interface holds it
            Poco::Net::MulticastSocket socket(Poco::Net::SocketAddress::IPv4);
            setMulticastSource(socket, address);
            sendQuery(socket, query);
            closeQuietly(socket);
            return;
        } catch (...) {
        }
        sendThroughDefault(query);
        return;
    }
    std::vector<MulticastInterface> interfaces;
    try {
        interfaces = multicastInterfaces();
    } catch (...) {
    }
    if (interfaces.empty()) {
        sendThroughDefault(query);
        return;
    }
    for (const MulticastInterface& nic : interfaces) {
        // Each interface has its own socket and its own catch, so one that is down does not stop
        // the rest.
        try {
            Poco::Net::MulticastSocket socket(Poco::Net::SocketAddress::IPv4);
            setMulticastSource(socket, nic.address);
            sendQuery(socket, query);
            closeQuietly(socket);
        } catch (...) {
        }
    }
}

// One thread does the asking, the expiry and the receiving. The receive timeout is what lets the
// timed work and the stop flag be checked when no advertisements arrive.
void LivewireController::advdLoop() {
    Poco::Net::MulticastSocket socket;
    try {
        socket = Poco::Net::MulticastSocket(Poco::Net::SocketAddress("0.0.0.0", kAdvdPort), true);
        socket.setReceiveTimeout(Poco::Timespan(0, 400 * 1000));
        const int joins = joinMulticastOnAllInterfaces(socket, Poco::Net::IPAddress(kAdvdGroup), nullptr, "Livewire");
        logQuietly(logger_, Poco::Message::PRIO_INFORMATION,
                   std::string("LivewireController: advd listening on ") + kAdvdGroup + ":" +
                       std::to_string(kAdvdPort) + " (joined on " + std::to_string(joins) + " iface(s))");
    } catch (const Poco::Exception& e) {
        logQuietly(logger_, Poco::Message::PRIO_ERROR, "LivewireController: socket setup failed: " + e.displayText());
        // Clearing running_ also ends the lwrp loop and lets a later start try again.
        running_ = false;
        closeQuietly(socket);
        return;
    } catch (...) {
        running_ = false;
        closeQuietly(socket);
        return;
    }
    int64_t lastQuery = 0;
    int64_t lastExpiry = now();
    // The clock's zero point is arbitrary, so comparing with lastQuery = 0 could delay the first
    // query; the flag makes it go out at once.
    bool firstQuery = true;
    std::vector<uint8_t> buffer(kReceiveBuffer);
    while (running_) {
        const int64_t t = now();
        if (firstQuery || t - lastQuery >= kQueryIntervalMs) {
            sendAdvdRead();
            lastQuery = t;
            firstQuery = false;
        }
        // Checked every 10 seconds, so a silent device can stay listed about that much longer than
        // kExpiryMs.
        if (t - lastExpiry >= kExpiryCheckMs) {
            expireDevices();
            lastExpiry = t;
        }
        Poco::Net::SocketAddress sender;
        const int n = receiveDatagram(socket, buffer, sender);
        if (n <= 0) continue;
        bool changed = false;
        // An exception from one datagram must not leave the thread function, which would end the
        // process.
        try {
            changed = parseAdvd(buffer.data(), static_cast<size_t>(n), ipv4Number(sender.host()));
        } catch (...) {
        }
        if (changed) notifyListeners();
    }
    closeQuietly(socket);
}

// Fills only the LWRP fields of record and leaves it untouched on failure. It can block for
// seconds, so callers must not hold tableMutex_.
bool LivewireController::queryLwrp(const std::string& address, Device& record) {
    std::string reply;
    try {
        Poco::Net::StreamSocket socket = connectLwrp(address);
        try {
            const std::string ask = "VER\r\nDST\r\n";
            socket.sendBytes(ask.data(), static_cast<int>(ask.size()));
            char chunk[4096];
            for (int i = 0; i < kMaxReads; ++i) {
                int n = 0;
                // A receive timeout throws in Poco. It ends the reading without discarding the
                // reply, so a device that keeps the connection open after its last line is still
                // understood.
                try {
                    n = socket.receiveBytes(chunk, sizeof chunk);
                } catch (...) {
                    break; // what was read so far stays
                }
                if (n <= 0) break;
                reply.append(chunk, static_cast<size_t>(n));
                if (reply.size() > kMaxReply || lwrpReplyComplete(reply)) break;
            }
        } catch (...) {
            // Closes the socket first; the outer catch then turns the failed send into false.
            closeQuietly(socket);
            throw;
        }
        closeQuietly(socket);
    } catch (...) {
        return false;
    }
    LwrpDeviceInfo info;
    if (!readLwrpReply(reply, info)) return false;
    record.devName = info.devName;
    record.product = info.product;
    record.model = info.model;
    record.numDest = info.numDest;
    record.destinations = std::move(info.destinations);
    return true;
}

bool LivewireController::lwrpPass() { return lwrpPass(false); }

// Addresses are copied under the lock and queried without it, so a slow device does not block
// advertisements or devices calls. A stop is noticed between devices only when whileRunning is
// true.
bool LivewireController::lwrpPass(bool whileRunning) {
    std::vector<std::pair<uint32_t, std::string>> targets;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        for (const auto& [key, device] : table_.items())
            if (!device.ip.empty()) targets.emplace_back(key, device.ip);
    }
    bool changed = false;
    for (const auto& [key, ip] : targets) {
        if (whileRunning && !running_) break;
        Device fresh;
        const bool ok = queryLwrp(ip, fresh);
        std::lock_guard<std::mutex> lock(tableMutex_);
        // The entry is looked up again because the advd thread may have removed or replaced it
        // during the query.
        Device* known = table_.find(key);
        if (!known) continue; // expired meanwhile
        if (ok) {
            // Replaced whole, so the table weighs the new texts and destinations.
            Device device = *known;
            // Listeners are told when a device starts answering or its destination counts change.
            // Other new texts are stored without a notice of their own.
            if (!device.lwrpOk || fresh.numDest != device.numDest ||
                fresh.destinations.size() != device.destinations.size())
                changed = true;
            device.devName = fresh.devName;
            device.product = fresh.product;
            device.model = fresh.model;
            device.numDest = fresh.numDest;
            device.destinations = std::move(fresh.destinations);
            device.lwrpOk = true;
            table_.put(key, std::move(device));
        } else if (known->lwrpOk) {
            // The last known destinations stay in the record; lwrpOk tells that they are no longer
            // confirmed. The change is reported once, not on each further failed pass.
            known->lwrpOk = false; // weighs the same
            changed = true;
        }
    }
    return changed;
}

void LivewireController::lwrpLoop() {
    while (running_) {
        if (lwrpPass(true)) notifyListeners();
        // Pauses 50 times 0.1 seconds, so about 5 seconds lie between passes while a stop is
        // noticed within a tenth of a second.
        for (int i = 0; i < 50 && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool LivewireController::route(const std::string& rxDevice, int rxPort, const std::string& streamIp) {
    if (rxDevice.empty() || rxPort < 1) return false;
    std::string password, ip;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        password = password_;
        for (const auto& [key, device] : table_.items()) {
            // Either the advertised name or the name from LWRP matches. If several devices share
            // it, the first in table order is taken.
            if (device.name == rxDevice || device.devName == rxDevice) {
                ip = device.ip;
                break;
            }
        }
    }
    if (ip.empty()) return false;
    std::string addressText;
    if (!streamIp.empty()) {
        // Livewire streams are IPv4 multicast; only a strict dotted address reaches the command.
        in_addr parsed{};
        if (inet_pton(AF_INET, streamIp.c_str(), &parsed) != 1) return false;
        addressText = "rtp://" + streamIp + ":5004";
    }
    std::string reply;
    try {
        Poco::Net::StreamSocket socket = connectLwrp(ip);
        try {
            const std::string command = lwrpRouteCommand(password, rxPort, addressText);
            socket.sendBytes(command.data(), static_cast<int>(command.size()));
        } catch (...) {
            closeQuietly(socket);
            throw;
        }
        // The read has its own catch because the command is already sent: a timeout here leaves
        // the reply empty, whereas a failed send above makes route return false.
        try {
            char chunk[1024];
            const int n = socket.receiveBytes(chunk, sizeof chunk);
            if (n > 0) reply.assign(chunk, static_cast<size_t>(n));
        } catch (...) {
            // A silent device is not a refusal.
        }
        closeQuietly(socket);
    } catch (...) {
        return false;
    }
    if (lwrpReplyIsError(reply)) return false;
    logQuietly(logger_, Poco::Message::PRIO_INFORMATION,
               "LivewireController: route DST " + std::to_string(rxPort) + " on " + ip +
                   (addressText.empty() ? std::string(" (unroute)") : " -> " + addressText));
    return true;
}

std::vector<LivewireController::Device> LivewireController::devices() const {
    std::vector<Device> list;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        list.reserve(table_.size());
        for (const auto& [key, device] : table_.items()) list.push_back(device);
    }
    // Sorted after the lock is released, on the copy. Devices with equal names keep their table
    // order.
    std::stable_sort(list.begin(), list.end(), [](const Device& a, const Device& b) { return a.name < b.name; });
    return list;
}

// Poco's JSON object prints its members sorted by key, whatever the order of the set calls.
// withRestFields adds advVersion and each source's sxxx.
Poco::JSON::Object::Ptr LivewireController::deviceToJson(const Device& device, bool withRestFields) {
    Poco::JSON::Array::Ptr sources = new Poco::JSON::Array;
    for (const Source& s : device.sources) {
        Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
        json->set("channel", s.channel);
        json->set("channels", s.channels);
        json->set("name", s.name);
        json->set("psid", static_cast<double>(s.psid));
        json->set("streamIp", s.streamIp);
        if (withRestFields) json->set("sxxx", s.sxxx);
        sources->add(json);
    }
    Poco::JSON::Array::Ptr destinations = new Poco::JSON::Array;
    for (const Destination& d : device.destinations) {
        Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
        json->set("channel", d.channel);
        json->set("name", d.name);
        json->set("port", d.port);
        json->set("sourceIp", d.sourceIp);
        json->set("sourceUrl", d.sourceUrl);
        destinations->add(json);
    }
    Poco::JSON::Object::Ptr json = new Poco::JSON::Object;
    if (withRestFields) json->set("advVersion", static_cast<Poco::UInt64>(device.advVersion));
    json->set("destinations", destinations);
    json->set("devName", device.devName);
    json->set("hwid", static_cast<int>(device.hwid));
    json->set("ip", device.ip);
    json->set("lwrpOk", device.lwrpOk);
    json->set("model", device.model);
    json->set("name", device.name);
    json->set("numDest", device.numDest);
    json->set("numSources", static_cast<Poco::UInt64>(device.numSources));
    json->set("product", device.product);
    json->set("sources", sources);
    return json;
}

// The writer prints members in call order, so the calls below follow the alphabet by hand. A new
// member must be added at its sorted place here and also in deviceToJson, or the two outputs
// differ.
std::string LivewireController::devicesJsonText(const std::vector<Device>& devices, bool withRestFields) {
    // Members in the order deviceToJson's objects print them.
    JsonTextWriter out;
    auto text = [&out](std::string_view key, std::string_view value) {
        out.key(key);
        out.text(value);
    };
    auto number = [&out](std::string_view key, int64_t value) {
        out.key(key);
        out.integer(value);
    };
    out.startArray();
    for (const Device& device : devices) {
        out.startObject();
        if (withRestFields) number("advVersion", device.advVersion);
        out.key("destinations");
        out.startArray();
        for (const Destination& d : device.destinations) {
            out.startObject();
            number("channel", d.channel);
            text("name", d.name);
            number("port", d.port);
            text("sourceIp", d.sourceIp);
            text("sourceUrl", d.sourceUrl);
            out.endObject();
        }
        out.endArray();
        text("devName", device.devName);
        number("hwid", device.hwid);
        text("ip", device.ip);
        out.key("lwrpOk");
        out.boolean(device.lwrpOk);
        text("model", device.model);
        text("name", device.name);
        number("numDest", device.numDest);
        number("numSources", device.numSources);
        text("product", device.product);
        out.key("sources");
        out.startArray();
        for (const Source& s : device.sources) {
            out.startObject();
            number("channel", s.channel);
            number("channels", s.channels);
            text("name", s.name);
            number("psid", s.psid);
            text("streamIp", s.streamIp);
            if (withRestFields) text("sxxx", s.sxxx);
            out.endObject();
        }
        out.endArray();
        out.endObject();
    }
    out.endArray();
    return out.take();
}

} // namespace tvq
