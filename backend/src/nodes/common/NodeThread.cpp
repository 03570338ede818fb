/*
 * Runs a node's work with a LogSubject alive on the working thread's stack.
 */
#include "nodes/common/NodeThread.h"

#include "core/LogSubject.h"

#include <utility>

namespace tvq::nodes {

std::thread startNodeThread(std::string nodeId, std::function<void()> body) {
    // The closure owns both captures because the caller may return first; mutable lets nodeId be
    // moved out.
    return std::thread([nodeId = std::move(nodeId), body = std::move(body)]() mutable {
        const LogSubject subject(LogSubject::Kind::Node, std::move(nodeId));
        body();
    });
}

void runForNode(const std::string& nodeId, const std::function<void()>& body) {
    const LogSubject subject(LogSubject::Kind::Node, nodeId);
    body();
}

} // namespace tvq::nodes
