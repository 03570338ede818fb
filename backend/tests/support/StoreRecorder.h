/*
 * Hooks itself into a ValueStore's callbacks and turns each call into a text line, so a test can
 * compare the sequence with what it expects. Callbacks build their line first, looking up kinds
 * and names in the store where needed, and take the mutex only to append it. The callbacks capture
 * this object and are not removed here, so it must outlive the store's last callback.
 */
#pragma once
// Records every callback of a ValueStore as one line of text, in call order.
#include "core/ValueStore.h"

#include <mutex>
#include <string>
#include <vector>

namespace tvq::test {

class StoreRecorder {
public:
    explicit StoreRecorder(ValueStore& store, bool withRuleTrigger = true) : store_(store) {
        store.setSubscribeCallbacks([this](const DataPoint& dp) { add("sub+ " + dp.name); },
                                    [this](const DataPoint& dp) { add("sub- " + dp.name); });
        store.setPersistCallback([this](ValueStore::Event ev, ValueStore::Kind kind, const DataPoint& dp) {
            // Indexed by the event's numeric value, so the order must match the enum: value 0
            // gives "persist added ...".
            static const char* events[] = {"added", "updated", "removed"};
            add(std::string("persist ") + events[static_cast<int>(ev)] + " " + ValueStore::kindName(kind) + " " +
                dp.name);
        });
        store.addListener([this](const DataPoint& dp) { add("listen " + kindOf(dp) + " " + dp.name); });
        // When false, whatever rule trigger the store already has stays in place.
        if (withRuleTrigger) {
            store.setRuleTrigger([this](const DataPoint& dp) { add("fire " + dp.name + " " + valueText(dp.value)); });
        }
        store.setTemplateListener([this](const std::vector<std::string>& ids) {
            std::string line = "templates";
            for (const auto& id : ids) line += " " + nameOfRule(id);
            add(line);
        });
    }

    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Hands over the lines gathered since the previous call, so a test can check one step at a
        // time.
        auto out = std::move(lines_);
        lines_.clear();
        return out;
    }

    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }

private:
    // Listeners get no kind; ask the store (legal: no store lock is held during callbacks).
    std::string kindOf(const DataPoint& dp) {
        DataPoint tmp;
        // The first match wins: an id found as both Rule and Store is reported as Rule, and one
        // found nowhere, such as an entry already removed, as "?".
        for (auto kind : {ValueStore::Kind::Rule, ValueStore::Kind::Store, ValueStore::Kind::Subscribe}) {
            if (store_.find(kind, dp.idText(), tmp)) return ValueStore::kindName(kind);
        }
        return "?";
    }
    std::string nameOfRule(const std::string& id) {
        DataPoint tmp;
        return store_.find(ValueStore::Kind::Rule, id, tmp) ? tmp.name : "?" + id;
    }

    ValueStore& store_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace tvq::test
