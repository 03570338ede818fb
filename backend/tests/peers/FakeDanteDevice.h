#pragma once
// A Dante device's control port for tests: answers channel counts, channel pages,
// subscribe and unsubscribe the way a device does, and can misbehave on request
// (silence, wrong sequence numbers, short replies, rejected routing, a failing page).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq::test {

class FakeDanteDevice {
public:
    struct RxChannel {
        std::string name;
        std::string txChannel;
        std::string txDevice;
        uint16_t status = 0;
    };
    struct Request {
        uint16_t sequence;
        uint16_t opcode;
        std::vector<uint8_t> bytes;
    };
    enum class Mode { Normal, Silent, WrongSequenceFirst, ShortReplies };

    // Binds UDP on address:port (port 0: an ephemeral one).
    FakeDanteDevice(const std::string& address, uint16_t port);
    ~FakeDanteDevice();
    FakeDanteDevice(const FakeDanteDevice&) = delete;
    FakeDanteDevice& operator=(const FakeDanteDevice&) = delete;

    uint16_t port() const { return port_; }

    void setTxChannels(std::vector<std::string> names);
    void setRxChannels(std::vector<RxChannel> channels);
    // Counts reported, when they should differ from the channel lists.
    void setReportedCounts(int tx, int rx);
    void setMode(Mode mode);
    void setRoutingResult(uint16_t word);
    // Pages from this index on (counted from 0) get no answer; -1: all pages answer.
    void setSilentFromPage(int page);
    // Each page answers with this many records at most (default 16).
    void setRecordsPerPage(std::size_t records);

    std::vector<Request> requests() const;
    std::size_t requestCount(uint16_t opcode) const;
    std::vector<RxChannel> rxChannels() const;

private:
    void run();
    std::vector<uint8_t> answer(const std::vector<uint8_t>& request);

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::vector<std::string> tx_;
    std::vector<RxChannel> rx_;
    int reportedTx_ = -1, reportedRx_ = -1;
    Mode mode_ = Mode::Normal;
    uint16_t routingResult_ = 0x0001;
    int silentFromPage_ = -1;
    std::size_t recordsPerPage_ = 16;
    std::vector<Request> requests_;
};

} // namespace tvq::test
