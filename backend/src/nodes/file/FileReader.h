#pragma once
#include "nodes/file/FileContent.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tvq::nodes {

// True for "/revision", "/modified", "/format", "/content" and "/fields/<name>".
bool isPublishedPath(const std::string& readerPath);
// The setting unless it is auto; for auto the format that the file's extension stands for.
FileFormat effectiveFormat(FileFormat setting, const std::filesystem::path& path);

// Watches one file on its own thread, parses each new content and tells subscribers the
// values that changed. Created by a File node at its first subscription.
//
// The watcher thread shares ownership of the reader's state, so the last FileReader handle
// may even be released from a subscriber callback on that thread: stop then lets the
// thread finish on its own instead of joining itself.
class FileReader {
public:
    using ResolveFunction = std::function<bool(std::filesystem::path& path, std::string& error)>;
    using StatusFunction = std::function<void(bool ok, const std::string& text)>;
    using Callback = std::function<void(const std::string& key, const std::string& value)>;

    struct ReaderRevision {
        uint64_t revision = 0;
        bool watching = false;
    };

    // `nodeId`: the node its watching thread logs for.
    FileReader(std::string nodeId, std::string fileName, Poco::Logger& logger, FileOptions readOptions,
               ResolveFunction resolve, StatusFunction status);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool start();
    void stop();
    bool subscribe(const std::string& key, const std::string& readerPath, Callback callback);
    void unsubscribe(const std::string& key);
    std::optional<std::string> valueFor(const std::string& readerPath) const;
    ReaderRevision revisionState() const;
    void commitDocument(FileContent document, std::string modifiedText);
    void dispatchChanges();

    // Test seam: makes start() fail as if no thread could be created.
    static void failThreadStartsForTesting(bool fail);

    class Core;

private:
    const std::string nodeId_;
    std::shared_ptr<Core> core_;
};

} // namespace tvq::nodes
