#pragma once
#include "core/DataPointEntry.h"
#include "storage/RoutingGroup.h"
#include "storage/ScheduledTask.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tvq {

// One node of a configuration document.
struct NodeEntry {
    std::string id;
    std::string type;
    std::string name;
    std::string ip;
    std::string password;
    // False when the document carries no password (an export without secrets): the import
    // then keeps the password already stored for that node.
    bool hasPassword = false;
    std::string options;
    uint16_t port = 0;
};

// One global variable slot of a configuration document.
struct GlobalVarEntry {
    int index = -1;
    std::string name;
    std::string value;
};

// The validated, in-memory form of a configuration document, each list in document order.
struct ImportDocument {
    std::vector<NodeEntry> nodes;
    std::vector<DataPointEntry> variables;
    std::vector<DataPointEntry> rules;
    std::vector<ScheduledTask> scheduledTasks;
    std::vector<RoutingGroup> routingGroups;
    std::vector<GlobalVarEntry> globalVars;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> warnings;

    // The sum of the seven entry lists (warnings do not count).
    std::size_t entryCount() const
    {
        return nodes.size() + variables.size() + rules.size() + scheduledTasks.size() + routingGroups.size() +
               globalVars.size() + settings.size();
    }
};

// The messages of a failed validation: at most 25, then only the overflow flag.
struct ValidationErrors {
    static constexpr std::size_t kMax = 25;
    std::vector<std::string> messages;
    bool overflow = false;

    void add(std::string message)
    {
        if (messages.size() >= kMax)
            overflow = true;
        else
            messages.push_back(std::move(message));
    }
    bool empty() const { return messages.empty() && !overflow; }
};

} // namespace tvq
