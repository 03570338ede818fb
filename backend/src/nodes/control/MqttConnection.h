#pragma once
#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct mosquitto;
struct mosquitto_message;

namespace tvq::nodes {

// One connection attempt to an MQTT 3.1.1 broker on a thread of its own: resolves the host
// and tries each address, sends CONNECT (clean session, keep-alive 30 s), waits at most
// 15 s for the CONNACK, subscribes "#" with QoS 0 and hands every PUBLISH on. It never
// reconnects: after a loss the connection is closed, the thread ends and the owner decides.
class MqttConnection {
public:
    struct Settings {
        std::string host;
        uint16_t port = 1883;
        std::string clientId;
        std::string password; // empty: CONNECT carries neither user name nor password
        std::string nodeId;   // the node the connection's thread logs for
    };
    // Called on the connection's thread.
    struct Events {
        std::function<void()> connected;
        std::function<void(const std::string& topic, std::string payload)> message;
        std::function<void(const std::string& reason)> lost;
    };

    static constexpr int kConnackSeconds = 15;
    static constexpr int kKeepAliveSeconds = 30;

    // Creates the client; throws std::runtime_error when the library cannot.
    MqttConnection(Settings settings, Poco::Logger& logger, Events events);
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // Starts the thread; std::system_error when it cannot.
    void start();
    // Sends DISCONNECT when connected, then ends and joins the thread (within about 0.2 s
    // of a name lookup or a connect attempt ending).
    void stop();

    bool running() const { return running_; }
    bool connected() const { return connected_; }

private:
    void run();
    bool connectTcp();
    bool waitWritable(int seconds);
    void serve();
    void lose(const std::string& reason);

    static void onConnect(struct mosquitto*, void* self, int code);
    static void onSubscribe(struct mosquitto*, void* self, int mid, int count, const int* granted);
    static void onMessage(struct mosquitto*, void* self, const struct mosquitto_message* message);
    static void onDisconnect(struct mosquitto*, void* self, int code);

    const Settings settings_;
    Poco::Logger& logger_;
    const Events events_;
    struct mosquitto* client_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> connected_{false};
    bool ended_ = false; // set once the attempt is over (thread only)
};

} // namespace tvq::nodes
