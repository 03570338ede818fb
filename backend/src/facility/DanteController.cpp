/*
 * Watches the network for Dante and RAVENNA devices and carries out routing commands from a queue.
 * One control thread alternates between running the queued commands and refreshing the device
 * lists; a second thread browses for RAVENNA only when that has an interface of its own. Callers
 * never talk to a device themselves: they queue commands, read copies of the lists and learn
 * outcomes through result listeners. The queue, the lists, the settings and the listeners each
 * have their own mutex, which is not held during calls to the library. Both loops run while the
 * running flag is set, and commands still queued at destruction are reported as failed.
 */
#include "facility/DanteController.h"

#include "facility/DanteTexts.h"
#include "facility/rixa/rixa.h"

#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

namespace tvq {

namespace {

const char* const kRavennaTypes[] = {"_ravenna_session._sub._rtsp._tcp.local.", "_ravenna._sub._rtsp._tcp.local.",
                                     "_ravenna._sub._http._tcp.local."};

constexpr uint32_t kDiscoveryWaitMs = 1200;

// Library handles are released when their scope is left, also by an exception.
struct ContextDeleter {
    void operator()(rixa_context* ctx) const { rixa_context_free(ctx); }
};
struct BrowseDeleter {
    void operator()(rixa_browse* browse) const { rixa_browse_close(browse); }
};
struct DeviceDeleter {
    void operator()(rixa_device* device) const { rixa_device_close(device); }
};
using ContextPtr = std::unique_ptr<rixa_context, ContextDeleter>;
using BrowsePtr = std::unique_ptr<rixa_browse, BrowseDeleter>;
using DevicePtr = std::unique_ptr<rixa_device, DeviceDeleter>;

ContextPtr createContext() {
    rixa_context* ctx = nullptr;
    if (rixa_context_create(&ctx) != RIXA_OK) return nullptr;
    return ContextPtr(ctx);
}

BrowsePtr openBrowse(rixa_context* ctx) {
    rixa_browse* browse = nullptr;
    if (rixa_browse_open(ctx, &browse) != RIXA_OK) return nullptr;
    return BrowsePtr(browse);
}

// The ok flag tells an empty answer from a failed one: both have no items, but only the first is
// evidence that there are none.
template <typename Item> struct Fetched {
    bool ok = false;
    std::vector<Item> items;
};

// Count first, then fill. A device that answers 0 at first is asked up to three more
// times, 50 ms apart, while it settles; a failing call leaves ok false.
template <typename Item, typename Call> Fetched<Item> fetchWithRetry(Call call, int extraAsks) {
    // With three extra asks, answers of 0, 0 and 6 cost two pauses, 100 ms, before the list is
    // fetched. Four zeros in a row are accepted as an empty list with ok set.
    Fetched<Item> out;
    std::size_t count = 0;
    if (call(nullptr, 0, &count) != RIXA_OK) return out;
    for (int i = 0; i < extraAsks && count == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (call(nullptr, 0, &count) != RIXA_OK) return out;
    }
    if (count == 0) {
        out.ok = true;
        return out;
    }
    std::vector<Item> items(count);
    std::size_t filled = 0;
    if (call(items.data(), items.size(), &filled) != RIXA_OK) return out;
    // The number of entries may change between the count and the fill: fewer are cut to what was
    // filled, and more cannot exceed the room given.
    items.resize(std::min(filled, items.size()));
    out.ok = true;
    out.items = std::move(items);
    return out;
}

Fetched<rixa_channel_info> fetchChannels(rixa_device* device, bool rx) {
    return fetchWithRetry<rixa_channel_info>(
        [&](rixa_channel_info* items, std::size_t cap, std::size_t* count) {
            return rixa_get_channels(device, rx ? 1 : 0, items, cap, count);
        },
        3);
}

Fetched<rixa_subscription_info> fetchSubscriptions(rixa_device* device) {
    return fetchWithRetry<rixa_subscription_info>(
        [&](rixa_subscription_info* items, std::size_t cap, std::size_t* count) {
            return rixa_get_subscriptions(device, items, cap, count);
        },
        3);
}

Fetched<rixa_device_info> listDanteDevices(rixa_browse* browse) {
    // No browse counts as a failed listing, not as an empty one, so refreshDevices removes no
    // device because of it.
    if (!browse) return {};
    return fetchWithRetry<rixa_device_info>(
        [&](rixa_device_info* items, std::size_t cap, std::size_t* count) {
            return rixa_list_devices(browse, items, cap, count);
        },
        0);
}

// Asks for each service type in turn and lists an instance once, under the first type that gives
// it an address. Strings are copied out before the next list call on the same handle.
std::vector<DanteController::RavennaDevice> ravennaList(rixa_browse* browse) {
    std::vector<DanteController::RavennaDevice> list;
    if (!browse) return list;
    std::set<std::string> seen;
    for (const char* type : kRavennaTypes) {
        try {
            const auto fetched = fetchWithRetry<rixa_service_info>(
                [&](rixa_service_info* items, std::size_t cap, std::size_t* count) {
                    return rixa_list_services(browse, type, items, cap, count);
                },
                0);
            for (const rixa_service_info& s : fetched.items) {
                const std::string instance = s.instance ? s.instance : "";
                if (instance.empty()) continue;
                const std::string ip = dante::ipv4Text(s.ipv4);
                // The address is tested first, so an instance without one is not marked as seen
                // and a later type can still supply it.
                if (ip == "0.0.0.0" || !seen.insert(instance).second) continue;
                list.push_back({dante::ravennaNameFromInstance(instance), instance, ip, s.port,
                                s.serviceType ? s.serviceType : ""});
            }
        } catch (...) {
            // No entries for this type.
        }
    }
    return list;
}

DanteController::Channel channelOf(const rixa_channel_info& info) {
    DanteController::Channel channel;
    channel.id = info.id;
    // The name field has a fixed size and may be filled to its end without a terminating zero, so
    // its length is bounded by the field.
    channel.name = std::string(info.name, strnlen(info.name, sizeof info.name));
    // A channel without a name is shown by its number, so channel 7 is called "7".
    if (channel.name.empty()) channel.name = std::to_string(info.id);
    return channel;
}

} // namespace

DanteController::DanteController(Poco::Logger& logger) : logger_(logger) {}

// Joins again after stop(), because stop() returns early when the control loop cleared the flag
// itself, and destroying a thread object that is still joinable ends the process. Listeners are
// called for the leftover commands here, so what they use must outlive the controller.
DanteController::~DanteController() {
    stop();
    joinFinishedThreads();
    // Nothing is dropped silently: commands that never ran get a result of their own.
    std::vector<Command> left;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        left.swap(queue_);
    }
    failCommands(left, kStoppedCode, "controller_stopped");
}

