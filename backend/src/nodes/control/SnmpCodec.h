#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes {

// SNMP v2c GetRequest encoding and Response decoding: the definite-length subset of BER
// (X.690) these messages use. No I/O, no state.

using BerBytes = std::vector<uint8_t>;

struct SnmpVarbind {
    std::string oid;
    std::string value; // as text: numbers in decimal, strings as their bytes
};

// One decoded response: its request-id and bindings. `complete` is false when the message
// did not decode; `bindings` then holds those read before the fault.
struct SnmpResponse {
    bool complete = false;
    int64_t requestId = 0;
    std::vector<SnmpVarbind> bindings;
};

BerBytes encodeBerLength(std::size_t length);
BerBytes encodeBerInteger(uint64_t value);
BerBytes encodeBerOctetString(const std::string& text);
BerBytes encodeBerSequence(const BerBytes& content);
// Digits between dots form the arcs; other characters are skipped; an arc beyond 32 bits
// drops the whole OID; fewer than two arcs are filled with 0.
BerBytes encodeBerOid(const std::string& oid);

BerBytes encodeSnmpGetRequest(const std::string& community, const std::vector<std::string>& oids,
                              uint32_t requestId);

// The bindings of a Response (or GetRequest/Report) message, up to the first fault.
std::vector<SnmpVarbind> decodeSnmpResponse(const uint8_t* bytes, std::size_t count);
// The same with the request-id and whether the whole message was read.
SnmpResponse decodeSnmpMessage(const uint8_t* bytes, std::size_t count);

// Reads one tag and length at `pos` (moved to the first content byte). False when the
// header is malformed or the content runs past `end`.
bool readBerTlv(const uint8_t* bytes, std::size_t& pos, std::size_t end, uint8_t& tag, std::size_t& length);

std::string berOidToText(const uint8_t* content, std::size_t length);

} // namespace tvq::nodes
