#pragma once
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tvq::test {

// A vMix TCP API on 127.0.0.1 for tests: one client at a time. Answers "VERSION" with
// "VERSION OK <version>", "XML" with "XML <n>" and the current document, "SUBSCRIBE x"
// with "SUBSCRIBE OK x" and every FUNCTION with "FUNCTION OK" (or "FUNCTION ER" when
// failFunctions is set). The test can push any bytes to the client and read what came.
class FakeVmix {
public:
    explicit FakeVmix(uint16_t port = 0);
    ~FakeVmix();
    FakeVmix(const FakeVmix&) = delete;
    FakeVmix& operator=(const FakeVmix&) = delete;

    uint16_t port() const { return port_; }
    void setDocument(const std::string& xml);
    void setFailFunctions(bool fail) { failFunctions_ = fail; }

    // Sends raw bytes to the connected client (false when there is none).
    bool push(const std::string& bytes);
    // Everything the current or last client sent, as received.
    std::string received();
    // Waits until the received bytes contain `part` `times` times; false after 15 s.
    bool waitReceived(const std::string& part, std::size_t times = 1);
    std::size_t countReceived(const std::string& part);
    // Waits until `n` clients have been accepted in all.
    bool waitConnections(int n);
    void dropClient();

private:
    void run();
    void answer(const std::string& line);
    bool sendLocked(const std::string& bytes);

    Poco::Net::ServerSocket server_;
    uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<bool> failFunctions_{false};
    std::atomic<bool> dropRequested_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    Poco::Net::StreamSocket client_;
    bool hasClient_ = false;
    int connections_ = 0;
    std::string received_;
    std::string pending_;
    std::string document_ = "<vmix><version>27.0.0.49</version><inputs></inputs></vmix>";
    std::thread thread_;
};

} // namespace tvq::test
