/*
 * Keeps one HID console connected: a worker thread searches for the device, opens it, reads its
 * reports and starts over when reading fails. State changes and reports reach the owner through
 * hooks, which the worker calls on its own thread, while writeReport and writeCommand may come
 * from other threads. deviceMutex_ guards the device_ pointer and the writes; the HID lock guards
 * opening and closing. Where both are held, deviceMutex_ is taken first. start() initialises the
 * backend before the worker runs, and stop() joins the worker before it closes the device.
 */
#include "nodes/console/hid/HidConsoleSession.h"

#include "core/PrintablePreview.h"
#include "nodes/common/NodeThread.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tvq::nodes::hid {

namespace {

using Clock = std::chrono::steady_clock;
// A console that has not spoken this long after opening counts as connected; a read error
// before it counts as a device that delivers nothing rather than a lost connection.
constexpr auto kQuietStart = std::chrono::seconds(2);

} // namespace

HidConsoleSession::HidConsoleSession(HidBackend& backend, Poco::Logger& logger, std::string nodeId, std::string host,
                                     ConsoleProfile profile, Hooks hooks)
    : backend_(backend), logger_(logger), nodeId_(std::move(nodeId)), host_(std::move(host)), profile_(std::move(profile)),
      hooks_(std::move(hooks)) {}

HidConsoleSession::~HidConsoleSession() { stop(); }

bool HidConsoleSession::start() {
    if (running_) return true;
    int init = -1;
    {
        // The lock ends with this block, before any hook runs and before the worker needs it for
        // its search.
        auto lock = lockHid();
        try {
            init = backend_.init();
        } catch (...) {
            init = -1;
        }
    }
    if (init != 0) {
        hooks_.setState(Failed);
        log(Poco::Message::PRIO_ERROR, [&] { return profile_.tag + ": hid_init() failed"; });
        return false;
    }
    hooks_.setState(Connecting);
    // Must be set before the thread starts, because workerLoop returns as soon as it sees false.
    running_ = true;
    try {
        worker_ = startNodeThread(nodeId_, [this] { workerLoop(); });
    } catch (...) {
        running_ = false;
        hooks_.setState(Failed);
        log(Poco::Message::PRIO_ERROR, [&] { return profile_.tag + ": worker thread could not start"; });
        return false;
    }
    return true;
}

void HidConsoleSession::stop() {
    running_ = false;
    try {
        // The worker reads through a raw pointer without holding deviceMutex_, so it has to be
        // finished before closeDevice() destroys the handle. The join can take as long as a
        // running read, search or hook.
        if (worker_.joinable()) worker_.join();
    } catch (...) {
    }
    closeDevice();
}

void HidConsoleSession::closeDevice() {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    if (!device_) return;
    auto hid = lockHid();
    device_.reset();
}

bool HidConsoleSession::isOpen() const {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    return device_ != nullptr;
}

bool HidConsoleSession::writeReport(const uint8_t* bytes, std::size_t length) {
    if (length > profile_.payloadBytes) return false;
    // Byte 0 stays 0 as the report id and the command follows from index 1. The report has full
    // length whatever the command's size, with zeros after a short one.
    std::vector<uint8_t> frame(profile_.payloadBytes + 1, 0);
    for (std::size_t i = 0; i < length; ++i) frame[i + 1] = bytes[i];
    std::lock_guard<std::mutex> lock(deviceMutex_);
    if (!device_) return false;
    try {
        return device_->write(frame.data(), frame.size()) >= 0;
    } catch (...) {
        return false;
    }
}

// The device is checked before encoding, so nothing is encoded while disconnected. It can still
// vanish in between; writeReport checks again under the mutex.
bool HidConsoleSession::writeCommand(const std::function<ConsoleCommand()>& encode) {
    if (!isOpen()) {
        log(Poco::Message::PRIO_WARNING, [&] { return profile_.tag + " set: not connected"; });
        return false;
    }
    const ConsoleCommand command = encode();
    if (!command.ok()) {
        if (!command.refusal.empty())
            log(Poco::Message::PRIO_WARNING, [&] { return profile_.tag + " set: " + command.refusal; });
        return false;
    }
    return writeReport(command.bytes.data(), command.bytes.size());
}

// The text is built inside the try, so a failing text function is swallowed like a failing logger.
void HidConsoleSession::log(Poco::Message::Priority priority, const std::function<std::string()>& text) const {
    try {
        logger_.log(Poco::Message(logger_.name(), text(), priority));
    } catch (...) {
        // A log line that cannot be built or written changes nothing in the loop.
    }
}