// The browsing loop reads this setting once when it starts, while processCommands reads it anew
// for each batch.
void DanteController::setInterface(const std::string& iface) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    interface_ = iface;
}

std::string DanteController::interfaceSetting() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return interface_;
}

void DanteController::setRavennaInterface(const std::string& iface) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    ravennaInterface_ = iface;
}

void DanteController::joinFinishedThreads() {
    // Only called while the running flag is clear: the threads have ended or are ending.
    for (std::thread* t : {&controlThread_, &ravennaThread_})
        if (t->joinable() && t->get_id() != std::this_thread::get_id()) t->join();
}

// Returns true when already running, and also when only the RAVENNA thread could not be started:
// the control plane works without it.
bool DanteController::start() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (running_) return true;
    // An earlier run may have ended by itself and left its thread unjoined; assigning a new thread
    // to a joinable one would end the process.
    joinFinishedThreads();
    // Set before the threads exist, because their loops end as soon as they find the flag clear.
    running_ = true;
    try {
        controlThread_ = std::thread([this] { controlPlaneLoop(); });
    } catch (const std::exception&) {
        running_ = false;
        return false;
    }
    std::string dante, ravenna;
    {
        std::lock_guard<std::mutex> settings(settingsMutex_);
        dante = interface_;
        ravenna = ravennaInterface_;
    }
    // With no RAVENNA interface, or the same one as for Dante, the control loop's own browse
    // already covers the RAVENNA types.
    if (!ravenna.empty() && ravenna != dante) {
        try {
            ravennaThread_ = std::thread([this] { ravennaBrowseLoop(); });
        } catch (const std::exception&) {
            logger_.warning("libdante: ravenna browse thread start failed");
        }
    }
    return true;
}

