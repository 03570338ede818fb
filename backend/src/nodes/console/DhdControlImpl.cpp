/*
 * Connects a device node to the console's WebSocket API along three separate routes. connect opens
 * a socket as a test, closes it and starts the level worker; set and subscribe share one
 * DhdRpcSubscription, created on first need; tree opens a socket of its own for each read.
 * levelMutex_ guards the worker and its listeners, while rpcMutex_ guards the subscription, the
 * path map and the stopped_ flag. After disconnect, set and subscribe fail until connect is called
 * again.
 */
#include "nodes/console/DhdControlImpl.h"

#include "core/SubscribeRefusal.h"
#include "nodes/common/TreeBuilders.h"
#include "nodes/common/WebSocketClose.h"
#include "nodes/common/WsMessageBuffer.h"
#include "nodes/console/DhdLevelWorker.h"
#include "nodes/console/DhdProtocol.h"
#include "nodes/console/DhdRequests.h"
#include "nodes/console/DhdRpcSubscription.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>

#include <algorithm>
#include <exception>

namespace tvq::nodes {

DhdControlImpl::DhdControlImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                               Poco::Logger* logger, std::optional<ExchangeWaits> treeBudget)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      treeBudget_(treeBudget.value_or(kDhdTreeBudget)) {}

// The qualified name makes plain that this class's version runs, since virtual calls in a
// destructor do not reach a derived class. A second disconnect is harmless to the members here:
// both pointers are already empty.
DhdControlImpl::~DhdControlImpl() { DhdControlImpl::disconnect(); }

const NodeTypeInfo& DhdControlImpl::typeInfo() {
    static const NodeTypeInfo info{"dhd-api", "Control API (Websocket)",
                                   "DHD Core/AES67 control via WebSocket /api/ws",
                                   80, Tcp, InOut};
    return info;
}

std::string DhdControlImpl::type() const { return typeInfo().type; }
std::string DhdControlImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DhdControlImpl::transport() const { return typeInfo().transport; }
NodeDirection DhdControlImpl::direction() const { return typeInfo().direction; }

std::unique_ptr<WsFrameSocket> DhdControlImpl::openSocket(const std::string& host, uint16_t port,
                                                          const std::string& token,
                                                          std::unique_ptr<Poco::Net::HTTPClientSession>& session,
                                                          const ExchangeDeadline& deadline) {
    return openDhdSocket(host, port, token, session, deadline);
}

bool DhdControlImpl::connect() {
    setState(Connecting);
    {
        // A reconnect brings writes and subscriptions back.
        std::lock_guard<std::mutex> lock(rpcMutex_);
        // Cleared before the connection attempt, so set and subscribe may create the subscription
        // even when this attempt fails.
        stopped_ = false;
    }
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    try {
        std::unique_ptr<WsFrameSocket> socket =
            openSocket(host(), port(), password(), session, ExchangeDeadline(kDhdExchangeBudget));
        sendNormalClosure(*socket);
        // The socket goes before the session it was opened with. readTree gets the same order from
        // declaring the session first, as locals are destroyed in reverse.
        socket.reset();
        session.reset();
        setState(Connected);
        logger().information("DHD connected: " + host() + ":" + std::to_string(port()));
        std::lock_guard<std::mutex> lock(levelMutex_);
        // A repeated connect keeps the running worker and does not add the listeners to it again.
        if (!levelWorker_) {
            levelWorker_ = std::make_unique<DhdLevelWorker>(id_, host(), port(), password(), &logger());
            // levelListeners_ survives disconnect, so a new worker gets the listeners registered
            // before or between connections.
            for (const auto& listener : levelListeners_) levelWorker_->addListener(listener);
            levelWorker_->start();
        }
        return true;
    } catch (const Poco::Exception& e) {
        logger().warning("DHD connect failed: " + e.displayText());
    } catch (const std::exception& e) {
        logger().warning(std::string("DHD connect failed (std): ") + e.what());
    } catch (...) {
    }
    session.reset();
    setState(Failed);
    return false;
}

