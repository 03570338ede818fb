#pragma once
// Helpers shared by the storage tests: a temporary folder, a log capture, a registry with
// harmless node kinds, and raw SQL access to a database file.
#include "core/NodeManager.h"
#include "core/StubNode.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/UUIDGenerator.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvq::test {

class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tvq-storage-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 Poco::UUIDGenerator::defaultGenerator().createRandom().toString().substr(0, 8));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

class LogCapture : public Poco::Channel {
public:
    struct Line {
        std::string text;
        int priority;
    };
    void log(const Poco::Message& msg) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({msg.getText(), static_cast<int>(msg.getPriority())});
    }
    std::vector<Line> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
    bool contains(const std::string& part, int priority = -1) const
    {
        for (const auto& l : lines())
            if (l.text.find(part) != std::string::npos && (priority < 0 || l.priority == priority))
                return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// A logger of its own with a fresh capture channel, so parallel tests never share lines.
inline Poco::Logger& capturingLogger(Poco::AutoPtr<LogCapture>& capture)
{
    static std::atomic<int> counter{0};
    capture = new LogCapture;
    Poco::Logger& logger = Poco::Logger::get("storage-test-" + std::to_string(counter++));
    logger.setChannel(capture);
    logger.setLevel(Poco::Message::PRIO_TRACE);
    return logger;
}

class FakeNode : public StubNode {
public:
    FakeNode(std::string type, std::string id, const std::string& name, const std::string& host, uint16_t port,
             const std::string& password, Poco::Logger* logger)
        : StubNode(std::move(id), name, host, port, password, logger), type_(std::move(type))
    {
    }
    std::string type() const override { return type_; }
    std::string displayName() const override { return type_; }
    NodeTransport transport() const override { return Tcp; }
    bool connect() override { return true; }
    void disconnect() override {}
    std::string secret() const { return password(); }
    // As a node whose device answered: it holds what a connected node holds.
    void markConnected() { setState(Connected); }

private:
    std::string type_;
};

// A registry that builds FakeNode for "osc", "mqtt" and "http-rest"; every kind takes no options.
inline std::shared_ptr<NodeManager> makeNodeManager()
{
    NodeManager::Kinds kinds;
    kinds.create = [](const std::string& type, std::string id, const std::string& name, const std::string& host,
                      uint16_t port, const std::string& password, Poco::Logger* logger) -> NodeManager::NodePtr {
        if (type != "osc" && type != "mqtt" && type != "http-rest")
            return nullptr;
        return std::make_shared<FakeNode>(type, std::move(id), name, host, port, password, logger);
    };
    return std::make_shared<NodeManager>(Poco::Logger::get("storage-test-nodes"), kinds);
}

// Raw access to a database file for preparing old layouts and checking rows.
inline Poco::Data::Session rawSession(const std::string& path)
{
    Poco::Data::SQLite::Connector::registerConnector();
    return Poco::Data::Session("SQLite", path);
}

inline std::string newId()
{
    return Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
}

} // namespace tvq::test
