#pragma once
#include <Poco/JSON/Array.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace tvq {

// The fixed table of 1000 named text variables (index 0..999) shared by scripts, the REST
// API and the configuration transfer. It persists nothing itself: a caller that wants a
// change kept writes it to the database. An index of 1000 or more reads as empty text and
// is ignored on writes.
//
// A slot's live value is last-writer-wins between people and scripts; beside it the slot keeps
// the value as a person last set it (REST, import, the stored value at start-up), which is
// what the database holds and what a variable's version covers: a script's write never makes
// a person's form stale.
class GlobalVars {
public:
    static constexpr std::size_t kSize = 1000;

    std::string getValue(std::size_t index) const;
    std::string getName(std::size_t index) const;
    // The value as a person last set it: the live value unless a script wrote since.
    std::string getEditedValue(std::size_t index) const;
    // A person's value (REST, import, start-up): both the live and the edited value.
    void setValue(std::size_t index, const std::string& value);
    // A script's or rule's value: the live value only.
    void setLiveValue(std::size_t index, const std::string& value);
    void setName(std::size_t index, const std::string& name);

    // [{"idx": n, "name": ..., "value": ...}] of every slot whose name or value is set,
    // in ascending index order; one consistent snapshot.
    Poco::JSON::Array::Ptr toJson() const;
    // The first slot from `index` on whose name or value is set, read under one lock: false
    // when there is none. A long listing reads one slot at a time this way.
    bool nextSet(std::size_t& index, std::string& name, std::string& value) const;
    // The same, with the slot's edited value read under the same lock.
    bool nextSet(std::size_t& index, std::string& name, std::string& value, std::string& edited) const;
    // Writes so far (counted under the lock, after the write): a listing stays current while
    // this has not moved since it began.
    std::uint64_t changes() const { return changes_.load(); }

private:
    struct Slot {
        std::string name;
        std::string value;
        // Set once a script wrote over a person's value: `edited` then keeps the person's value
        // (held apart only then, so a large value is not kept twice).
        bool scriptWritten = false;
        std::string edited;
        const std::string& editedValue() const { return scriptWritten ? edited : value; }
    };

    // The first slot from `index` on whose name or value is set; the caller holds mutex_.
    const Slot* nextSetSlot(std::size_t& index) const;

    mutable std::mutex mutex_;
    std::array<Slot, kSize> slots_;
    std::atomic<std::uint64_t> changes_{0};
};

} // namespace tvq
