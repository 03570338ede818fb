/*
 * Runs one MQTT session on libmosquitto from a single thread: run() resolves and connects, serve()
 * drives the library's loop, and the static callbacks, called from within that loop, turn CONNACK,
 * SUBACK, PUBLISH and disconnects into the owner's events. The owner's side and the thread share
 * the atomics running_ and connected_; running_ is what the owner wants, while ended_ belongs to
 * the thread. Failures go through lose(), which reports at most one loss per object. An object
 * serves a single attempt, because run() destroys the client on its way out.
 */
#include "nodes/control/MqttConnection.h"

#include "core/QuietLog.h"
#include "nodes/common/NodeThread.h"

#include <mosquitto.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <vector>

namespace tvq::nodes {

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound of one blocking wait in poll() or mosquitto_loop(), and so the delay before the
// thread looks at running_ again.
constexpr int kLoopSliceMs = 100;

// The library's global initialisation must happen once and before the first mosquitto_new(), even
// when several nodes construct their connections at the same time.
void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The CONNACK return codes of MQTT 3.1.1.
std::string connackText(int code) {
    switch (code) {
    case 1: return "unacceptable_protocol_version";
    case 2: return "identifier_rejected";
    case 3: return "server_unavailable";
    case 4: return "bad_user_name_or_password";
    case 5: return "not_authorized";
    default: return "connack code " + std::to_string(code);
    }
}

// Numeric addresses of the host, in the resolver's order; empty with `error` set when none.
std::vector<std::string> resolve(const std::string& host, uint16_t port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list the same address once per type, and each copy
    // would be tried in turn.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    std::vector<std::string> addresses;
    if (rc != 0) {
        error = ::gai_strerror(rc);
        return addresses;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    if (addresses.empty()) error = "no address for " + host;
    return addresses;
}

} // namespace

MqttConnection::MqttConnection(Settings settings, Poco::Logger& logger, Events events)
    : settings_(std::move(settings)), logger_(logger), events_(std::move(events)) {
    initLibraryOnce();
    // Passing this as user data is what lets the static callbacks find their object through self;
    // true asks for a clean session.
    client_ = mosquitto_new(settings_.clientId.c_str(), true, this);
    if (!client_) throw std::runtime_error("mosquitto_new failed");
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!settings_.password.empty())
        mosquitto_username_pw_set(client_, "tolvareen", settings_.password.c_str());
    mosquitto_connect_callback_set(client_, &MqttConnection::onConnect);
    mosquitto_subscribe_callback_set(client_, &MqttConnection::onSubscribe);
    mosquitto_message_callback_set(client_, &MqttConnection::onMessage);
    mosquitto_disconnect_callback_set(client_, &MqttConnection::onDisconnect);
}

// client_ is still set here only if run() never finished, for example when start() was not called;
// otherwise the thread has destroyed it and left null.
MqttConnection::~MqttConnection() {
    stop();
    if (client_) mosquitto_destroy(client_);
}

void MqttConnection::start() {
    // Set before the thread exists, because run() and its helpers take a false value as a request
    // to stop.
    running_ = true;
    try {
        thread_ = startNodeThread(settings_.nodeId, [this] { run(); });
    } catch (...) {
        running_ = false;
        throw;
    }
}

