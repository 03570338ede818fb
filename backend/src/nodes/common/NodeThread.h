#pragma once
// Threads and callbacks that work for one node. What they log reaches the live log feed with
// the node it belongs to (core/LogSubject) from their first line on, so no log call has to
// name the node and the app can show why it failed.

#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace tvq::nodes {

// Starts `body` on a new thread that logs for node `nodeId`. Throws std::system_error
// when no thread can start, as std::thread does.
std::thread startNodeThread(std::string nodeId, std::function<void()> body);

// Runs `body` logging for node `nodeId`, then restores the thread's subject.
void runForNode(const std::string& nodeId, const std::function<void()>& body);

// `callback` logging for node `nodeId` on every call: for a thread the node does not start
// itself (a library's callback thread).
template <class... Args>
std::function<void(Args...)> onNodeThread(std::string nodeId,
                                          std::type_identity_t<std::function<void(Args...)>> callback) {
    return [nodeId = std::move(nodeId), callback = std::move(callback)](Args... args) {
        runForNode(nodeId, [&] { callback(std::forward<Args>(args)...); });
    };
}

} // namespace tvq::nodes
