#pragma once
// The version of a record users edit: a keyed digest of what a user can change in it, so it
// moves exactly when the stored content does (not with timestamps or live values). A save may
// send the version it was based on; the route refuses it when the record moved on meanwhile.
// Keyed with the service key: a version never reveals a secret that went into it (a node's
// password), and it reads the same after a restart.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvq {

class RecordVersion {
public:
    RecordVersion& text(std::string_view field);
    RecordVersion& number(int64_t field);
    RecordVersion& flag(bool field);
    // 32 lower-case hexadecimal characters.
    std::string digest() const;

private:
    std::string fields_;  // each field length-prefixed, so no two field lists read alike
};

}  // namespace tvq
