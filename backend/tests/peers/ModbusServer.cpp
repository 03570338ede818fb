/*
 * Answers Modbus TCP requests on one background thread, which watches the listening socket and the
 * client sockets with select and lends the single libmodbus context to one client at a time. The
 * constructor starts that thread last, and the destructor joins it before releasing what it uses.
 * Replies and the test's accessors share the tables under one mutex, while the counters are
 * atomics read without it.
 */
#include "peers/ModbusServer.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tvq::test {

namespace {
constexpr int kItems = 200;
}

ModbusServer::ModbusServer(int firstAddress) : first_(firstAddress) {
    // Port 0: the kernel picks a free one, read back from the listening socket.
    ctx_ = modbus_new_tcp("127.0.0.1", 0);
    map_ = modbus_mapping_new_start_address(first_, kItems, first_, kItems, first_, kItems, first_, kItems);
    if (!ctx_ || !map_) throw std::runtime_error("modbus server: no context");
    listener_ = modbus_tcp_listen(ctx_, 8);
    if (listener_ < 0) throw std::runtime_error("modbus server: cannot listen");
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ModbusServer::~ModbusServer() {
    running_ = false;
    // With no traffic, select still times out after 50 ms, so serve() sees the cleared flag and
    // the join ends.
    thread_.join();
    ::close(listener_);
    modbus_mapping_free(map_);
    modbus_free(ctx_);
}

void ModbusServer::serve() {
    std::vector<int> clients;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (running_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        int top = listener_;
        for (int fd : clients) {
            FD_SET(fd, &readable);
            top = std::max(top, fd);
        }
        // select overwrites the descriptor set and may change the timeout, so both are built
        // afresh on each pass.
        timeval wait{0, 50000};
        if (::select(top + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
        if (FD_ISSET(listener_, &readable)) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0) {
                clients.push_back(fd);
                ++connections_;
            }
        }
        for (auto it = clients.begin(); it != clients.end();) {
            // A client accepted just above was not in the set given to select, so its first read
            // comes on a later pass.
            if (!FD_ISSET(*it, &readable)) {
                ++it;
                continue;
            }
            modbus_set_socket(ctx_, *it);
            const int n = modbus_receive(ctx_, query);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                // Counted before the reply goes out, so a client that has its answer is already
                // included in requests().
                ++requests_;
                modbus_reply(ctx_, query, n, map_);
                ++it;
            } else if (n == 0) {
                ++it; // not for this unit: ignored
            } else {
                ::close(*it);
                it = clients.erase(it);
            }
        }
    }
    for (int fd : clients) ::close(fd);
}

uint16_t ModbusServer::holding(int address) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tables are indexed from zero: with first_ = 1, address 1 is index 0 and address 200 is index
    // 199. The caller must stay within that range, here and in the other accessors.
    return map_->tab_registers[address - first_];
}

bool ModbusServer::coil(int address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_->tab_bits[address - first_] != 0;
}

void ModbusServer::setHolding(int address, uint16_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_->tab_registers[address - first_] = value;
}

void ModbusServer::setInput(int address, uint16_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_->tab_input_registers[address - first_] = value;
}

void ModbusServer::setCoil(int address, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_->tab_bits[address - first_] = on ? 1 : 0;
}

void ModbusServer::setDiscrete(int address, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_->tab_input_bits[address - first_] = on ? 1 : 0;
}

} // namespace tvq::test
