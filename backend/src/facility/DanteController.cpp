#include "facility/DanteController.h"

#include <Poco/Exception.h>

#include <chrono>
#include <set>

namespace tvq {

DanteController::DanteController(Poco::Logger& logger) : logger_(logger) {}

DanteController::~DanteController() { stop(); }

void DanteController::setInterface(const std::string& iface) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    interface_ = iface;
}

void DanteController::setRavennaInterface(const std::string& iface) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    ravennaInterface_ = iface;
}

bool DanteController::start() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (running_) return true;
    running_ = true;
    try {
        controlThread_ = std::thread([this] { controlPlaneLoop(); });
    } catch (const std::exception&) {
        running_ = false;
        return false;
    }
    return true;
}

void DanteController::stop() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    {
        std::lock_guard<std::mutex> wakeLock(wakeMutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (controlThread_.joinable()) controlThread_.join();
}

bool DanteController::subscribe(const std::string& rxDevice, const std::string& rxChannel,
                                const std::string& txDevice, const std::string& txChannel) {
    if (rxDevice.empty() || rxChannel.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back({rxDevice, rxChannel, txDevice, txChannel});
    }
    wake_.notify_all();
    return true;
}

bool DanteController::unsubscribe(const std::string& rxDevice, const std::string& rxChannel) {
    return subscribe(rxDevice, rxChannel, "", "");
}

std::vector<DanteController::Device> DanteController::devices() const {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    std::vector<Device> list;
    list.reserve(devices_.size());
    for (const auto& [name, device] : devices_) list.push_back(device);
    return list;
}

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

void DanteController::controlPlaneLoop() {
    while (running_) {
        processCommands();
        std::unique_lock<std::mutex> lock(wakeMutex_);
        wake_.wait_for(lock, std::chrono::seconds(1), [this] {
            if (!running_) return true;
            std::lock_guard<std::mutex> queueLock(queueMutex_);
            return !queue_.empty();
        });
    }
}

void DanteController::processCommands() {
    std::vector<Command> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
    }
    for (const auto& cmd : batch) {
        // Without a Dante control library on this platform no device can be opened.
        SubscribeResult result{cmd.rxDevice, cmd.rxChannel, cmd.txDevice, cmd.txChannel, false, -2,
                               "rx_device_open_failed"};
        logger_.warning("Dante " + std::string(cmd.txDevice.empty() ? "unsubscribe " : "subscribe ") +
                        cmd.rxDevice + "/" + cmd.rxChannel + " failed: " + result.status);
        notifyResult(result);
    }
}

void DanteController::notifyResult(const SubscribeResult& result) {
    std::vector<ResultListener> copies;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const auto& [id, listener] : listeners_) copies.push_back(listener);
    }
    for (const auto& listener : copies) {
        try {
            if (listener) listener(result);
        } catch (...) {
        }
    }
}

} // namespace tvq