void MqttConnection::stop() {
    running_ = false;
    // A thread cannot join itself, so a stop() that comes from one of the event handlers only
    // clears the flag.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// running_ stays true after a loss: running() means that nobody has called stop() yet, not that
// the session is alive.
void MqttConnection::run() {
    try {
        if (connectTcp()) serve();
        // Reached without a reported loss only if the work ended for no recorded reason; the owner
        // must still hear of it, or it would wait for ever.
        if (running_ && !ended_) lose("I/O thread ended");
    } catch (const std::exception& e) {
        logQuietly(logger_, Poco::Message::PRIO_ERROR, std::string("MQTT io_context: ") + e.what());
        lose(e.what());
    } catch (...) {
        lose("I/O thread ended");
    }
    // Closes the socket now: a broker that never answered is not left holding a connection.
    mosquitto_destroy(client_);
    client_ = nullptr;
}

// Tries the addresses one after another, each with its own 15 s limit, and reports a loss only
// after the last has failed. A stop() in between returns false without a report.
bool MqttConnection::connectTcp() {
    std::string error;
    const auto addresses = resolve(settings_.host, settings_.port, error);
    for (const auto& address : addresses) {
        if (!running_) return false;
        const int rc = mosquitto_connect_async(client_, address.c_str(), settings_.port, kKeepAliveSeconds);
        if (rc == MOSQ_ERR_SUCCESS && waitWritable(kConnackSeconds)) return true;
        if (!running_) return false;
        error = rc == MOSQ_ERR_ERRNO ? std::strerror(errno)
                : rc != MOSQ_ERR_SUCCESS ? mosquitto_strerror(rc)
                                         : error;
    }
    logQuietly(logger_, Poco::Message::PRIO_WARNING, "MQTT TCP handshake failed: " + error);
    lose(error);
    return false;
}

// Waits for the pending TCP connect; on failure the reason is left in errno.
bool MqttConnection::waitWritable(int seconds) {
    // The library owns this descriptor; it is only watched here and must not be closed.
    const int fd = mosquitto_socket(client_);
    if (fd < 0) {
        errno = ENOTCONN;
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (running_) {
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, kLoopSliceMs);
        // An interrupted poll() is no failure: it falls through to the deadline check and waits
        // again.
        if (n < 0 && errno != EINTR) return false;
        if (n > 0) {
            // A refused connect also makes the socket writable, so only SO_ERROR tells success (0)
            // from failure.
            int soError = 0;
            socklen_t length = sizeof soError;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0) return false;
            errno = soError;
            return soError == 0;
        }
        if (Clock::now() >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return false;
}

// Pumps the library until stop(), a loss or the CONNACK deadline. The 15 s start anew here, after
// the TCP handshake, so they are not shortened by a slow connect.
void MqttConnection::serve() {
    logQuietly(logger_, Poco::Message::PRIO_INFORMATION, "MQTT TCP handshake ok - sending CONNECT");
    const auto connackDeadline = Clock::now() + std::chrono::seconds(kConnackSeconds);
    while (running_ && !ended_) {
        const int rc = mosquitto_loop(client_, kLoopSliceMs, 1);
        // Callbacks ran inside mosquitto_loop() and may already have reported the loss, so the
        // flags are looked at before rc.
        if (ended_ || !running_) break;
        if (rc != MOSQ_ERR_SUCCESS) {
            // Handles an error the library returned without having called the disconnect callback;
            // had it done so, ended_ would have left the loop above.
            onDisconnect(client_, this, rc);
            break;
        }
        if (!connected_ && Clock::now() >= connackDeadline) {
            logQuietly(logger_, Poco::Message::PRIO_WARNING, "MQTT no CONNACK within 15 s");
            lose("no CONNACK within 15 s");
            return;
        }
    }
    // Asked to stop: a DISCONNECT tells the broker the session ended on purpose.
    if (!running_ && connected_) {
        mosquitto_disconnect(client_);
        connected_ = false;
    }
}

// The first reason wins, since later calls return at once. Setting ended_ before the event keeps a
// second loss from being reported, and after stop() the event is withheld because the owner asked
// for the end.
void MqttConnection::lose(const std::string& reason) {
    if (ended_) return;
    ended_ = true;
    connected_ = false;
    if (running_ && events_.lost) events_.lost(reason);
}

void MqttConnection::onConnect(struct mosquitto* client, void* self, int code) {
    auto* c = static_cast<MqttConnection*>(self);
    if (c->ended_ || !c->running_) return;
    if (code != 0) {
        const std::string text = connackText(code);
        logQuietly(c->logger_, Poco::Message::PRIO_WARNING, "MQTT CONNECT failed: " + text);
        c->lose(text);
        return;
    }
    c->connected_ = true;
    // The owner learns of the connection before the subscription is sent, so connected comes ahead
    // of any message, and a failed subscribe arrives as a lost event afterwards.
    if (c->events_.connected) c->events_.connected();
    logQuietly(c->logger_, Poco::Message::PRIO_INFORMATION, "MQTT CONNACK ok - subscribing '#'");
    // Success here means only that the request was accepted for sending; the broker's verdict
    // comes in onSubscribe(). By the MQTT standard "#" does not match topics that begin with "$".
    const int rc = mosquitto_subscribe(client, nullptr, "#", 0);
    if (rc == MOSQ_ERR_NOMEM) {
        logQuietly(c->logger_, Poco::Message::PRIO_ERROR, "MQTT acquire_unique_packet_id failed");
        c->lose("no packet id");
    } else if (rc != MOSQ_ERR_SUCCESS) {
        const std::string text = mosquitto_strerror(rc);
        logQuietly(c->logger_, Poco::Message::PRIO_WARNING, "MQTT subscribe '#' failed: " + text);
        c->lose(text);
    }
}

void MqttConnection::onSubscribe(struct mosquitto*, void* self, int, int count, const int* granted) {
    auto* c = static_cast<MqttConnection*>(self);
    if (c->ended_ || !c->running_) return;
    // 0x80 is the SUBACK code for a refused filter; lower values are the granted QoS. Only one
    // filter was requested, so the first entry decides.
    if (count < 1 || !granted || granted[0] == 0x80) {
        logQuietly(c->logger_, Poco::Message::PRIO_WARNING, "MQTT subscribe '#' failed: failure");
        c->lose("failure");
        return;
    }
    logQuietly(c->logger_, Poco::Message::PRIO_INFORMATION, "MQTT subscribed '#' - entering recv loop");
}

void MqttConnection::onMessage(struct mosquitto*, void* self, const struct mosquitto_message* message) {
    auto* c = static_cast<MqttConnection*>(self);
    if (c->ended_ || !c->running_ || !message || !message->topic || !c->events_.message) return;
    // The library frees the message after the callback, so the bytes are copied. An empty payload
    // is passed on as an empty string, and zero bytes inside a payload survive because the length
    // is given.
    std::string payload;
    if (message->payload && message->payloadlen > 0)
        payload.assign(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
    c->events_.message(message->topic, std::move(payload));
}

void MqttConnection::onDisconnect(struct mosquitto*, void* self, int code) {
    auto* c = static_cast<MqttConnection*>(self);
    if (c->ended_ || !c->running_) return;
    // errno is read first, before logging can change it, and connected_ is read for the log line
    // before lose() clears it.
    const std::string text = code == MOSQ_ERR_ERRNO && errno != 0 ? std::strerror(errno) : mosquitto_strerror(code);
    logQuietly(c->logger_, Poco::Message::PRIO_WARNING,
               (c->connected_ ? "MQTT recv error: " : "MQTT CONNECT failed: ") + text);
    c->lose(text);
}

} // namespace tvq::nodes