void DhdControlImpl::disconnect() {
    {
        std::lock_guard<std::mutex> lock(levelMutex_);
        if (levelWorker_) {
            try {
                // An exception must not leave here: disconnect also runs from the destructor,
                // where it would end the program, and the subscription below still has to be
                // stopped.
                levelWorker_->stop();
            } catch (...) {
            }
            levelWorker_.reset();
        }
    }
    std::shared_ptr<DhdRpcSubscription> rpc;
    {
        std::lock_guard<std::mutex> lock(rpcMutex_);
        // Set under the same lock that ensureRpc relies on, so no other thread can create a new
        // subscription between the swap and the end of disconnect.
        stopped_ = true;
        rpc.swap(rpc_);
        pathMap_.clear();
    }
    if (rpc) {
        try {
            // Runs without rpcMutex_, so a value callback that calls set or unsubscribe while stop
            // is waiting can still take the lock.
            rpc->stop();
        } catch (...) {
        }
        rpc.reset();
    }
    StubNode::disconnect();
}

// The caller must hold rpcMutex_; otherwise two threads could each create a subscription. Returns
// null after disconnect, which callers have to check.
std::shared_ptr<DhdRpcSubscription> DhdControlImpl::ensureRpc() {
    if (stopped_) return nullptr;
    if (rpc_) return rpc_;
    rpc_ = std::make_shared<DhdRpcSubscription>(id_, host(), port(), password(), &logger());
    rpc_->start();
    return rpc_;
}

bool DhdControlImpl::set(const std::string& path, const std::string& value) {
    const std::string devicePath = toDevicePath(path);
    if (devicePath.empty()) {
        logger().warning("DHD set: bad path '" + path + "'");
        return false;
    }
    std::shared_ptr<DhdRpcSubscription> rpc;
    {
        // The lock covers only fetching the pointer. The shared_ptr copy keeps the object alive
        // for the call below even if disconnect drops rpc_ meanwhile, and a slow write does not
        // block other callers.
        std::lock_guard<std::mutex> lock(rpcMutex_);
        rpc = ensureRpc();
    }
    if (!rpc) return false;
    return rpc->set(devicePath, value);
}

bool DhdControlImpl::subscribe(const std::string& path, ValueCallback callback) {
    const std::string devicePath = toDevicePath(path);
    if (devicePath.empty()) {
        logger().warning("DHD subscribe: bad path '" + path + "'");
        // Notes the reason apart from the log, since the return value only says that the
        // subscription failed.
        SubscribeRefusal::note("bad path '" + path + "'");
        return false;
    }
    std::shared_ptr<DhdRpcSubscription> rpc;
    {
        std::lock_guard<std::mutex> lock(rpcMutex_);
        rpc = ensureRpc();
        if (!rpc) return false;
        // Remembers the translation so that unsubscribe can find the device path; subscribing
        // again with the same path overwrites the entry.
        pathMap_[path] = devicePath;
    }
    // The subscription reports its own path as the first argument, which is ignored; the listener
    // gets the node path it subscribed with. An empty callback is accepted and does nothing.
    auto wrapper = [nodePath = path, callback = std::move(callback)](const std::string&, const std::string& value) {
        if (callback) callback(nodePath, value);
    };
    // The node path goes along with the device path, and unsubscribe passes the same pair to name
    // this registration.
    rpc->subscribe(devicePath, path, std::move(wrapper));
    logger().information("DHD subscribe: " + devicePath);
    return true;
}

bool DhdControlImpl::unsubscribe(const std::string& path) {
    std::string devicePath;
    std::shared_ptr<DhdRpcSubscription> rpc;
    {
        std::lock_guard<std::mutex> lock(rpcMutex_);
        const auto found = pathMap_.find(path);
        if (found == pathMap_.end()) return false;
        devicePath = found->second;
        pathMap_.erase(found);
        // Takes the existing subscription and does not call ensureRpc, so removing a path cannot
        // start a connection. The map entry is gone even when there is none and false is returned.
        rpc = rpc_;
    }
    if (!rpc) return false;
    return rpc->unsubscribe(devicePath, path);
}

void DhdControlImpl::addLevelListener(LevelListener listener) {
    if (!listener) return;
    std::lock_guard<std::mutex> lock(levelMutex_);
    // Stored first, so the listener is kept for the next worker even if handing it to the current
    // one throws.
    levelListeners_.push_back(listener);
    if (levelWorker_) {
        try {
            levelWorker_->addListener(std::move(listener));
        } catch (...) {
        }
    }
}

std::size_t DhdControlImpl::levelListenerCount() const {
    std::lock_guard<std::mutex> lock(levelMutex_);
    return levelListeners_.size();
}

