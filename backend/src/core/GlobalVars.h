#pragma once
#include <Poco/JSON/Array.h>

#include <array>
#include <cstddef>
#include <mutex>
#include <string>

namespace tvq {

// The fixed table of 1000 named text variables (index 0..999) shared by scripts, the REST
// API and the configuration transfer. It persists nothing itself: a caller that wants a
// change kept writes it to the database. An index of 1000 or more reads as empty text and
// is ignored on writes.
class GlobalVars {
public:
    static constexpr std::size_t kSize = 1000;

    std::string getValue(std::size_t index) const;
    std::string getName(std::size_t index) const;
    void setValue(std::size_t index, const std::string& value);
    void setName(std::size_t index, const std::string& name);

    // [{"idx": n, "name": ..., "value": ...}] of every slot whose name or value is set,
    // in ascending index order; one consistent snapshot.
    Poco::JSON::Array::Ptr toJson() const;
    // The first slot from `index` on whose name or value is set, read under one lock: false
    // when there is none. A long listing reads one slot at a time this way.
    bool nextSet(std::size_t& index, std::string& name, std::string& value) const;

private:
    struct Slot {
        std::string name;
        std::string value;
    };

    mutable std::mutex mutex_;
    std::array<Slot, kSize> slots_;
};

} // namespace tvq
