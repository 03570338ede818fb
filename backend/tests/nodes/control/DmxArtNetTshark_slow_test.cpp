// The node's packets as Wireshark's own Art-Net dissector reads them, captured on loopback.
#include "nodes/control/DmxArtNetImpl.h"
#include "support/LogCapture.h"
#include "support/UdpPeer.h"

#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StringTokenizer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace tvq;
using tvq::nodes::DmxArtNetImpl;
using tvq::test::LogCapture;
using tvq::test::UdpPeer;

namespace {

// tshark capturing `count` datagrams to one loopback port, decoded as Art-Net and printed
// as fields, one line per packet. The capture ends by itself after 30 s at the latest.
class ArtNetCapture {
public:
    // Starts tshark under "timeout" and returns only once the capture runs or tshark has given up,
    // because a packet sent earlier would be missing from the rows. The -d option is needed as the
    // receiver's port is not the one Wireshark takes for Art-Net by itself, and -c ends the
    // capture after `count` packets.
    ArtNetCapture(uint16_t port, int count) {
        const std::string p = std::to_string(port);
        std::vector<std::string> args{"30", "tshark", "-i", "lo", "-l", "-n", "-f", "udp dst port " + p + " and dst host 127.0.0.1",
                                      "-c", std::to_string(count), "-d", "udp.port==" + p + ",artnet",
                                      "-T", "fields", "-E", "separator=;"};
        // The order here sets the columns of a row, which the test reads by index.
        for (const char* field : {"artnet.header.id", "artnet.header.opcode", "artnet.header.protver",
                                  "artnet.output.sequence", "artnet.output.physical", "artnet.output.universe",
                                  "artnet.output.length", "udp.length", "dmx_chan.data_filter"}) {
            args.push_back("-e");
            args.push_back(field);
        }
        handle_ = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch("timeout", args, nullptr, &out_, &err_));
        Poco::PipeInputStream err(err_);
        std::string line;
        while (std::getline(err, line))
            if (line.find("Capture started") != std::string::npos) break;
        // End of file means that tshark ended without reporting a started capture, for example
        // because it may not capture on this machine.
        ready_ = !err.eof();
        // The filter is attached by now; a short pause covers the capture thread's start.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~ArtNetCapture() {
        try {
            if (handle_ && Poco::Process::isRunning(*handle_)) Poco::Process::kill(*handle_);
            // Waiting collects the ended child process, so it does not stay behind as a zombie. No
            // exception may leave a destructor, hence the catch around both steps.
            if (handle_) handle_->wait();
        } catch (...) {
        }
    }
    bool ready() const { return ready_; }
    // Reads until tshark closes its output, so with fewer than `count` packets this blocks until
    // the timeout ends the capture. The pipe is drained by that, so a second call would find no
    // rows.
    std::vector<std::vector<std::string>> packets() {
        Poco::PipeInputStream out(out_);
        std::vector<std::vector<std::string>> rows;
        std::string line;
        while (std::getline(out, line)) {
            Poco::StringTokenizer fields(line, ";");
            rows.emplace_back(fields.begin(), fields.end());
        }
        return rows;
    }

private:
    Poco::Pipe out_;
    Poco::Pipe err_;
    std::unique_ptr<Poco::ProcessHandle> handle_;
    bool ready_ = false;
};

// Builds the level data as the dissector prints it: 512 levels, two lower-case hex digits each,
// 1024 characters in all. Level 7 gives "07" and 255 gives "ff". Channels count from 1, `rest`
// fills those not named, and a level must lie in 0 to 255 or the digit lookup leaves the table.
std::string hexLevels(const std::vector<std::pair<int, int>>& set, int rest = 0) {
    std::vector<int> levels(512, rest);
    for (const auto& [channel, level] : set) levels[static_cast<std::size_t>(channel - 1)] = level;
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int level : levels) {
        out += digits[level >> 4];
        out += digits[level & 15];
    }
    return out;
}

} // namespace

TEST(DmxArtNetTshark, PacketsDecodeAsArtDmxWithSequenceAndClampedLevels) {
    LogCapture log;
    UdpPeer receiver;
    // The capture has to run before the first write. Its count of 4 matches the three writes and
    // one action below, as connecting sends nothing.
    ArtNetCapture capture(receiver.port(), 4);
    ASSERT_TRUE(capture.ready()) << "tshark could not capture on lo";
    DmxArtNetImpl node("d1", "dmx", "127.0.0.1", receiver.port(), "", &log.logger());
    ASSERT_TRUE(node.connect());
    ASSERT_TRUE(node.set("/DMX/Channels 1-32/Channel-001", "300"));
    ASSERT_TRUE(node.set("/DMX/Channels 481-512/Channel-512", "-4"));
    ASSERT_TRUE(node.set("/DMX/Channels 481-512/Channel-511", "7"));
    ASSERT_TRUE(node.action("/full", "")->getValue<bool>("ok"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(receiver.receive().size(), 530u);

    const auto rows = capture.packets();
    ASSERT_EQ(rows.size(), 4u);
    // Each packet carries the whole universe, so the 255 on channel 1 shows up again in the later
    // ones. The second packet equals the first because -4 is clamped to 0, the level channel 512
    // already had.
    const std::vector<std::string> data{hexLevels({{1, 255}}), hexLevels({{1, 255}}),
                                        hexLevels({{1, 255}, {511, 7}}), hexLevels({}, 255)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 9u) << i;
        EXPECT_EQ(row[0], "Art-Net");
        EXPECT_EQ(row[1], "0x5000");
        EXPECT_EQ(row[2], "14");
        EXPECT_EQ(row[3], std::to_string(i)) << "sequence";
        EXPECT_EQ(row[4], "0");
        EXPECT_EQ(row[5], "0") << "universe: net 0, sub-universe 0";
        EXPECT_EQ(row[6], "512");
        EXPECT_EQ(row[7], "538") << "UDP header and 530 bytes";
        EXPECT_EQ(row[8], data[i]) << "packet " << i;
    }
}
