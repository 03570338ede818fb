#pragma once
#include <Poco/Logger.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct rixa_context;
struct rixa_browse;

namespace tvq {

// Keeps the known Dante and RAVENNA devices and carries out queued Dante routing
// commands on its own control thread, reporting each outcome to its listeners.
class DanteController {
public:
    struct Channel {
        uint16_t id = 0;
        std::string name;
        std::string subDevice;  // transmitting device of a receive channel's subscription
        std::string subChannel;
        std::string subStatus; // name of the subscription's status; empty without one

    };
    struct Device {
        std::string name;
        std::string fqdn;
        std::string ip;
        std::string manufacturer; // from the device's announcement; empty when it names none
        std::string model;
        int numTxChannels = 0;
        int numRxChannels = 0;
        std::vector<Channel> txChannels;
        std::vector<Channel> rxChannels;
        bool resolved = false;
        bool channelsLoaded = false;
    };
    struct RavennaDevice {
        std::string name;
        std::string instance;
        std::string ip;
        uint16_t port = 0;
        std::string serviceType;
    };
    // Who asked for a command: a user (the REST API) or a scheduled task. The browsers show it
    // with each outcome, so a group a task applies every few minutes is told apart.
    enum class Origin { User, Task };
    static const char* originText(Origin origin);
    struct Command {
        std::string rxDevice, rxChannel, txDevice, txChannel;
        Origin origin = Origin::User;
    };
    struct SubscribeResult {
        std::string rxDevice, rxChannel, txDevice, txChannel;
        bool ok = false;
        int rcCode = 0;
        std::string status;
        Origin origin = Origin::User;
        int64_t time = 0;        // seconds since 1970 when the outcome was known
        bool rxAnswered = false; // the receiving device answered the query of its receive channels
    };
    using ResultListener = std::function<void(const SubscribeResult&)>;

    explicit DanteController(Poco::Logger& logger);
    ~DanteController();
    DanteController(const DanteController&) = delete;
    DanteController& operator=(const DanteController&) = delete;

    void setInterface(const std::string& iface);
    // The configured Dante interface ("" when none is pinned).
    std::string interfaceSetting() const;
    void setRavennaInterface(const std::string& iface);
    bool start();
    void stop();

    // Commands waiting at once. Each one may wait seconds for its device, so a queue this long
    // already holds hours of work; beyond it a command is refused (false) and the first refusal
    // of a full queue is logged. Far above what applying the largest routing group queues.
    static constexpr std::size_t kMaxQueuedCommands = 4096;

    // Queue a routing command; true only says it was queued. rxDevice is a device name or a
    // dotted IPv4 address; the command waits for the next start while the controller is
    // stopped. False when rxDevice or rxChannel is empty, or the queue is full.
    bool subscribe(const std::string& rxDevice, const std::string& rxChannel, const std::string& txDevice,
                   const std::string& txChannel, Origin origin = Origin::User);
    bool unsubscribe(const std::string& rxDevice, const std::string& rxChannel, Origin origin = Origin::User);

    std::vector<Device> devices() const;
    std::vector<RavennaDevice> ravennaDevices() const;
    int addResultListener(ResultListener listener);

    // Status a command gets when the controller stops before carrying it out.
    static constexpr int kStoppedCode = -12;

private:
    void controlPlaneLoop();
    void ravennaBrowseLoop();
    void refreshDevices(rixa_context* ctx, rixa_browse* browse, uint64_t& faultsSeen);
    Device refreshDevice(rixa_context* ctx, Device listed, uint32_t ipv4);
    void processCommands();
    SubscribeResult runCommand(rixa_context* ctx, const Command& cmd);
    void failCommands(const std::vector<Command>& commands, int rcCode, const std::string& status);
    void notifyResult(SubscribeResult result);
    void pause();
    void joinFinishedThreads();

    Poco::Logger& logger_;

    std::mutex controlMutex_;
    std::atomic<bool> running_{false};
    std::thread controlThread_;
    std::thread ravennaThread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;

    mutable std::mutex settingsMutex_;
    std::string interface_;
    std::string ravennaInterface_;

    mutable std::mutex deviceMutex_;
    std::map<std::string, Device> devices_;

    mutable std::mutex ravennaMutex_;
    std::vector<RavennaDevice> ravennaControl_;
    std::vector<RavennaDevice> ravennaBrowse_;

    std::mutex queueMutex_;
    std::vector<Command> queue_;
    bool queueFullTold_ = false; // the current full spell was logged

    std::mutex listenerMutex_;
    int nextListenerId_ = 1;
    std::map<int, ResultListener> listeners_;
};

} // namespace tvq
