#pragma once
#include "core/CappedMap.h"
#include "facility/LivewireRecords.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq {

struct LwrpDeviceInfo;

// Keeps the table of Livewire devices: learnt from their advertisements (asked for every 12 s,
// forgotten after 90 s of silence), completed with product data and destinations read over the
// routing protocol (TCP 93), which also sets routes. Anyone on the network can advertise, so
// the table is capped: a new device beyond the cap takes the place of the least recently
// heard one (counted, warned about once).
class LivewireController {
public:
    using Source = LivewireSource;
    using Destination = LivewireDestination;
    struct Device {
        uint16_t hwid = 0;
        std::string name;
        std::string ip;
        uint32_t advVersion = 0;
        uint32_t numSources = 0;
        std::vector<Source> sources;
        int64_t lastSeen = 0; // monotonic milliseconds
        std::string devName;
        std::string product;
        std::string model;
        int numDest = 0;
        bool lwrpOk = false;
        std::vector<Destination> destinations;
    };
    using Clock = std::function<int64_t()>; // monotonic milliseconds
    using Listener = std::function<void()>;

    static constexpr int64_t kExpiryMs = 90000;
    static constexpr int64_t kQueryIntervalMs = 12000;
    static constexpr Poco::UInt16 kLwrpPort = 93;
    // A large plant has a few hundred Livewire devices.
    static constexpr std::size_t kMaxDevices = 4096;
    static constexpr std::size_t kMaxTableBytes = 32 * 1024 * 1024; // as deviceWeight counts

    // The memory one device takes in the table: its record, texts, sources and destinations.
    static std::size_t deviceWeight(const uint32_t& key, const Device& device);

    explicit LivewireController(Poco::Logger& logger, Clock clock = {},
                                CapLimits limits = CapLimits{kMaxDevices, kMaxTableBytes});
    ~LivewireController();
    LivewireController(const LivewireController&) = delete;
    LivewireController& operator=(const LivewireController&) = delete;

    void setInterface(const std::string& address);
    void setPassword(const std::string& password);
    bool start();
    void stop();

    std::vector<Device> devices() const; // sorted by name
    // Connects destination rxPort of the named device to streamIp (IPv4), or clears it when
    // streamIp is empty. False when nothing could be sent or the device refused it.
    bool route(const std::string& rxDevice, int rxPort, const std::string& streamIp);

    // Called after every reported change of the table.
    uint64_t addListener(Listener listener);

    // The steps the two threads run, callable on their own (tests drive them directly).
    // An advertisement counts only when it comes from the address it names.
    bool parseAdvd(const uint8_t* data, size_t length, uint32_t sourceAddress);
    void sendAdvdRead();
    void expireDevices();
    bool lwrpPass(); // one query of every device; true when the table changed
    bool queryLwrp(const std::string& address, Device& record);

    // JSON form for the browsers; withRestFields adds "advVersion" and the sources' "sxxx".
    static Poco::JSON::Object::Ptr deviceToJson(const Device& device, bool withRestFields);
    // The same for a whole list as JSON text (an array), written in one pass: a full table
    // takes milliseconds, not the seconds a tree of JSON objects would.
    static std::string devicesJsonText(const std::vector<Device>& devices, bool withRestFields);

private:
    void advdLoop();
    void lwrpLoop();
    bool lwrpPass(bool whileRunning);
    void notifyListeners();
    void joinThreads();
    int64_t now() const;

    Poco::Logger& logger_;
    Clock clock_;

    std::mutex lifecycleMutex_;
    std::atomic<bool> running_{false};
    std::thread advdThread_;
    std::thread lwrpThread_;

    mutable std::mutex settingsMutex_;
    std::string interface_;

    mutable std::mutex tableMutex_;
    std::string password_;
    CappedMap<uint32_t, Device> table_;

    std::mutex listenerMutex_;
    uint64_t nextListenerId_ = 1;
    std::map<uint64_t, Listener> listeners_;
};

} // namespace tvq
