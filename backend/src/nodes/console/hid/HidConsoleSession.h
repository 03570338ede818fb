#pragma once
#include "core/NodeTypes.h"
#include "nodes/console/hid/HidAccess.h"

#include <Poco/Logger.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tvq::nodes::hid {

// What differs between the D&R console kinds in the device loop.
struct ConsoleProfile {
    std::string tag;                 // "Airence": starts every log line
    uint16_t productId = 0;          // the kind's own product
    std::size_t payloadBytes = 0;    // output report size without the report id
    std::string waitingForAnyText;   // logged (with the found devices) when the device field is empty
    std::string serialBefore;        // around the serial in the "connected" line
    std::string serialAfter;
};

// The device loop of a USB-HID console node: one worker thread finds the console by the
// node's device field, opens it, reads its input reports (200 ms per read) and searches
// again about every 2 s while none is open or after it was lost. Output reports are written
// on the caller's thread under the device mutex.
//
// The node serialises start and stop (its lifecycle mutex) and owns its state and values;
// the session tells it what happened through the hooks, always from the worker thread,
// with no session lock held.
class HidConsoleSession {
public:
    struct Hooks {
        std::function<void(NodeState)> setState;
        // A console was opened: its name, serial and USB texts.
        std::function<void(const std::string& name, const std::string& serial, const std::string& usb)> opened;
        // Right after opening, before the first read: the requests for the console's state.
        std::function<void()> greet;
        std::function<void(const uint8_t* bytes, std::size_t count)> report;
        // The console went away and its handle was closed.
        std::function<void()> lost;
    };

    // `nodeId`: the node its worker logs for.
    HidConsoleSession(HidBackend& backend, Poco::Logger& logger, std::string nodeId, std::string host,
                      ConsoleProfile profile, Hooks hooks);
    ~HidConsoleSession();
    HidConsoleSession(const HidConsoleSession&) = delete;
    HidConsoleSession& operator=(const HidConsoleSession&) = delete;

    // Initialises the HID library, reports Connecting and starts the worker; true at once
    // when it runs already. When the library or the thread cannot start, reports Failed,
    // logs why and returns false; nothing runs then.
    bool start();
    // Stops and joins the worker (at most one read or one wait step), then closes the console.
    void stop();

    // Sends one command as an output report: report id 0, the command, zeros up to the
    // payload size. False when the command is longer than the payload, no console is open
    // or the write failed.
    bool writeReport(const uint8_t* bytes, std::size_t length);
    bool isOpen() const;
    // A rule write: logs "<tag> set: not connected" when no console is open; otherwise
    // encodes the command, logs "<tag> set: " + its refusal (unless silent) or writes it.
    bool writeCommand(const std::function<ConsoleCommand()>& encode);

    static constexpr int kReadTimeoutMs = 200;
    static constexpr std::size_t kReadBufferBytes = 64;

private:
    void workerLoop();
    // Sleeps 20 steps of 100 ms, ending early when stopped.
    void waitBeforeSearch() const;
    void closeDevice();
    void log(Poco::Message::Priority priority, const std::function<std::string()>& text) const;

    HidBackend& backend_;
    Poco::Logger& logger_;
    const std::string nodeId_;
    const std::string host_;
    const ConsoleProfile profile_;
    const Hooks hooks_;

    std::thread worker_;
    std::atomic<bool> running_{false};
    mutable std::mutex deviceMutex_;
    std::unique_ptr<HidHandle> device_;
};

} // namespace tvq::nodes::hid
