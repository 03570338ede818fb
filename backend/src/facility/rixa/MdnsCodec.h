#pragma once
// DNS message codec as mDNS and DNS-SD use it: query building, the record walker and
// the decoders of names, A, PTR, SRV and TXT data. No sockets, no allocation; every
// read is bounded by the message length and malformed input only yields less.

#include <cstddef>
#include <cstdint>

struct sockaddr;

namespace rixa {

enum MdnsRecordType : uint16_t { kMdnsA = 1, kMdnsPtr = 12, kMdnsTxt = 16, kMdnsSrv = 33 };
enum MdnsEntryKind { kMdnsQuestion = 0, kMdnsAnswer = 1, kMdnsAuthority = 2, kMdnsAdditional = 3 };

constexpr uint16_t kMdnsClassIn = 0x0001;
constexpr uint16_t kMdnsUnicastReply = 0x8000;
constexpr std::size_t kMdnsHeaderSize = 12;
constexpr std::size_t kMdnsMaxTxtEntries = 64;
constexpr std::size_t kMdnsNameBuffer = 256;

struct MdnsQuestion {
    uint16_t type;
    const char* name;
    std::size_t length;
};

// One record handed to a record handler; all positions count from the message start.
struct MdnsRecord {
    const sockaddr* sender;
    std::size_t senderLength;
    MdnsEntryKind kind;
    uint16_t id;
    uint16_t type;
    uint16_t rclass; // as received, top bit included
    uint32_t ttl;
    const uint8_t* message;
    std::size_t messageLength;
    std::size_t nameOffset;
    std::size_t nameLength; // bytes the encoded owner name occupies; 0 when it could not be stepped over
    std::size_t dataOffset;
    std::size_t dataLength;
};

// A nonzero result ends the walk of the current section.
using MdnsRecordHandler = int (*)(const MdnsRecord& record, void* user);

struct MdnsTxtEntry {
    const char* key;
    std::size_t keyLength;
    const char* value; // null when the string holds no "="
    std::size_t valueLength;
};

struct MdnsSrv {
    uint16_t port = 0;
    std::size_t targetLength = 0; // the target is written to the caller's buffer
};

// Writes a query with one question per entry; bytes used, or -1 when it does not fit
// (a query is never built partly).
int mdnsBuildQuery(const MdnsQuestion* questions, std::size_t count, uint8_t* buffer, std::size_t capacity,
                   uint16_t queryId, uint16_t questionClass);

// Walks a received message and hands its records to the handler: answers, then (only when
// every answer was handed over) authority, then additional records. Returns how many
// were handed over; a message id other than onlyQueryId (when above 0) gives 0.
std::size_t mdnsParseMessage(const uint8_t* message, std::size_t length, MdnsRecordHandler handler, void* user,
                             uint16_t onlyQueryId, const sockaddr* sender = nullptr, std::size_t senderLength = 0);

bool mdnsSkipName(const uint8_t* message, std::size_t length, std::size_t& position);
// Text form (each label followed by "."), cut silently to capacity; 0 on failure.
std::size_t mdnsReadName(const uint8_t* message, std::size_t length, std::size_t& position, char* out,
                         std::size_t capacity);

uint32_t mdnsReadA(const uint8_t* message, std::size_t length, std::size_t dataOffset, std::size_t dataLength);
std::size_t mdnsReadPtr(const uint8_t* message, std::size_t length, std::size_t dataOffset, std::size_t dataLength,
                        char* out, std::size_t capacity);
MdnsSrv mdnsReadSrv(const uint8_t* message, std::size_t length, std::size_t dataOffset, std::size_t dataLength,
                    char* out, std::size_t capacity);
std::size_t mdnsReadTxt(const uint8_t* message, std::size_t length, std::size_t dataOffset, std::size_t dataLength,
                        MdnsTxtEntry* entries, std::size_t capacity);

} // namespace rixa