void DanteController::stop() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    bool wasRunning;
    {
        // The flag changes under wakeMutex_, so a loop cannot test it, find it set and then fall
        // asleep after the notification has passed.
        std::lock_guard<std::mutex> wakeLock(wakeMutex_);
        wasRunning = running_.exchange(false);
    }
    wake_.notify_all();
    // Already stopped, or ended by itself: any thread left is joined by the next start or the
    // destructor.
    if (!wasRunning) return;
    // A stop from one of the controller's own threads skips joining that thread.
    for (std::thread* t : {&controlThread_, &ravennaThread_}) {
        try {
            if (t->joinable() && t->get_id() != std::this_thread::get_id()) t->join();
        } catch (const std::system_error&) {
        }
    }
}

const char* DanteController::originText(Origin origin) { return origin == Origin::Task ? "task" : "user"; }

// Only queues the command: true means accepted, and the outcome comes later through the result
// listeners. An empty txDevice makes it an unsubscribe. Commands are accepted while the controller
// is stopped too and wait for the next start.
bool DanteController::subscribe(const std::string& rxDevice, const std::string& rxChannel,
                                const std::string& txDevice, const std::string& txChannel, Origin origin) {
    if (rxDevice.empty() || rxChannel.empty()) return false;
    bool queued = false, tell = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.size() < kMaxQueuedCommands) {
            queue_.push_back({rxDevice, rxChannel, txDevice, txChannel, origin});
            queued = true;
        } else {
            // One warning per full queue: the mark stays set until processCommands takes the
            // queue, so a flood of refused commands does not flood the log.
            tell = !queueFullTold_;
            queueFullTold_ = true;
        }
    }
    if (queued) {
        wake_.notify_all();
        return true;
    }
    if (tell) {
        // A failing logger must not turn a refused command into an exception for the caller.
        try {
            logger_.warning("libdante: command queue full (" + std::to_string(kMaxQueuedCommands) +
                            " commands waiting); further commands are refused until it drains");
        } catch (...) {
        }
    }
    return false;
}

bool DanteController::unsubscribe(const std::string& rxDevice, const std::string& rxChannel, Origin origin) {
    return subscribe(rxDevice, rxChannel, "", "", origin);
}

// Returns copies, so the caller can use them while the control thread goes on updating.
std::vector<DanteController::Device> DanteController::devices() const {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    std::vector<Device> list;
    list.reserve(devices_.size());
    for (const auto& [name, device] : devices_) list.push_back(device);
    return list;
}

// Merges both browses by instance name. The control loop's entries go in first, so they win when
// both networks show the same instance.
std::vector<DanteController::RavennaDevice> DanteController::ravennaDevices() const {
    std::lock_guard<std::mutex> lock(ravennaMutex_);
    std::vector<RavennaDevice> list = ravennaControl_;
    std::set<std::string> seen;
    for (const auto& d : list) seen.insert(d.instance);
    for (const auto& d : ravennaBrowse_)
        if (seen.insert(d.instance).second) list.push_back(d);
    return list;
}

