#pragma once
#include "core/StubNode.h"
#include "nodes/file/FileContent.h"
#include "nodes/file/FilesFolder.h"

#include <Poco/Util/AbstractConfiguration.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tvq::nodes {

class FileReader;

// Settings of all File nodes, set once at start-up before any File node exists.
// folderText is "file.directory"; rotationLimit is the append size limit in bytes (0: off).
void setFileNodeConfig(const std::string& folderText, uint64_t rotationLimit);
uint64_t fileRotationLimit();
// Reads "file.max_size_mb" and "file.directory" and applies them, logging what cannot be read.
void applyFileNodeConfig(const Poco::Util::AbstractConfiguration& config, Poco::Logger& logger);

// Node kind "file": reads one text, XML, JSON or CSV file of the files folder into fields
// that subscribers hear on every change, and writes, appends or logs values into it.
class FileImpl : public StubNode {
public:
    // What the tree's own read of the file found.
    struct FileReadout {
        std::string path;
        std::string status;
        FileStat info;
        FileFormat format = kFormatText;
        bool ok = false;
        std::string encoding;
        std::string text;
        std::vector<FileField> fields;
        bool truncated = false;
    };

    FileImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
             Poco::Logger* logger);
    ~FileImpl() override;

    static const NodeTypeInfo& typeInfo();

    std::string type() const override { return "file"; }
    std::string displayName() const override { return "File"; }
    NodeTransport transport() const override { return OtherTransport; }
    void setOptions(const std::string& optionsJson) override;
    std::string options() const override;
    bool connect() override;
    void disconnect() override;
    Poco::JSON::Array::Ptr tree() override;
    Poco::JSON::Object::Ptr action(const std::string& path, const std::string& value) override;
    bool subscribe(const std::string& path, ValueCallback callback) override;
    bool unsubscribe(const std::string& path) override;
    bool set(const std::string& path, const std::string& value) override;
    // Writes a local file, no network exchange: concurrent writers are not turned away.
    DeviceCallGate* callGate() override { return nullptr; }

    // Options text: parse into a record, write the normalised form, check for the registry.
    static bool parseOptions(const std::string& text, FileOptions& record, std::string& error);
    static std::string serializeOptions(const FileOptions& options);
    static bool normalizeOptions(const std::string& text, std::string& normalized, std::string& error);

    static std::string stripFilePrefix(const std::string& path);
    static std::string nowText();
    static std::string escapeForLog(const std::string& text);
    static bool writeFile(const std::filesystem::path& path, bool append, const std::string& data, std::string& error);
    static bool replaceFile(const std::filesystem::path& path, const std::string& data, std::string& error);
    static bool appendWithRotation(const std::filesystem::path& path, const std::string& data, uint64_t limit,
                                   std::string& error, bool& rotated);
    static FileReadout readSnapshot(const std::string& fileName, const FileOptions& options);

private:
    void recordWriteSuccess();
    void recordWriteFailure(const std::string& message, bool markFailed);
    void updateState();
    void onReadStatus(bool ok, const std::string& message);
    std::shared_ptr<FileReader> ensureReader();
    void stopNode();
    void logAt(int priority, const std::string& text) const;

    mutable std::mutex optionsMutex_;
    std::string optionsText_;
    FileOptions options_;

    std::mutex stateMutex_;
    uint64_t writes_ = 0;
    std::string lastWrite_;
    std::string lastError_;
    std::string resolvedPath_;
    bool writeFailed_ = false;
    bool readFailed_ = false;
    bool failureLogged_ = false;
    int64_t lastFailureLogNs_ = 0;

    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};

    std::mutex readerMutex_;
    std::shared_ptr<FileReader> reader_;
};

} // namespace tvq::nodes
