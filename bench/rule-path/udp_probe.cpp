// Sender and receiver of numbered, time-stamped datagrams for the rule-path benchmark.
//
//   udp_probe send <port> <rate per s> <seconds> [bind port]   -> prints "sent N"
//   udp_probe recv <port> <seconds of silence to stop> <max s>  -> prints one JSON line
//
// Payload: "<sequence>:<send time, monotonic ns>" as ASCII, so it survives every transform.
// Everything stays on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Sends numbered datagrams at a fixed rate over loopback, or receives them and reports losses and
// delay. Sender and receiver are separate runs that share only the payload: the sender writes its
// monotonic clock into it and the receiver subtracts that from its own reading, which works
// because both run on one machine with one such clock. The receiver should be started first; it
// prints a line once its port is bound.
int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Port 0 lets the kernel choose a free port, which is what the sender uses by default. A failed
// bind ends the process with status 2, apart from the 1 used for wrong arguments.
int openSocket(int bindPort) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // This is a request: the kernel may grant less, up to its own configured limit.
    const int size = 8 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    sockaddr_in addr = loopback(bindPort);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        perror("bind");
        std::exit(2);
    }
    return fd;
}

int send(int port, double rate, double seconds, int bindPort) {
    const int fd = openSocket(bindPort);
    const sockaddr_in to = loopback(port);
    const int64_t start = nowNs();
    const int64_t total = static_cast<int64_t>(rate * seconds);
    // Due counts follow from elapsed time, not from the number of naps, so a late wake-up is
    // caught up on the next pass. At 1000 per second the interval is 1,000,000 ns; 2.5 ms after
    // the start 2 + 1 = 3 datagrams are due, numbers 0 to 2.
    const double intervalNs = 1e9 / rate;
    char buf[64];
    int64_t sent = 0;
    while (sent < total) {
        // Send everything that is due, then sleep a little: paced, not bursty beyond 1 ms.
        const int64_t due = std::min<int64_t>(total, static_cast<int64_t>((nowNs() - start) / intervalNs) + 1);
        while (sent < due) {
            // The time is read anew for each attempt, so a datagram retried after a full buffer
            // keeps its number but does not count the wait as delay.
            const int n = std::snprintf(buf, sizeof(buf), "%lld:%lld", static_cast<long long>(sent),
                                        static_cast<long long>(nowNs()));
            if (sendto(fd, buf, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == n)
                ++sent;
            else
                break; // kernel buffer full: try again on the next pass
        }
        // 200,000 ns is 0.2 ms.
        timespec nap{0, 200000};
        nanosleep(&nap, nullptr);
    }
    std::printf("sent %lld\n", static_cast<long long>(sent));
    close(fd);
    return 0;
}

int recv(int port, double silenceSeconds, double maxSeconds) {
    const int fd = openSocket(port);
    std::printf("ready\n");
    // Output to a pipe is held back in a buffer, so without the flush a waiting script would not
    // see the line until the end.
    std::fflush(stdout);
    std::vector<int64_t> latencies;
    // Indexed by sequence number and grown on demand: if number 5 arrives first, it gets six
    // entries and 0 to 4 stay unseen.
    std::vector<char> seen;
    int64_t received = 0, duplicates = 0;
    const int64_t start = nowNs();
    int64_t last = start;
    bool any = false;
    char buf[2048];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The 50 ms timeout lets the loop check its limits when nothing arrives.
        const int ready = poll(&p, 1, 50);
        const int64_t now = nowNs();
        if (ready <= 0) {
            // Silence counts only after the first valid datagram, so a slow start is covered by
            // maxSeconds alone. Both limits are tested only when a poll finds nothing.
            if ((any && now - last > silenceSeconds * 1e9) || now - start > maxSeconds * 1e9) break;
            continue;
        }
        // The :: reaches the system call; a plain recv would name this function. One byte is kept
        // free for the terminator that sscanf needs.
        const ssize_t n = ::recv(fd, buf, sizeof(buf) - 1, 0);
        const int64_t at = nowNs();
        if (n <= 0) continue;
        buf[n] = 0;
        long long seq = 0, ts = 0;
        // Foreign or malformed payloads are dropped before the silence timer is renewed.
        if (std::sscanf(buf, "%lld:%lld", &seq, &ts) != 2 || seq < 0) continue;
        any = true;
        last = at;
        if (static_cast<size_t>(seq) >= seen.size()) seen.resize(static_cast<size_t>(seq) + 1, 0);
        // The old value is tested and then raised, so the first arrival passes and later ones
        // count as duplicates, whose delay is left out.
        if (seen[static_cast<size_t>(seq)]++) {
            ++duplicates;
            continue;
        }
        ++received;
        latencies.push_back(at - ts);
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) -> double {
        if (latencies.empty()) return -1;
        // The index is cut down to a whole number: 1000 samples at 0.99 give index 990. The min
        // keeps it inside the list, and -1 reports that nothing arrived.
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))] / 1e6;
    };
    std::printf("{\"received\": %lld, \"duplicates\": %lld, \"p50_ms\": %.4f, \"p99_ms\": %.4f, \"max_ms\": %.4f}\n",
                static_cast<long long>(received), static_cast<long long>(duplicates), pct(0.5), pct(0.99),
                latencies.empty() ? -1.0 : latencies.back() / 1e6);
    close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The system's send and recv are visible here too; the argument count and types select the
    // ones above.
    if (argc >= 5 && std::string(argv[1]) == "send")
        return send(std::atoi(argv[2]), std::atof(argv[3]), std::atof(argv[4]), argc > 5 ? std::atoi(argv[5]) : 0);
    if (argc >= 5 && std::string(argv[1]) == "recv")
        return recv(std::atoi(argv[2]), std::atof(argv[3]), std::atof(argv[4]));
    std::fprintf(stderr, "usage: udp_probe send <port> <rate> <seconds> [bind port] | recv <port> <silence s> <max s>\n");
    return 1;
}