int DanteController::addResultListener(ResultListener listener) {
    std::lock_guard<std::mutex> lock(listenerMutex_);
    const int id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void DanteController::pause() {
    // Up to 2 s between passes; a stop or a newly queued command ends it early.
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The predicate takes queueMutex_ while wakeMutex_ is held. Code that holds queueMutex_ must
    // therefore not take wakeMutex_, or the two could deadlock; subscribe releases the queue
    // before it notifies.
    wake_.wait_for(lock, std::chrono::seconds(2), [this] {
        if (!running_) return true;
        std::lock_guard<std::mutex> queueLock(queueMutex_);
        return !queue_.empty();
    });
}

// Body of the control thread. Commands come first in each pass, so one queued during a refresh
// waits until that refresh is done.
void DanteController::controlPlaneLoop() {
    ContextPtr ctx = createContext();
    if (!ctx) {
        logger_.error("libdante: rixa_context_create failed");
        // Clearing the flag lets a later start() try again instead of taking the controller for
        // running.
        running_ = false;
        return;
    }
    std::string iface;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        iface = interface_;
    }
    if (!iface.empty()) {
        rixa_set_interface(ctx.get(), iface.c_str());
        logger_.information("libdante: pinned to interface " + iface);
    }
    logger_.information("libdante: Dante control-plane gestartet (OSS)");
    for (const char* type : kRavennaTypes) rixa_browse_add_type(ctx.get(), type);
    {
        // May be null when the browse cannot be opened: refreshDevices then tries a temporary one
        // in each pass, and the RAVENNA list stays empty. Declared after the context, so it is
        // closed before the context is freed.
        BrowsePtr browse = openBrowse(ctx.get());
        uint64_t faultsSeen = 0;
        while (running_) {
            processCommands();
            // A stop during the commands skips the discovery, which would only delay the join.
            if (!running_) break;
            refreshDevices(ctx.get(), browse.get(), faultsSeen);
            std::vector<RavennaDevice> ravenna = ravennaList(browse.get());
            {
                std::lock_guard<std::mutex> lock(ravennaMutex_);
                ravennaControl_.swap(ravenna);
            }
            pause();
        }
        {
            // A stopped controller shows no devices rather than the last state it knew.
            std::lock_guard<std::mutex> lock(deviceMutex_);
            devices_.clear();
        }
        logger_.information("libdante: Dante control-plane gestoppt");
    }
}

// Lists the devices first, then queries them one by one. deviceMutex_ is held only to store each
// result, so readers are not blocked while a device is slow to answer, and they see each device as
// soon as it is refreshed.
void DanteController::refreshDevices(rixa_context* ctx, rixa_browse* browse, uint64_t& faultsSeen) {
    Fetched<rixa_device_info> listed;
    // Names and addresses are copied before the handle's next list call.
    struct Listed {
        Device device;
        uint32_t ipv4;
    };
    std::vector<Listed> found;
    bool complete = false;
    try {
        BrowsePtr temporary;
        rixa_browse* handle = browse;
        if (!handle) {
            temporary = openBrowse(ctx);
            handle = temporary.get();
        }
        if (handle) {
            rixa_browse_poll(handle, 0, kDiscoveryWaitMs);
            listed = listDanteDevices(handle);
            for (const rixa_device_info& d : listed.items) {
                Device device;
                device.name = d.name ? d.name : "";
                device.fqdn = d.fqdn ? d.fqdn : "";
                device.manufacturer = d.manufacturer ? d.manufacturer : "";
                device.model = d.model ? d.model : "";
                found.push_back({std::move(device), d.ipv4});
            }
            // A failed listing is no evidence that devices left: none are removed then.
            complete = listed.ok;
        }
    } catch (...) {
        // After an exception the list may be partial, so nothing from this pass is stored or
        // removed.
        found.clear();
        complete = false;
    }
    uint64_t faults = 0;
    char text[256] = {0};
    // The count is compared with the highest one reported so far: a rise from 2 to 5 between two
    // passes gives one warning, and an unchanged count gives none.
    if (rixa_discovery_faults(ctx, &faults, text, sizeof text) == RIXA_OK && faults > faultsSeen) {
        faultsSeen = faults;
        logger_.warning(std::string("libdante: mDNS discovery restarted after an error: ") + text);
    }
    std::set<std::string> names;
    for (const Listed& d : found) {
        if (!running_) {
            // The names collected so far are incomplete after a stop, and removing by them would
            // drop devices this pass had not reached.
            complete = false;
            break;
        }
        const std::string name = d.device.name;
        names.insert(name);
        Device device = refreshDevice(ctx, d.device, d.ipv4);
        std::lock_guard<std::mutex> lock(deviceMutex_);
        devices_[name] = std::move(device);
    }
    if (!complete) return;
    std::lock_guard<std::mutex> lock(deviceMutex_);
    // Drops devices that were not listed: with A, B and C stored and only A and C found, B goes.
    for (auto it = devices_.begin(); it != devices_.end();)
        it = names.count(it->first) ? std::next(it) : devices_.erase(it);
}

