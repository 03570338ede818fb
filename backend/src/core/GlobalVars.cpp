/*
 * Keeps the variable slots behind one mutex, each with a live value and, after a script's write,
 * the person's value beside it. setValue and setLiveValue move a slot between these two states,
 * and the readers copy texts out under the lock. Each write to a valid index raises changes_, even
 * when the text stays the same.
 */
#include "core/GlobalVars.h"

#include <Poco/JSON/Object.h>

namespace tvq {

std::string GlobalVars::getValue(std::size_t index) const {
    if (index >= kSize) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[index].value;
}

std::string GlobalVars::getName(std::size_t index) const {
    if (index >= kSize) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[index].name;
}

std::string GlobalVars::getEditedValue(std::size_t index) const {
    if (index >= kSize) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[index].editedValue();
}

void GlobalVars::setValue(std::size_t index, const std::string& value) {
    if (index >= kSize) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[index];
    slot.value = value;
    slot.scriptWritten = false;
    // Swapping with a temporary frees the old text's memory, which clear() would usually keep
    // allocated.
    std::string().swap(slot.edited);
    changes_.fetch_add(1);
}

void GlobalVars::setLiveValue(std::size_t index, const std::string& value) {
    if (index >= kSize) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[index];
    // Only the first script write saves the person's value: after a person's "5", scripts writing
    // "7" and "9" leave edited at "5" and value at "9".
    if (!slot.scriptWritten) {
        slot.edited = std::move(slot.value);
        slot.scriptWritten = true;
    }
    slot.value = value;
    changes_.fetch_add(1);
}

void GlobalVars::setName(std::size_t index, const std::string& name) {
    if (index >= kSize) return;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[index].name = name;
    changes_.fetch_add(1);
}

bool GlobalVars::nextSet(std::size_t& index, std::string& name, std::string& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moves the caller's index to the slot found; the caller adds one before the next call, or it
    // gets the same slot again.
    const Slot* slot = nextSetSlot(index);
    if (!slot) return false;
    name = slot->name;
    value = slot->value;
    return true;
}

bool GlobalVars::nextSet(std::size_t& index, std::string& name, std::string& value, std::string& edited) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot* slot = nextSetSlot(index);
    if (!slot) return false;
    name = slot->name;
    value = slot->value;
    edited = slot->editedValue();
    return true;
}

// The pointer leads into slots_, so it may be read only while the caller still holds mutex_.
const GlobalVars::Slot* GlobalVars::nextSetSlot(std::size_t& index) const {
    for (; index < kSize; ++index) {
        const Slot& slot = slots_[index];
        if (!slot.name.empty() || !slot.value.empty()) return &slot;
    }
    return nullptr;
}

Poco::JSON::Array::Ptr GlobalVars::toJson() const {
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    // Held for the whole walk, so writers wait until the list is built.
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        for (std::size_t i = 0; i < kSize; ++i) {
            const Slot& slot = slots_[i];
            if (slot.name.empty() && slot.value.empty()) continue;
            Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
            entry->set("idx", static_cast<Poco::UInt64>(i));
            entry->set("name", slot.name);
            entry->set("value", slot.value);
            list->add(entry);
        }
    } catch (...) {
        // A failed entry ends the walk; what was listed so far is still returned.
    }
    return list;
}

} // namespace tvq
