// Taking the running service back to the stored configuration after an import the database
// did not take.
#include "storage/ImportTakeBack.h"

#include "core/GlobalVars.h"
#include "core/NodeManager.h"

namespace tvq {

void ImportTakeBack::entriesRemoved(ValueStore::Kind kind, const std::vector<DataPoint>& entries)
{
    for (const DataPoint& dp : entries)
        removedEntries_.emplace_back(kind, dp);
}

void ImportTakeBack::entryImported(ValueStore::ImportUndo step)
{
    // A set derived or replaced flag counts as a change whatever the result says; a step with none
    // of the four has nothing to undo and is dropped.
    const bool changed = step.result == ValueStore::ImportResult::Added ||
                         step.result == ValueStore::ImportResult::Updated || step.derived || step.replaced;
    if (changed)
        entries_.push_back(std::move(step));
}

void ImportTakeBack::run(NodeManager& nodes, ValueStore& store, GlobalVars& globalVars, Poco::Logger& logger) const
{
    // Newest first, so an index set twice goes back through both steps: after "a" to "b" to "c",
    // the last step restores "b", and the first then finds its own setValue and restores "a".
    for (auto step = globalVars_.rbegin(); step != globalVars_.rend(); ++step) {
        if (globalVars.getValue(step->index) == step->setValue)
            globalVars.setValue(step->index, step->value);
        if (globalVars.getName(step->index) == step->setName)
            globalVars.setName(step->index, step->name);
    }
    // Entries before nodes: a node that comes back subscribes the entries of its sources.
    store.takeBackImport(entries_, removedEntries_);
    for (auto step = nodes_.rbegin(); step != nodes_.rend(); ++step) {
        const NodeRow& row = step->row;
        bool done = true;
        switch (step->what) {
        // nodeAdded stored nothing but the id in this row, and removal needs no more.
        case NodeStep::Added: done = nodes.removeNode(row.id); break;
        case NodeStep::Updated:
            done = nodes.updateNode(row.id, row.name, row.ip, row.port, row.password, row.options);
            break;
        case NodeStep::Removed:
            done = nodes.addNodeWithId(row.id, row.type, row.name, row.ip, row.port, row.password, row.options);
            break;
        }
        // A failed step is logged and the loop goes on, so one node does not keep the others from
        // being taken back.
        if (!done)
            logger.error("config import: the node " + (row.name.empty() ? row.id : row.name) +
                         " could not be taken back to its stored settings; a restart of the service does");
    }
}

} // namespace tvq