// Fills in the copy it was given and returns it even when the device cannot be opened or a query
// fails. Such a device still appears with its name and address; resolved and channelsLoaded tell
// how far the query got.
DanteController::Device DanteController::refreshDevice(rixa_context* ctx, Device device, uint32_t ipv4) {
    device.ip = dante::ipv4Text(ipv4);
    try {
        rixa_device* raw = nullptr;
        if (rixa_device_open(ctx, device.name.c_str(), &raw) != RIXA_OK) return device;
        DevicePtr handle(raw);
        device.resolved = true;
        const auto tx = fetchChannels(raw, false);
        for (const rixa_channel_info& info : tx.items) device.txChannels.push_back(channelOf(info));
        const auto rx = fetchChannels(raw, true);
        const auto subs = fetchSubscriptions(raw);
        for (const rixa_channel_info& info : rx.items) {
            Channel channel = channelOf(info);
            // The first subscription for the channel's number counts. A receive channel without
            // one keeps its subscription fields at their defaults.
            for (const rixa_subscription_info& s : subs.items) {
                if (s.rxChannel != channel.id) continue;
                channel.subDevice = std::string(s.txDevice, strnlen(s.txDevice, sizeof s.txDevice));
                channel.subChannel = std::string(s.txChannel, strnlen(s.txChannel, sizeof s.txChannel));
                channel.subStatus = dante::subscriptionStatusName(s.status);
                break;
            }
            device.rxChannels.push_back(std::move(channel));
        }
        device.numTxChannels = static_cast<int>(device.txChannels.size());
        device.numRxChannels = static_cast<int>(device.rxChannels.size());
        // A list that failed part-way is shown as not loaded, never as the whole truth.
        device.channelsLoaded = tx.ok && rx.ok && subs.ok;
    } catch (...) {
        // Stored as far as it was filled.
    }
    return device;
}

// Body of the second thread, with a context of its own because the interface is set per context.
// If the context cannot be created only this thread ends; the running flag stays set for the
// control plane.
void DanteController::ravennaBrowseLoop() {
    ContextPtr ctx = createContext();
    if (!ctx) {
        logger_.error("libdante: ravenna context create failed");
        return;
    }
    std::string iface;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        iface = ravennaInterface_;
    }
    if (!iface.empty()) {
        rixa_set_interface(ctx.get(), iface.c_str());
        logger_.information("libdante: RAVENNA browse pinned to " + iface);
    }
    for (const char* type : kRavennaTypes) rixa_browse_add_type(ctx.get(), type);
    BrowsePtr browse = openBrowse(ctx.get());
    while (running_) {
        std::vector<RavennaDevice> list = ravennaList(browse.get());
        {
            std::lock_guard<std::mutex> lock(ravennaMutex_);
            ravennaBrowse_.swap(list);
        }
        std::unique_lock<std::mutex> lock(wakeMutex_);
        // Queued commands notify the same condition, but they are not this thread's work, so only
        // a stop ends the wait early.
        wake_.wait_for(lock, std::chrono::seconds(2), [this] { return !running_; });
    }
}

// Gives each command a result with ok false and the same code and status, so whoever queued it
// hears of it in the usual way.
void DanteController::failCommands(const std::vector<Command>& commands, int rcCode, const std::string& status) {
    for (const Command& c : commands) {
        SubscribeResult result{c.rxDevice, c.rxChannel, c.txDevice, c.txChannel, false, rcCode, status};
        result.origin = c.origin;
        notifyResult(result);
    }
}

// Takes the whole queue in one swap, so callers can go on queueing while the batch runs. The queue
// limit therefore counts waiting commands only, not those of the batch in progress.
void DanteController::processCommands() {
    std::vector<Command> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
        queueFullTold_ = false;
    }
    if (batch.empty()) return;
    ContextPtr ctx = createContext();
    // Without a context no command can run, so the whole batch fails with one reason.
    if (!ctx) return failCommands(batch, -1, "context_create_failed");
    std::string iface;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        iface = interface_;
    }
    if (!iface.empty()) rixa_set_interface(ctx.get(), iface.c_str());
    if (BrowsePtr browse = openBrowse(ctx.get())) {
        rixa_browse_poll(browse.get(), 0, kDiscoveryWaitMs);
        std::size_t count = 0;
        rixa_list_devices(browse.get(), nullptr, 0, &count);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Tested before each command: in a batch of five, a stop during the second lets that one
        // finish and reports the other three as stopped.
        if (!running_) {
            // Stopped mid-batch: the rest get a failure each instead of vanishing.
            failCommands(std::vector<Command>(batch.begin() + static_cast<std::ptrdiff_t>(i), batch.end()),
                         kStoppedCode, "controller_stopped");
            break;
        }
        notifyResult(runCommand(ctx.get(), batch[i]));
    }
}

