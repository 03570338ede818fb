#pragma once
// Dante control packets: request builders and reply parsers. No sockets here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rixa {

enum DanteOpcode : uint16_t {
    kOpChannelCounts = 0x1000,
    kOpTxChannels = 0x2000,
    kOpRxChannels = 0x3000,
    kOpSubscribe = 0x3010,
    kOpUnsubscribe = 0x3014,
};

constexpr std::size_t kReplyHeaderSize = 10;
constexpr std::size_t kMaxNameBytes = 31;    // names of 32 bytes or more are refused
constexpr std::size_t kMaxReplyText = 64;    // texts inside replies are cut here
constexpr std::size_t kPageChannels = 16;
constexpr uint16_t kResultAccepted = 0x0001;

struct ReplyHeader {
    uint16_t marker = 0;
    uint16_t length = 0;
    uint16_t sequence = 0;
    uint16_t opcode = 0;
    uint16_t result = 0;
};

struct ChannelCounts {
    uint16_t tx = 0;
    uint16_t rx = 0;
};

struct TxChannelRecord {
    uint16_t channel = 0;
    std::string name;
};

struct RxChannelRecord {
    uint16_t channel = 0;
    std::string name;
    std::string txChannel;
    std::string txDevice;
    uint16_t status = 0;
};

std::vector<uint8_t> buildChannelCountsRequest(uint16_t sequence);
std::vector<uint8_t> buildTxChannelPageRequest(uint16_t sequence, uint16_t page);
std::vector<uint8_t> buildRxChannelPageRequest(uint16_t sequence, uint16_t page);
// Empty when either name is 32 bytes or longer.
std::vector<uint8_t> buildSubscribeRequest(uint16_t sequence, uint16_t rxChannel, const std::string& txChannel,
                                           const std::string& txDevice);
std::vector<uint8_t> buildUnsubscribeRequest(uint16_t sequence, uint32_t rxChannel);

bool parseReplyHeader(const uint8_t* bytes, std::size_t size, ReplyHeader& header);
bool parseChannelCounts(const uint8_t* bytes, std::size_t size, ChannelCounts& counts);
bool parseTxChannelPage(const uint8_t* bytes, std::size_t size, std::vector<TxChannelRecord>& records);
bool parseRxChannelPage(const uint8_t* bytes, std::size_t size, std::vector<RxChannelRecord>& records);
// Text at a 16-bit offset from the datagram start; empty when the offset is outside.
std::string readTextAt(const uint8_t* bytes, std::size_t size, uint16_t offset);

} // namespace rixa