// Waits about 2 s in 20 steps of 100 ms, so that stop() is noticed within roughly one step.
void HidConsoleSession::waitBeforeSearch() const {
    for (int step = 0; step < 20 && running_; ++step) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void HidConsoleSession::workerLoop() {
    std::string name, usb, serial;
    Clock::time_point openedAt{};
    // waiting mutes repeats of the "no device" line until a device opens. connected is set once
    // the opened device counts as connected. noData remembers that the last device failed early,
    // and survives reopening so that the same failure is not logged each round.
    bool waiting = false, connected = false, noData = false;
    uint8_t buffer[kReadBufferBytes];
    for (;;) {
        if (!running_) {
            hooks_.setState(Disconnected);
            return;
        }
        HidHandle* handle = nullptr;
        {
            std::lock_guard<std::mutex> lock(deviceMutex_);
            // The pointer stays valid after the mutex is released: while the worker runs, only
            // this loop replaces or closes the device. Reading without the mutex lets other
            // threads write during a read that waits.
            handle = device_.get();
        }
        if (!handle) {
            OpenedConsole found;
            try {
                found = openConsoleDevice(backend_, host_, profile_.productId);
            } catch (...) {
                found = OpenedConsole{};
            }
            if (!found.handle) {
                hooks_.setState(Connecting);
                if (!waiting) {
                    waiting = true;
                    log(Poco::Message::PRIO_INFORMATION, [&] {
                        const std::string list = found.found.empty() ? "(keine)" : found.found;
                        if (host_.empty()) return profile_.waitingForAnyText + list;
                        return profile_.tag + ": kein Geraet passt auf '" + host_ + "' — es wird gewartet. Vorhanden: " +
                               list;
                    });
                }
                waitBeforeSearch();
                continue;
            }
            openedAt = Clock::now();
            name = found.name;
            serial = found.serial;
            usb = found.usb;
            {
                std::lock_guard<std::mutex> lock(deviceMutex_);
                // The device is stored before the hooks run, so a greeting sent through
                // writeReport finds it open.
                device_ = std::move(found.handle);
            }
            hooks_.opened(name, serial, usb);
            // usbText writes upper-case hex, so a plain comparison with "03EB:" is enough. After
            // an early failure the warning is not repeated.
            if (!noData && usb.compare(0, 5, "03EB:") != 0)
                log(Poco::Message::PRIO_WARNING, [&] {
                    return profile_.tag + ": " + usb +
                           " ist kein Geraet des erwarteten Herstellers (VID 03EB) — falls das nicht beabsichtigt ist, "
                           "im Add-Formular ein anderes waehlen";
                });
            hooks_.greet();
            waiting = false;
            connected = false;
            continue;
        }

        int n = -1;
        try {
            n = handle->read(buffer, sizeof buffer, kReadTimeoutMs);
        } catch (...) {
            n = -1;
        }
        const bool early = Clock::now() - openedAt < kQuietStart;
        if (n < 0) {
            // Example: a read failing 0.5 s after opening logs "no data" and sets noData; the same
            // failure after the next opening stays silent. A failure after 2 s or more always logs
            // a lost connection and clears noData.
            if (!(early && noData)) {
                noData = early;
                log(Poco::Message::PRIO_WARNING, [&] {
                    if (early)
                        return profile_.tag + ": " + printablePreview(name, 200, true) + " [" + usb +
                               "] liefert keine Daten — unbrauchbar oder falsch ausgewaehlt; es wird still weiter gesucht";
                    return profile_.tag + ": Verbindung verloren — es wird erneut gesucht";
                });
            }
            closeDevice();
            hooks_.lost();
            hooks_.setState(Connecting);
            waitBeforeSearch();
            continue;
        }
        if (!connected) {
            // A first report connects at once. A silent console connects with the first empty read
            // that ends 2 s or more after opening.
            if (n == 0 && early) continue;
            connected = true;
            noData = false;
            hooks_.setState(Connected);
            log(Poco::Message::PRIO_INFORMATION, [&] {
                std::string line = profile_.tag + " connected over USB-HID: " + printablePreview(name, 200, true) +
                                   " [" + usb + "]";
                if (!serial.empty())
                    line += profile_.serialBefore + printablePreview(serial, 200, true) + profile_.serialAfter;
                return line;
            });
        }
        if (n > 0) {
            noData = false;
            // The length is capped at the buffer size in case a backend returns more than was
            // asked for.
            hooks_.report(buffer, static_cast<std::size_t>(std::min<int>(n, static_cast<int>(sizeof buffer))));
        }
    }
}

} // namespace tvq::nodes::hid
