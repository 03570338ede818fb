#pragma once
// Shared set-up of the script sandbox and script rule tests: global variables, a node
// registry with one node that answers actions, and a log capture; SandboxFixture runs
// scripts through one sandbox kind on top of that.
#include "automation/ScriptSandbox.h"
#include "core/GlobalVars.h"
#include "core/NodeManager.h"
#include "core/StubNode.h"
#include "support/HangDeadline.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Dynamic/Var.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <gtest/gtest.h>

#include <atomic>
#include <Poco/JSON/Object.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvq::test {

// A logger of its own whose lines are kept for the test.
class ScriptLog {
public:
    ScriptLog() : sink_(new Sink) {
        static std::atomic<unsigned> counter{0};
        logger_ = &Poco::Logger::get("tvq.test.scripts." + std::to_string(++counter));
        logger_->setChannel(Poco::Channel::Ptr(sink_.get(), true)); // a reference of the logger's own
        logger_->setLevel(Poco::Message::PRIO_TRACE);
    }
    // The logger stays registered with the sink: threads that outlive the test may still log.

    Poco::Logger& logger() { return *logger_; }

    std::size_t count(const std::string& part, int priority = 0) const {
        std::lock_guard<std::mutex> lock(sink_->mutex);
        std::size_t n = 0;
        for (const auto& [prio, text] : sink_->lines)
            if ((priority == 0 || prio == priority) && text.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    struct Sink : Poco::Channel {
        // Taking the lock once orders the last write of a detached node thread before the
        // lines are freed when the logger goes at exit.
        ~Sink() override { std::lock_guard<std::mutex> lock(mutex); }
        void log(const Poco::Message& message) override {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(message.getPriority(), message.getText());
        }
        mutable std::mutex mutex;
        std::vector<std::pair<int, std::string>> lines;
    };
    Poco::AutoPtr<Sink> sink_;
    Poco::Logger* logger_;
};

// A node whose actions are recorded and answered with a configurable "ok" member.
class ActionNode : public StubNode {
public:
    struct Call {
        std::string path;
        std::string value;
    };

    using StubNode::StubNode;
    std::string type() const override { return "action"; }
    std::string displayName() const override { return "Action"; }
    NodeTransport transport() const override { return OtherTransport; }

    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({path, value});
        if (throws_) throw std::runtime_error("device gone");
        if (noResult_) return {};
        Poco::JSON::Object::Ptr answer(new Poco::JSON::Object);
        if (!ok_.isEmpty()) answer->set("ok", ok_);
        return answer;
    }

    // Empty: the answer has no "ok" member.
    void answer(Poco::Dynamic::Var ok) {
        std::lock_guard<std::mutex> lock(mutex_);
        ok_ = std::move(ok);
    }
    void answerNothing() {
        std::lock_guard<std::mutex> lock(mutex_);
        noResult_ = true;
    }
    void throwOnAction() {
        std::lock_guard<std::mutex> lock(mutex_);
        throws_ = true;
    }
    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    Poco::Dynamic::Var ok_ = true;
    bool noResult_ = false;
    bool throws_ = false;
};

// A node kind with no actions of its own (the base node answers "ok": false).
class PlainNode : public StubNode {
public:
    using StubNode::StubNode;
    std::string type() const override { return "plain"; }
    std::string displayName() const override { return "Plain"; }
    NodeTransport transport() const override { return OtherTransport; }
};

struct ScriptFixture {
    ScriptLog log;
    std::shared_ptr<GlobalVars> globals = std::make_shared<GlobalVars>();
    std::shared_ptr<NodeManager> nodes;
    std::shared_ptr<ActionNode> actionNode; // registered as "act"

    ScriptFixture() {
        NodeManager::Kinds kinds;
        kinds.create = [](const std::string& type, std::string id, const std::string& name, const std::string& host,
                          uint16_t port, const std::string& password, Poco::Logger* logger) -> NodeManager::NodePtr {
            if (type == "action") return std::make_shared<ActionNode>(id, name, host, port, password, logger);
            if (type == "plain") return std::make_shared<PlainNode>(id, name, host, port, password, logger);
            return {};
        };
        nodes = std::make_shared<NodeManager>(log.logger(), kinds);
        nodes->addNode("act", "action", "Action", "127.0.0.1", 0, "", "");
        nodes->addNode("plain", "plain", "Plain", "127.0.0.1", 0, "", "");
        actionNode = std::dynamic_pointer_cast<ActionNode>(nodes->getNode("act"));
    }
};

struct RunOutcome {
    bool ok = false;
    std::string error;
    std::string result;
};

template <class Sandbox>
struct SandboxFixture : ScriptFixture {
    RunOutcome run(const std::string& code, ScriptSandbox::Limits limits = {}) {
        Sandbox sandbox(*globals, *nodes, log.logger(), limits);
        RunOutcome out;
        out.ok = sandbox.run(code, out.error, &out.result);
        return out;
    }
    // Limits for a script whose time bound is not the point: a busy machine may take the
    // wall-time limit of an ordinary run for the run's own work.
    static ScriptSandbox::Limits untimed() {
        ScriptSandbox::Limits limits;
        limits.time = kHangDeadline;
        return limits;
    }
    // The result of a script expected to succeed; a failure is reported with the script.
    std::string result(const std::string& code) {
        const RunOutcome out = run(code, untimed());
        EXPECT_TRUE(out.ok) << code << ": " << out.error;
        return out.result;
    }
};

} // namespace tvq::test
