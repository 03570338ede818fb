#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace tvq::test {

// A libmodbus TCP server on a free loopback port, on a thread of its own, serving any
// number of clients. Each table holds 200 items from `firstAddress` on; a request outside
// them gets the exception "Illegal data address" (start at 1 to refuse address 0).
class ModbusServer {
public:
    explicit ModbusServer(int firstAddress = 0);
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    uint16_t port() const { return port_; }

    uint16_t holding(int address);
    bool coil(int address);
    void setHolding(int address, uint16_t value);
    void setInput(int address, uint16_t value);
    void setCoil(int address, bool on);
    void setDiscrete(int address, bool on);
    int requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    void serve();

    int first_;
    uint16_t port_ = 0;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listener_ = -1;
    std::mutex mutex_;
    std::atomic<bool> running_{true};
    std::atomic<int> requests_{0};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

} // namespace tvq::test
