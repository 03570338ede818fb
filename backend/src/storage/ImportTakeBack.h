#pragma once
#include "core/ValueStore.h"
#include "storage/NodeRow.h"

#include <Poco/Logger.h>

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace tvq {

class GlobalVars;
class NodeManager;

// What an import changed in the running service, kept while its database writes are one
// transaction: when the database does not take the import, the transaction is rolled back
// and this takes the running service back to what the database holds again.
class ImportTakeBack {
public:
    // A node as it was before the import removed or changed it (its stored row).
    void nodeRemoved(NodeRow before) { nodes_.push_back({NodeStep::Removed, std::move(before)}); }
    void nodeUpdated(NodeRow before) { nodes_.push_back({NodeStep::Updated, std::move(before)}); }
    void nodeAdded(const std::string& id) { nodes_.push_back({NodeStep::Added, NodeRow{id, {}, {}, {}, 0, {}, {}}}); }

    // Entries of the value store removed before the document's were imported.
    void entriesRemoved(ValueStore::Kind kind, const std::vector<DataPoint>& entries);
    // What the store's import of one entry changed (kept only when it changed something).
    void entryImported(ValueStore::ImportUndo step);

    // A global variable as it was before the import set it, and what the import set.
    void globalVarSet(std::size_t index, std::string name, std::string value, std::string setName,
                      std::string setValue)
    {
        globalVars_.push_back({index, std::move(name), std::move(value), std::move(setName), std::move(setValue)});
    }

    // Takes everything back, the newest change first. A global variable's name or value gets
    // back what it was only while it still holds what the import set: a script's change
    // made meanwhile stays.
    void run(NodeManager& nodes, ValueStore& store, GlobalVars& globalVars, Poco::Logger& logger) const;

private:
    struct NodeStep {
        enum What { Added, Updated, Removed } what;
        NodeRow row;
    };
    struct GlobalVarStep {
        std::size_t index;
        std::string name;
        std::string value;
        std::string setName;
        std::string setValue;
    };
    std::vector<NodeStep> nodes_;
    std::deque<ValueStore::ImportUndo> entries_; // one per entry of a large import: never moved to grow
    std::vector<std::pair<ValueStore::Kind, DataPoint>> removedEntries_;
    std::vector<GlobalVarStep> globalVars_;
};

} // namespace tvq