// Runs one command against the receiving device and turns failures into a code and a status text:
// -2 when the device cannot be opened, -3 when the channel is not found, -10 and -11 for
// exceptions, otherwise the library's own code. The transmitting device is not opened here; its
// name is only handed on.
DanteController::SubscribeResult DanteController::runCommand(rixa_context* ctx, const Command& cmd) {
    SubscribeResult result{cmd.rxDevice, cmd.rxChannel, cmd.txDevice, cmd.txChannel, false, 0, ""};
    result.origin = cmd.origin;
    try {
        rixa_device* raw = nullptr;
        if (rixa_device_open(ctx, cmd.rxDevice.c_str(), &raw) != RIXA_OK) {
            result.rcCode = -2;
            result.status = "rx_device_open_failed";
            return result;
        }
        DevicePtr device(raw);
        std::vector<dante::NamedChannel> named;
        const auto channels = fetchChannels(raw, true);
        // A device that did not answer has no channel to find: the browsers say so first.
        result.rxAnswered = channels.ok;
        for (const rixa_channel_info& info : channels.items)
            named.push_back({info.id, std::string(info.name, strnlen(info.name, sizeof info.name))});
        // Zero means that nothing matched. The list is also empty when the device did not answer,
        // and rxAnswered tells the two cases apart.
        const uint16_t number = dante::resolveRxChannel(cmd.rxChannel, named);
        if (number == 0) {
            result.rcCode = -3;
            result.status = "rx_channel_unresolved";
            return result;
        }
        // An empty transmitter is what unsubscribe() queues, so it selects the removal.
        const bool isSubscribe = !cmd.txDevice.empty();
        const int status = isSubscribe
                               ? rixa_subscribe(raw, number, cmd.txChannel.c_str(), cmd.txDevice.c_str())
                               : rixa_unsubscribe(raw, number);
        result.ok = status == RIXA_OK;
        result.rcCode = status;
        result.status = status == RIXA_OK ? "ok" : std::error_code(status, rixa::dante_category()).message();
        // The routing has already taken place here. Without this inner block an exception from the
        // logger would reach the outer handlers and report a successful command as failed.
        try {
            if (result.ok)
                logger_.information("libdante: " +
                                    (isSubscribe ? "subscribe " + cmd.rxDevice + ":" + cmd.rxChannel + " \u21E8 " +
                                                       cmd.txDevice + ":" + cmd.txChannel
                                                 : "unsubscribe " + cmd.rxDevice + ":" + cmd.rxChannel));
            else
                logger_.warning("libdante: routing failed (" + result.status + ")");
        } catch (...) {
        }
    } catch (const Poco::Exception& e) {
        result.ok = false;
        result.rcCode = -10;
        result.status = e.displayText();
    } catch (...) {
        result.ok = false;
        result.rcCode = -11;
        result.status = "exception";
    }
    return result;
}

// Takes the result by value to stamp the time on its own copy. Runs on the control thread, or on
// the destroying thread for leftover commands.
void DanteController::notifyResult(SubscribeResult result) {
    result.time = Poco::Timestamp().epochTime();
    std::vector<ResultListener> copies;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        // Listeners are called from copies without listenerMutex_ held, so one may add another
        // listener without a deadlock.
        for (const auto& [id, listener] : listeners_) copies.push_back(listener);
    }
    for (const auto& listener : copies) {
        // An exception from one listener must not keep the others from the result or end the
        // control thread.
        try {
            listener(result);
        } catch (...) {
        }
    }
}

} // namespace tvq