// Calls itself for objects and arrays, which become folders; everything else becomes a leaf with a
// type and a text value. The depth follows the nesting of the console's JSON.
Poco::JSON::Object::Ptr DhdControlImpl::jsonToTreeNode(const std::string& name, const Poco::Dynamic::Var& value) {
    Poco::JSON::Object::Ptr node = new Poco::JSON::Object;
    node->set("name", name);
    // Marks this node alone: children get the flag only if their own names start with an
    // underscore.
    if (!name.empty() && name[0] == '_') node->set("readonly", true);
    if (value.type() == typeid(Poco::JSON::Object::Ptr)) {
        const auto object = value.extract<Poco::JSON::Object::Ptr>();
        std::vector<std::string> names;
        object->getNames(names);
        // Sorting by name makes the order of children independent of how the JSON object stores
        // its keys.
        std::sort(names.begin(), names.end());
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        for (const auto& key : names) children->add(jsonToTreeNode(key, object->get(key)));
        node->set("type", "folder");
        node->set("children", children);
        return node;
    }
    if (value.type() == typeid(Poco::JSON::Array::Ptr)) {
        const auto array = value.extract<Poco::JSON::Array::Ptr>();
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        // Array elements have no names, so the index serves: the third one appears as "2".
        for (std::size_t i = 0; i < array->size(); ++i) children->add(jsonToTreeNode(std::to_string(i), array->get(i)));
        node->set("type", "folder");
        node->set("children", children);
        return node;
    }
    // The order matters: Poco's Var counts a bool as numeric too, so the bool test has to come
    // before the number test.
    if (value.isEmpty())
        node->set("type", "null");
    else if (value.isString())
        node->set("type", "string");
    else if (value.isBoolean())
        node->set("type", "bool");
    else if (value.isNumeric())
        node->set("type", "number");
    else
        node->set("type", "value");
    node->set("value", jsonValueToText(value));
    return node;
}

Poco::JSON::Array::Ptr DhdControlImpl::tree() {
    // A slow console holds one HTTP worker: tree requests that come meanwhile get the last tree read.
    return treeGate_.read([this] { return readTree(); },
                          [] {
                              // Used when another read is under way and there is no earlier tree
                              // to hand out; the message has the same tree shape as a real answer.
                              Poco::JSON::Array::Ptr busy = new Poco::JSON::Array;
                              addErrorLeaf(busy, "(the console is being read \xE2\x80\x94 no earlier answer yet)");
                              return deviceTree("Control API", busy);
                          });
}

// Reads the four sections one after another over a single connection and returns a tree in any
// case, with failures shown as error leaves beside whatever was read.
Poco::JSON::Array::Ptr DhdControlImpl::readTree() {
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    auto errorEntry = [&children](const std::string& name) { addErrorLeaf(children, name); };
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    try {
        // The connection and the four requests share one deadline.
        std::unique_ptr<WsFrameSocket> socket =
            openSocket(host(), port(), password(), session, ExchangeDeadline(treeBudget_));
        // Shared by all requests on this socket; a new one for each section could lose bytes
        // already received.
        WsMessageBuffer buffer;
        static const char* const kSections[] = {"audio", "control", "general", "range"};
        int64_t msgId = 100;
        for (const char* section : kSections) {
            // Each request gets its own id, 100 to 103, counted up even when a section fails, so
            // an answer can be matched to its request.
            const int64_t id = msgId++;
            // The inner try confines a failure to its section: if "audio" fails, "control" is
            // still asked for. Only errors outside the loop reach the connection handlers below.
            try {
                const std::string sectionPath = std::string("/") + section + "/";
                children->add(jsonToTreeNode(section, dhdGet(*socket, buffer, id, sectionPath)));
            } catch (const Poco::Exception& e) {
                errorEntry(std::string(section) + ": " + e.displayText());
            } catch (...) {
                errorEntry(std::string(section) + ": unknown error");
            }
        }
        sendNormalClosure(*socket);
    } catch (const Poco::Exception& e) {
        logger().warning("DHD getTree failed: " + e.displayText());
        errorEntry("Connection error: " + e.displayText());
    } catch (const std::exception& e) {
        errorEntry(std::string("Connection error: ") + e.what());
    } catch (...) {
        errorEntry("Unknown connection error");
    }
    return deviceTree("Control API", children);
}

} // namespace tvq::nodes
