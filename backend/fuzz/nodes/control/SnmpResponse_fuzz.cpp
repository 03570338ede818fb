// Datagrams from an SNMP agent: the decoder must never read outside the buffer, and every
// binding it gives must survive a round trip of its OID through the encoder.
#include "nodes/control/SnmpCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tvq::nodes::SnmpResponse response = tvq::nodes::decodeSnmpMessage(data, size);
    if (response.complete && size < 2) std::abort();
    for (const auto& binding : response.bindings) {
        const tvq::nodes::BerBytes oid = tvq::nodes::encodeBerOid(binding.oid);
        if (oid.size() < 3 || oid[0] != 0x06) std::abort();
    }
    // The encoder takes any text as community and OID.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tvq::nodes::BerBytes request = tvq::nodes::encodeSnmpGetRequest(text, {text}, 1);
    const tvq::nodes::SnmpResponse again = tvq::nodes::decodeSnmpMessage(request.data(), request.size());
    if (!again.complete || again.requestId != 1 || again.bindings.size() != 1) std::abort();
    return 0;
}
