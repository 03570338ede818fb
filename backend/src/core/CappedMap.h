#pragma once
#include <Poco/Logger.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace tvq {

// The bounds of a table that a device or the network fills: how many entries, and how
// many bytes their keys and values may weigh together (the owner says what an entry weighs).
struct CapLimits {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t maxEntries = kNone;
    std::size_t maxBytes = kNone;      // all entries together, as the weigher counts them
    std::size_t maxKeyBytes = kNone;   // one key (texts only)
    std::size_t maxValueBytes = kNone; // one value (texts only)
};

// Logs a cap's one warning; a failing log channel never disturbs the thread filling the table.
void logCapReached(Poco::Logger& logger, const std::string& text);

// The size in bytes of a text; 0 for anything else.
template <class T>
std::size_t capSizeOf(const T& item) {
    if constexpr (requires { item.size(); }) return item.size();
    else return 0;
}

// An ordered map with a cap, the one shape every learned table uses. A key or value above
// its own limit is dropped. An entry that would pass the table's limits is either dropped
// (the table keeps what it has) or, for a table that keeps the freshest, makes room by
// evicting the entry touched least recently. Each turned-away
// or evicted entry is counted; the first one after a clear logs one warning, and
// notice() gives the text a node shows in its tree. Not thread-safe: the owner's lock
// guards it like the plain map it replaces.
template <class Key, class Value>
class CappedMap {
public:
    enum class Overflow { DropNew, EvictLeastRecent };
    using Weigher = std::function<std::size_t(const Key&, const Value&)>;
    using Items = std::map<Key, Value>;

    // `what` names the entries in the warning and the notice ("MQTT topics").
    CappedMap(std::string what, CapLimits limits, Poco::Logger* logger = nullptr,
              Overflow overflow = Overflow::DropNew, Weigher weigh = {})
        : what_(std::move(what)), limits_(limits), logger_(logger), overflow_(overflow), weigh_(std::move(weigh)) {}

    // Stores or replaces the value of `key`; false when the cap turned it away.
    bool put(const Key& key, Value value) {
        if (capSizeOf(key) > limits_.maxKeyBytes)
            return refuse("a key of " + std::to_string(capSizeOf(key)) + " bytes (at most " +
                          std::to_string(limits_.maxKeyBytes) + ")");
        if (capSizeOf(value) > limits_.maxValueBytes)
            return refuse("a value of " + std::to_string(capSizeOf(value)) + " bytes (at most " +
                          std::to_string(limits_.maxValueBytes) + ")");
        auto found = items_.find(key);
        const std::size_t weight = weighOf(key, value);
        if (found != items_.end()) {
            const std::size_t old = weighOf(key, found->second);
            if (weight > limits_.maxBytes || (weight > old && !roomFor(weight - old, 0, &key))) return refuse(full());
            bytes_ = bytes_ - old + weight;
            found->second = std::move(value);
            stamp(key);
            return true;
        }
        if (weight > limits_.maxBytes || limits_.maxEntries == 0 || !roomFor(weight, 1, nullptr)) return refuse(full());
        items_.emplace(key, std::move(value));
        bytes_ += weight;
        stamp(key);
        return true;
    }

    // Whether key and value are each within their own limits (the table may still be full).
    bool admissible(const Key& key, const Value& value) const {
        return capSizeOf(key) <= limits_.maxKeyBytes && capSizeOf(value) <= limits_.maxValueBytes;
    }

    // The stored value, or null. find() leaves the recency alone, touch() marks the entry
    // as just heard; a change made through the pointer must keep the entry's weight.
    Value* find(const Key& key) {
        auto found = items_.find(key);
        return found == items_.end() ? nullptr : &found->second;
    }
    const Value* find(const Key& key) const {
        auto found = items_.find(key);
        return found == items_.end() ? nullptr : &found->second;
    }
    Value* touch(const Key& key) {
        Value* value = find(key);
        if (value) stamp(key);
        return value;
    }

    bool erase(const Key& key) {
        auto found = items_.find(key);
        if (found == items_.end()) return false;
        remove(found);
        return true;
    }

    // Removes every entry the predicate accepts; gives how many.
    template <class Predicate>
    std::size_t eraseIf(Predicate accepts) {
        std::size_t removed = 0;
        for (auto it = items_.begin(); it != items_.end();) {
            if (accepts(it->first, it->second)) {
                it = remove(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    // Empties the table; the drop count stays, and the next drop warns again.
    void clear() {
        items_.clear();
        ages_.clear();
        stamps_.clear();
        bytes_ = 0;
        warned_ = false;
    }

    const Items& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::size_t bytes() const { return bytes_; }
    uint64_t drops() const { return drops_; }
    const CapLimits& limits() const { return limits_; }

    // "" while nothing was dropped; else what a user reads in the node's tree, such as
    // "MQTT topics limit reached: 12 dropped (at most 50000 entries, 33554432 bytes)".
    std::string notice() const {
        if (drops_ == 0) return {};
        return what_ + " limit reached: " + std::to_string(drops_) +
               (overflow_ == Overflow::DropNew ? " dropped (" : " evicted (") + full() + ")";
    }

private:
    std::size_t weighOf(const Key& key, const Value& value) const {
        return weigh_ ? weigh_(key, value) : capSizeOf(key) + capSizeOf(value);
    }

    std::string full() const {
        std::string text = "at most " + std::to_string(limits_.maxEntries) + " entries";
        if (limits_.maxBytes != CapLimits::kNone) text += ", " + std::to_string(limits_.maxBytes) + " bytes";
        return text;
    }

    // Makes room for `moreBytes` and `moreEntries`, evicting where that is the policy;
    // `keep` is never evicted (the entry being replaced).
    bool roomFor(std::size_t moreBytes, std::size_t moreEntries, const Key* keep) {
        auto fits = [&] {
            return items_.size() + moreEntries <= limits_.maxEntries && bytes_ + moreBytes <= limits_.maxBytes;
        };
        if (fits()) return true;
        if (overflow_ != Overflow::EvictLeastRecent) return false;
        while (!fits()) {
            auto oldest = ages_.begin();
            if (oldest != ages_.end() && keep && oldest->second == *keep) ++oldest;
            if (oldest == ages_.end()) return false;
            remove(items_.find(oldest->second));
            count(full());
        }
        return true;
    }

    typename Items::iterator remove(typename Items::iterator it) {
        bytes_ -= weighOf(it->first, it->second);
        auto stamped = stamps_.find(it->first);
        if (stamped != stamps_.end()) {
            ages_.erase(stamped->second);
            stamps_.erase(stamped);
        }
        return items_.erase(it);
    }

    void stamp(const Key& key) {
        if (overflow_ != Overflow::EvictLeastRecent) return;
        auto [it, added] = stamps_.try_emplace(key, 0);
        if (!added) ages_.erase(it->second);
        it->second = ++clock_;
        ages_.emplace(it->second, key);
    }

    bool refuse(const std::string& why) {
        count(why);
        return false;
    }

    // One warning per fill: the first drop says why, later ones are only counted.
    void count(const std::string& why) {
        ++drops_;
        if (warned_) return;
        warned_ = true;
        if (logger_)
            logCapReached(*logger_,
                          what_ + " limit reached, " + why + ": " +
                           (overflow_ == Overflow::DropNew ? "dropping what does not fit"
                                                           : "the least recently heard make room"));
    }

    std::string what_;
    CapLimits limits_;
    Poco::Logger* logger_;
    Overflow overflow_;
    Weigher weigh_;
    Items items_;
    std::size_t bytes_ = 0;
    uint64_t drops_ = 0;
    bool warned_ = false;
    // Recency, kept only for EvictLeastRecent: stamp per key and keys by stamp.
    uint64_t clock_ = 0;
    std::map<Key, uint64_t> stamps_;
    std::map<uint64_t, Key> ages_;
};

} // namespace tvq
